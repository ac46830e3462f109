#include "app/WindowPlacement.h"

#include <QWidget>

#include "app/SettingsFile.h"

namespace murolux::app {

namespace {

// Non-integer values read as 0, like a missing key.
int ReadInt(const QString& iniPath, const char* key) {
  return ReadSettingNumber(iniPath, QStringLiteral("Main/") + QLatin1String(key), 0);
}

}  // namespace

bool ReadPlacement(QWidget& window, const QString& iniPath) {
  const int left = ReadInt(iniPath, "Left"), top = ReadInt(iniPath, "Top");
  const int width = ReadInt(iniPath, "Width"), height = ReadInt(iniPath, "Height");
  const bool stored = width > 0 && height > 0;
  if (stored) {
    // Frame excluded, as written, so the window does not drift between runs.
    window.setGeometry(left, top, width, height);
  }
  if (ReadInt(iniPath, "Maximized") != 0) window.setWindowState(window.windowState() | Qt::WindowMaximized);
  return stored;
}

QRect FirstPlacement(const QRect& available, const QSize& minimum) {
  const QSize size = (available.size() * 0.7).expandedTo(minimum);
  QRect placed(QPoint(), size);
  placed.moveCenter(available.center());
  return placed;
}

void WritePlacement(const QWidget& window, const QString& iniPath) {
  // normalGeometry is the restored rectangle, valid while maximized too; it is
  // empty for a window that was never shown.
  QRect r = window.normalGeometry();
  if (!r.isValid()) r = window.geometry();
  WriteSettings(iniPath, {{QStringLiteral("Main/Left"), r.left()},
                          {QStringLiteral("Main/Top"), r.top()},
                          {QStringLiteral("Main/Width"), r.width()},
                          {QStringLiteral("Main/Height"), r.height()},
                          {QStringLiteral("Main/Maximized"), window.isMaximized() ? 1 : 0}});
}

}  // namespace murolux::app
