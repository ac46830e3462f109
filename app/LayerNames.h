#pragma once
// Layers are named once, when they first show in the layer list, and keep
// their names wherever they move; the user may rename them.

namespace murolux {
class TDocument;
}

namespace murolux::app {

// Gives each unnamed layer, from the bottom up, "Layer N": one more than the
// highest number in such a name in the document, or 0 for the first.
void NameNewLayers(TDocument& document);

}  // namespace murolux::app
