#pragma once

class QApplication;
class QLabel;
class QString;
class QWidget;

namespace murolux::app {

// Fusion with a dark palette: the window's silver labels and white-on-grey
// status bar are made for a dark look.
void ApplyDarkStyle(QApplication& application);

// Silver text while enabled; disabled text keeps the palette's dimmed colour.
void MakeSilver(QWidget* widget);
QLabel* SilverLabel(const QString& text, QWidget* parent);

}  // namespace murolux::app
