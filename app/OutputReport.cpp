/*
 * Formats the status report of each save, print and export: a line of text and the folder the
 * output went to. The folder is empty only for a print sent to a printer, where there is no folder
 * to show.
 */
#include "app/OutputReport.h"

#include <QFileInfo>
#include <QPrinter>

namespace murolux::app {

namespace {

QString Count(int n, const char* one, const char* many) {
  // Picks singular or plural by the count: 1 gives "1 page", 3 gives "3 pages", 0 gives "0 pages".
  return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// Absolute, so a relative file name still reports a full folder.
QString FolderOf(const QString& fileName) { return QFileInfo(fileName).absolutePath(); }

}  // namespace

TOutputReport SavedPicture(const QString& fileName, int width, int height) {
  return {QStringLiteral("Saved %1: %2 x %3 pixels").arg(QFileInfo(fileName).fileName()).arg(width).arg(height),
          FolderOf(fileName)};
}

TOutputReport SavedFile(const QString& fileName) {
  return {QStringLiteral("Saved %1").arg(QFileInfo(fileName).fileName()), FolderOf(fileName)};
}

TOutputReport SavedPages(const QString& fileName, int pages) {
  return {QStringLiteral("Saved %1: %2").arg(QFileInfo(fileName).fileName(), Count(pages, "page", "pages")),
          FolderOf(fileName)};
}

TOutputReport Printed(const QPrinter& printer, int pages) {
  // A printer writing to a file is reported as a saved file with its page count.
  if (!printer.outputFileName().isEmpty()) return SavedPages(printer.outputFileName(), pages);
  // An unnamed printer is reported as "the printer".
  const QString name = printer.printerName().isEmpty() ? QStringLiteral("the printer") : printer.printerName();
  return {QStringLiteral("Sent %1 to %2").arg(Count(pages, "page", "pages"), name), QString()};
}

TOutputReport ExportedStencils(const QString& folder, int sheets) {
  return {QStringLiteral("Exported %1 to %2").arg(Count(sheets, "stencil sheet", "stencil sheets"), folder),
          folder};
}

TOutputReport ExportedLayer(const QString& layerName, const QString& fileName) {
  return {QStringLiteral("Exported %1 to %2").arg(layerName, QFileInfo(fileName).fileName()), FolderOf(fileName)};
}

}  // namespace murolux::app
