/*
 * Builds the status text in one fixed pattern of name, size, dpi and zoom.
 */
#include "app/StatusLine.h"

#include <QFileInfo>

#include "image/Limits.h"

namespace murolux::app {

QString FormatStatusLine(TStatusFormat format, const QString& fileName, int width, int height, int dpi,
                         double zoom) {
  // An empty name stays empty, so the line then begins with " : ".
  const QString name = fileName.isEmpty() ? QString() : QFileInfo(fileName).fileName();
  const QString text = QStringLiteral("%1 : %2 x %3 pixels : %4 dpi : %5%")
                           .arg(name)
                           .arg(width)
                           .arg(height)
                           .arg(dpi)
                           .arg(RoundClamp(zoom, INT32_MIN, INT32_MAX));
  // The long form differs only by two leading spaces.
  return format == TStatusFormat::Long ? QStringLiteral("  ") + text : text;
}

}  // namespace murolux::app
