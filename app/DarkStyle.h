#pragma once

class QApplication;

namespace murolux::app {

// Fusion with a dark palette: the window's silver labels and white-on-grey
// status bar are made for a dark look.
void ApplyDarkStyle(QApplication& application);

}  // namespace murolux::app
