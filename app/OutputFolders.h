#pragma once
// Where the file dialogs of saves and exports start, and the names they offer:
// the last folder used for that kind of output (else the Pictures folder),
// and the document's name with what the output is ("coffee-poster.pdf").

#include <QString>

namespace murolux::app {

enum class TOutputKind { Picture, Layer, PosterPdf, Stencils };

// The last folder used for kind, kept in the settings file; the Pictures
// folder (or home) before the first, or when that folder has gone.
QString OutputFolder(const QString& iniPath, TOutputKind kind);
void RememberOutputFolder(const QString& iniPath, TOutputKind kind, const QString& folder);

// The document file's name without folder and extension ("Untitled" without
// a file), then suffix: "coffee" and "-poster.pdf" give "coffee-poster.pdf".
QString OutputName(const QString& documentFile, const QString& suffix);

// OutputFolder joined with OutputName: where a dialog starts.
QString OutputPath(const QString& iniPath, TOutputKind kind, const QString& documentFile, const QString& suffix);

}  // namespace murolux::app
