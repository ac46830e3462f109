#pragma once
// The window's position, size and maximized state, kept between runs in the
// settings file.

#include <QRect>
#include <QString>

class QWidget;

namespace murolux::app {

// Applies the stored placement; a missing file or key, or a width or height
// that is not positive, keeps the window's current bounds. False when no
// placement was stored.
bool ReadPlacement(QWidget& window, const QString& iniPath);
// Where a first window goes on a screen whose free area is available: about
// 70 % of it, never below minimum, centred.
QRect FirstPlacement(const QRect& available, const QSize& minimum);
// Stores the normal (restored) geometry and whether the window is maximized.
void WritePlacement(const QWidget& window, const QString& iniPath);

}  // namespace murolux::app
