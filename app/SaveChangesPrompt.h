#pragma once
// The question before unsaved changes would be lost.

#include <QString>

class QWidget;

namespace murolux::app {

enum class TSaveChangesAnswer { Save, Discard, Cancel };

// "Save changes to NAME?" with Save, Discard and Cancel; Escape cancels.
TSaveChangesAnswer AskSaveChangesBox(QWidget* parent, const QString& name);

}  // namespace murolux::app
