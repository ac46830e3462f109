#pragma once
// What a save, export or print says it did in the status line, and the
// folder the user may then open.

#include <QString>

class QPrinter;

namespace murolux::app {

struct TOutputReport {
  QString Message;
  QString Folder;  // empty when there is none to open (a printer)
};

// "Saved coffee-poster.png: 1200 x 800 pixels"
TOutputReport SavedPicture(const QString& fileName, int width, int height);
// "Saved coffee-poster.svg"
TOutputReport SavedFile(const QString& fileName);
// "Saved coffee-poster.pdf: 7 pages"
TOutputReport SavedPages(const QString& fileName, int pages);
// "Sent 7 pages to Office", or SavedPages when the printer writes a file.
TOutputReport Printed(const QPrinter& printer, int pages);
// "Exported 6 stencil sheets to /home/u/coffee-stencils"
TOutputReport ExportedStencils(const QString& folder, int sheets);
// "Exported Layer 2 to coffee-Layer 2.png"
TOutputReport ExportedLayer(const QString& layerName, const QString& fileName);

}  // namespace murolux::app
