/*
 * Keeps, per kind of output, the last folder used under its own settings key, falling back to
 * Pictures and then home. Also builds the suggested file name from the document's base name and a
 * suffix.
 */
#include "app/OutputFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/SettingsFile.h"

namespace murolux::app {

namespace {

QString Key(TOutputKind kind) {
  switch (kind) {
    case TOutputKind::Picture:
      return QStringLiteral("Folders/Picture");
    case TOutputKind::Layer:
      return QStringLiteral("Folders/Layer");
    case TOutputKind::PosterPdf:
      return QStringLiteral("Folders/PosterPdf");
    case TOutputKind::Stencils:
      return QStringLiteral("Folders/Stencils");
  }
  // Reached only for a value outside the enumeration; the empty key names no setting.
  return {};
}

}  // namespace

QString OutputFolder(const QString& iniPath, TOutputKind kind) {
  const QString last = ReadSettingText(iniPath, Key(kind));
  // A remembered folder that no longer exists, or never was set, is ignored.
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The Pictures location may be empty or missing on some systems, hence the home folder as the
  // last resort.
  return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void RememberOutputFolder(const QString& iniPath, TOutputKind kind, const QString& folder) {
  // Stored cleaned, so redundant separators and "." or ".." parts are not written to the settings
  // file.
  WriteSettings(iniPath, {{Key(kind), QDir::cleanPath(folder)}});
}

QString OutputName(const QString& documentFile, const QString& suffix) {
  const QString name = QFileInfo(documentFile).completeBaseName();
  return (name.isEmpty() ? QStringLiteral("Untitled") : name) + suffix;
}

QString OutputPath(const QString& iniPath, TOutputKind kind, const QString& documentFile, const QString& suffix) {
  return QDir(OutputFolder(iniPath, kind)).filePath(OutputName(documentFile, suffix));
}

}  // namespace murolux::app
