#pragma once
// The format conversion's one step that needs a colour quantizer: an ie24RGB
// image (and every colour format, through ie24RGB) to ie8p. The quantizer lives
// in proc/ (TIEQuantizer), above the image model, and installs itself here;
// until one is installed that conversion fails and leaves the bitmap as it was.

namespace murolux {

class TIEBitmap;

// Fills Dest (ie8p, of Source's size) from Source (ie24RGB): a palette of at
// most Dest.PaletteUsed() colours, zero beyond, and each pixel's index.
using TIEPaletteQuantizer = void (*)(const TIEBitmap& Source, TIEBitmap& Dest);

// Null until installed; installing null removes the quantizer.
TIEPaletteQuantizer PaletteQuantizer();
void SetPaletteQuantizer(TIEPaletteQuantizer Quantizer);

}  // namespace murolux
