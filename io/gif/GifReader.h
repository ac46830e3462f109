#pragma once
// Decoding one image of a GIF file whose blocks have been found.

#include "image/IETypes.h"
#include "io/gif/GifLayout.h"

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// The fields every image of the file shares: version, logical screen,
// background, aspect, comments, image count, resolution.
void SetGifFileParams(const TGifLayout& layout, TIOParamsVals& params);

// The format image index loads in: ie1g for a black-and-white table of two
// entries, else ie8p when native, else ie24RGB.
TIEPixelFormat GifFramePixelFormat(const TGifLayout& layout, int index, bool native);

// Decodes image index into bitmap at the image's own size, in its format (or
// ie24RGB when rgbOnly), its transparent pixels as alpha 0; fills the image's
// fields of params. An empty image leaves bitmap empty. False after
// progress.Fail when the data are damaged or implausible.
bool ReadGifFrame(const TGifLayout& layout, int index, bool rgbOnly, TIEBitmap& bitmap, TIOParamsVals& params,
                  TProgressRec& progress);

// True when a picture of width x height could come from a file of fileSize
// bytes: an LZW code gives at most 4096 pixels, and a code past 2047 takes 12 bits.
bool GifPictureFitsFile(int64_t width, int64_t height, size_t fileSize);

}  // namespace murolux
