#include "app/WindowPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace murolux::app {

namespace {

constexpr char kSection[] = "Main";

// Non-integer values read as 0, like a missing key.
int ReadInt(const QSettings& ini, const char* key) {
  bool ok = false;
  const int v = ini.value(QStringLiteral("%1/%2").arg(kSection, key)).toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

QString SettingsFilePath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || QDir::isRelativePath(home)) return {};
    base = home + QStringLiteral("/.config");
  }
  return QDir::cleanPath(base) + QStringLiteral("/Velqor/Murolux.ini");
}

bool MakeSureFolderExists(const QString& folder) {
  return !folder.isEmpty() && QDir().mkpath(folder);
}

bool ReadPlacement(QWidget& window, const QString& iniPath) {
  if (iniPath.isEmpty() || !QFileInfo::exists(iniPath)) return false;
  const QSettings ini(iniPath, QSettings::IniFormat);
  const int left = ReadInt(ini, "Left"), top = ReadInt(ini, "Top");
  const int width = ReadInt(ini, "Width"), height = ReadInt(ini, "Height");
  const bool stored = width > 0 && height > 0;
  if (stored) {
    // Frame excluded, as written, so the window does not drift between runs.
    window.setGeometry(left, top, width, height);
  }
  if (ReadInt(ini, "Maximized") != 0) window.setWindowState(window.windowState() | Qt::WindowMaximized);
  return stored;
}

QRect FirstPlacement(const QRect& available, const QSize& minimum) {
  const QSize size = (available.size() * 0.7).expandedTo(minimum);
  QRect placed(QPoint(), size);
  placed.moveCenter(available.center());
  return placed;
}

void WritePlacement(const QWidget& window, const QString& iniPath) {
  if (iniPath.isEmpty() || !MakeSureFolderExists(QFileInfo(iniPath).absolutePath())) return;
  QSettings ini(iniPath, QSettings::IniFormat);
  // normalGeometry is the restored rectangle, valid while maximized too; it is
  // empty for a window that was never shown.
  QRect r = window.normalGeometry();
  if (!r.isValid()) r = window.geometry();
  ini.beginGroup(kSection);
  ini.setValue("Left", r.left());
  ini.setValue("Top", r.top());
  ini.setValue("Width", r.width());
  ini.setValue("Height", r.height());
  ini.setValue("Maximized", window.isMaximized() ? 1 : 0);
  ini.endGroup();
  ini.sync();
}

}  // namespace murolux::app
