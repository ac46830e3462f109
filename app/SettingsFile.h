#pragma once
// The editor's settings file, Velqor/Murolux.ini under the user's
// configuration folder: where it is, and its keys ("Section/Key") read and
// written. An empty path means no settings file: reads give the fallback and
// writes do nothing.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace murolux::app {

// $XDG_CONFIG_HOME/Velqor/Murolux.ini, or ~/.config/... when XDG_CONFIG_HOME is
// unset or not absolute. Empty when no configuration folder can be found.
QString SettingsFilePath();

// Creates the folder and its missing parents. False when it cannot be made.
bool MakeSureFolderExists(const QString& folder);

// The key's whole number; fallback when the file or the key is missing or holds no number.
int ReadSettingNumber(const QString& iniPath, const QString& key, int fallback);
// The key's text; empty when missing.
QString ReadSettingText(const QString& iniPath, const QString& key);
// Writes the keys, making the file's folder first.
void WriteSettings(const QString& iniPath, const std::vector<std::pair<QString, QVariant>>& values);

}  // namespace murolux::app
