#pragma once
// The status line under the view: file name, size, resolution and zoom.

#include <QString>

namespace murolux::app {

enum class TStatusFormat { Short, Long };

// fileName may carry a folder; only its last component is shown.
QString FormatStatusLine(TStatusFormat format, const QString& fileName, int width, int height, int dpi,
                         double zoom);

}  // namespace murolux::app
