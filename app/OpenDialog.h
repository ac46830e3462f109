#pragma once
// The open dialog of Open and of Import: the open filter, starting in the
// folder of the document's file.

#include <QString>

class QWidget;

namespace murolux::app {

// The chosen file name, or empty when cancelled.
QString RunOpenDialog(QWidget* parent, const QString& currentFileName);

}  // namespace murolux::app
