#include "app/LayerNames.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "document/TDocument.h"

namespace murolux::app {

namespace {

constexpr std::string_view kPrefix = "Layer ";
// Numbers beyond this (a user's renaming) are not counted, so the next one always fits.
constexpr int kLargestNumber = 999'999'999;

// N of a name "Layer N"; -1 for any other name.
int NumberOf(const std::string& name) {
  if (!name.starts_with(kPrefix)) return -1;
  const char* first = name.data() + kPrefix.size();
  const char* last = name.data() + name.size();
  int number = -1;
  const auto [end, error] = std::from_chars(first, last, number);
  const bool plain = error == std::errc() && end == last && first != last && *first != '-';
  return plain && number <= kLargestNumber ? number : -1;
}

}  // namespace

void NameNewLayers(TDocument& document) {
  int highest = -1;
  for (int i = 0; i < document.LayersCount(); ++i)
    highest = std::max(highest, NumberOf(document.Layers(i)->Name()));
  for (int i = 0; i < document.LayersCount(); ++i) {
    TIELayer& layer = *document.Layers(i);
    if (layer.Name().empty()) layer.SetName(std::string(kPrefix) + std::to_string(++highest));
  }
}

}  // namespace murolux::app
