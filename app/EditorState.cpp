/*
 * Derives the document's display name from the stored file path.
 */
#include "app/EditorState.h"

#include <QFileInfo>

namespace murolux::app {

QString TEditorState::DocumentName() const {
  return FileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(FileName).fileName();
}

}  // namespace murolux::app
