#pragma once
// The save dialog: the save filter, ".jpg" by default, a confirmation before
// overwriting, and an "Advanced" button for the chosen format's parameters.

#include <QString>
#include <QStringList>

class QWidget;

namespace murolux {
class TIOParamsVals;
}

namespace murolux::app {

// The chosen file name, or empty when cancelled. The dialog starts at
// startPath (a folder and an offered name). The Advanced button edits params.
// extraFilters ("Name (*.ext)") follow the image formats.
QString RunSaveDialog(QWidget* parent, TIOParamsVals& params, const QString& startPath,
                      const QStringList& extraFilters = {});

// The registry code for a save filter entry or a file name's extension
// (the extension wins); 0 when neither names a format.
int SaveFormatFor(const QString& nameFilter, const QString& fileName);

}  // namespace murolux::app
