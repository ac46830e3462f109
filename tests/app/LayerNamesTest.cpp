/*
 * Checks NameNewLayers, which fills in only empty names. Going from index 0 upward, each empty
 * name gets the number one above the highest number found in a name of the exact form "Layer N".
 */
#include "app/LayerNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/TDocument.h"

namespace murolux::app {
namespace {

TEST(LayerNames, UnnamedLayersTakeTheNextNumberFromTheBottomUp) {
  struct Case {
    std::vector<std::string> before, after;
  } cases[] = {
      {{"", "", ""}, {"Layer 0", "Layer 1", "Layer 2"}},
      {{"Layer 0", "", "Layer 1"}, {"Layer 0", "Layer 2", "Layer 1"}},  // named layers keep theirs
      {{"Layer 7", "Sky", ""}, {"Layer 7", "Sky", "Layer 8"}},
      // Names that only look like ours do not count.
      {{"Layer -3", "Layer 2x", "Layer ", "layer 5", ""},
       {"Layer -3", "Layer 2x", "Layer ", "layer 5", "Layer 0"}},
      {{"Layer 99999999999", ""}, {"Layer 99999999999", "Layer 0"}},
  };
  // The highest number is used, not the first gap: with Layer 0 and Layer 1 taken, the empty layer
  // gets Layer 2. Negative, suffixed, bare, lower-case and oversized forms are all ignored.
  for (const Case& c : cases) {
    TDocument document;
    while (document.LayersCount() < int(c.before.size())) document.LayersAdd();
    for (size_t i = 0; i < c.before.size(); ++i) document.Layers(int(i))->SetName(c.before[i]);
    NameNewLayers(document);
    std::vector<std::string> after;
    for (int i = 0; i < document.LayersCount(); ++i) after.push_back(document.Layers(i)->Name());
    EXPECT_EQ(after, c.after) << testing::PrintToString(c.before);
  }
}

}  // namespace
}  // namespace murolux::app
