/*
 * Builds the open and save dialogs' filter strings by looking up a fixed list of format types in
 * the registry. Each format's semicolon-separated extensions become lower-case glob patterns. A
 * format that is absent, or that cannot read or write as the dialog needs, is skipped.
 * ToQtNameFilters then turns the pipe-separated label and pattern pairs into Qt's "Label
 * (patterns)" form.
 */
#include "app/FileFilters.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "io/FormatRegistry.h"

namespace murolux::app {

namespace {

// The registry's extensions ("TIF;TIFF") as lower-case patterns ("*.tif;*.tiff").
std::vector<std::string> Patterns(const TIEFileFormatInfo& format) {
  std::vector<std::string> patterns;
  std::string_view list = format.Extensions;
  // An empty piece, as in "TIF;;TIFF", gives no pattern, and a trailing semicolon simply ends the
  // loop.
  while (!list.empty()) {
    const size_t semicolon = list.find(';');
    std::string ext(list.substr(0, semicolon));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (!ext.empty()) patterns.push_back("*." + ext);
    list = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
  }
  return patterns;
}

std::string Joined(const std::vector<std::string>& patterns) {
  std::string text;
  for (const std::string& p : patterns) text += (text.empty() ? "" : ";") + p;
  return text;
}

}  // namespace

std::string OpenDialogFilter() {
  using namespace ioFileType;
  std::string all = "All Graphic Files|", entries;
  for (int32_t type : {TIFF, GIF, JPEG, PCX, BMP, PNG, TGA}) {
    const TIEFileFormatInfo* format = IEFileFormatByType(type);
    if (!format) continue;
    const std::vector<std::string> patterns = Patterns(*format);
    if (patterns.empty()) continue;
    // Only the first pattern of each of the seven goes into "All Graphic Files": "TIF;TIFF" adds
    // *.tif there, while its own entry lists both *.tif and *.tiff.
    all += patterns.front() + ";";
    const std::string joined = Joined(patterns);
    entries += "|" + format->FullName + " (" + joined + ")|" + joined;
  }
  // Today's phone and web formats follow, every extension of theirs in "All".
  for (int32_t type : {WEBP, HEIF, AVIF}) {
    const TIEFileFormatInfo* format = IEFileFormatByType(type);
    if (!format || !format->CanRead()) continue;
    const std::string joined = Joined(Patterns(*format));
    all += joined + ";";
    entries += "|" + format->FullName + " (" + joined + ")|" + joined;
  }
  return all + entries;
}

std::string SaveDialogFilter() {
  using namespace ioFileType;
  std::string filter;
  for (int32_t type : {JPEG, GIF, TIFF, PCX, PNG, BMP, TGA, WEBP, AVIF}) {
    const TIEFileFormatInfo* format = IEFileFormatByType(type);
    if (!format || !format->CanWrite()) continue;
    const std::vector<std::string> patterns = Patterns(*format);
    if (patterns.empty()) continue;
    // Drops the leading "*." and upper-cases the rest for the label, so "*.tif" is shown as "TIF".
    // Only that first pattern is offered for saving.
    std::string upper = patterns.front().substr(2);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    filter += (filter.empty() ? "" : "|") + format->FullName + " (" + upper + ")|" + patterns.front();
  }
  return filter;
}

QStringList ToQtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList result;
  // Walks the pieces two at a time as label and patterns; an odd piece at the end, with no
  // patterns after it, is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString label = parts[i];
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    // A label that already lists its patterns shows them as Qt reads them.
    const QString listed = QStringLiteral("(%1)").arg(parts[i + 1]);
    // Example: the label "PNG (*.png)" ends with "(*.png)", which is cut off and put back as "
    // (*.png)". With "*.tif;*.tiff" the listed "(*.tif;*.tiff)" becomes "(*.tif *.tiff)". A label
    // without a list, such as "All Graphic Files", just gets the space-separated list appended.
    if (label.endsWith(listed)) label.chop(listed.size());
    else label += QLatin1Char(' ');
    result << label.trimmed() + QStringLiteral(" (%1)").arg(patterns);
  }
  return result;
}

}  // namespace murolux::app
