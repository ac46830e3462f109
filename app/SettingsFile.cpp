/*
 * Finds the settings file under the user's configuration folder and reads and writes its keys
 * through QSettings in INI form. Every call opens the file anew, and an empty path makes reads
 * give their fallback and writes do nothing.
 */
#include "app/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace murolux::app {

QString SettingsFilePath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is treated as unset, and so is a relative HOME below.
  if (base.isEmpty() || QDir::isRelativePath(base)) {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || QDir::isRelativePath(home)) return {};
    base = home + QStringLiteral("/.config");
  }
  return QDir::cleanPath(base) + QStringLiteral("/Velqor/Murolux.ini");
}

bool MakeSureFolderExists(const QString& folder) { return !folder.isEmpty() && QDir().mkpath(folder); }

int ReadSettingNumber(const QString& iniPath, const QString& key, int fallback) {
  if (iniPath.isEmpty() || !QFileInfo::exists(iniPath)) return fallback;
  bool ok = false;
  // A missing key or a text like "abc" leaves ok false, so the fallback is returned.
  const int v = QSettings(iniPath, QSettings::IniFormat).value(key).toInt(&ok);
  return ok ? v : fallback;
}

QString ReadSettingText(const QString& iniPath, const QString& key) {
  if (iniPath.isEmpty() || !QFileInfo::exists(iniPath)) return {};
  return QSettings(iniPath, QSettings::IniFormat).value(key).toString();
}

void WriteSettings(const QString& iniPath, const std::vector<std::pair<QString, QVariant>>& values) {
  // Nothing is written when the folder cannot be made.
  if (iniPath.isEmpty() || !MakeSureFolderExists(QFileInfo(iniPath).absolutePath())) return;
  QSettings ini(iniPath, QSettings::IniFormat);
  for (const auto& [key, value] : values) ini.setValue(key, value);
  // sync writes the values now, rather than when ini is destroyed.
  ini.sync();
}

}  // namespace murolux::app
