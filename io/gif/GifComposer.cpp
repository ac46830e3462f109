// The load of one picture of a GIF file: a single image as it is, or the
// frames of an animation drawn one over the other up to the wanted one.

#include <algorithm>
#include <string>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/gif/GifCodec.h"
#include "io/gif/GifLayout.h"
#include "io/gif/GifReader.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;

struct TFrameRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// A canvas of at least width x height: a new one filled with the background
// and transparent, a smaller one enlarged with opaque background. Canvases
// larger than the file could describe are refused.
bool FitCanvas(TIEBitmap& canvas, int width, int height, const TIOParamsVals& params, size_t fileSize,
               TProgressRec& progress) {
  const double background = double(TRGB2TColor(params.GIF_Background));
  if (!canvas.IsEmpty() && width <= canvas.Width() && height <= canvas.Height()) return true;
  width = std::max(width, canvas.Width());
  height = std::max(height, canvas.Height());
  if (width == 0 || height == 0) {
    progress.Fail("the GIF file holds no picture");
    return false;
  }
  if (!ImageSizeAllowed(width, height) || !GifPictureFitsFile(width, height, fileSize)) {
    progress.Fail("GIF logical screen beyond what the file can hold");
    return false;
  }
  if (canvas.IsEmpty()) {
    if (!canvas.Allocate(width, height, ie24RGB)) {
      progress.Fail("not enough memory for the image");
      return false;
    }
    canvas.Fill(background);
    canvas.AlphaChannel()->Fill(0);
  } else {
    canvas.Resize(width, height, background, 255, TIEHAlign::iehLeft, TIEVAlign::ievTop);
    if (canvas.Width() != width || canvas.Height() != height) {
      progress.Fail("not enough memory for the image");
      return false;
    }
  }
  return true;
}

// Copies the frame's opaque pixels to the canvas and makes them opaque there.
// A GIF pixel is either transparent or not, so a copy is the exact drawing;
// blending at full opacity would dim every colour by one level.
void DrawFrame(TIEBitmap& frame, TIEBitmap& canvas, const TFrameRect& rect) {
  TIEBitmap* canvasAlpha = canvas.AlphaChannel();
  const TIEBitmap* frameAlpha = frame.AlphaChannelIfAny();
  for (int y = 0; y < rect.Height; ++y) {
    const TRGB* src = reinterpret_cast<const TRGB*>(frame.Scanline(y));
    TRGB* dst = reinterpret_cast<TRGB*>(canvas.Scanline(rect.Y + y)) + rect.X;
    uint8_t* a = canvasAlpha->Scanline(rect.Y + y) + rect.X;
    const uint8_t* fa = frameAlpha != nullptr ? frameAlpha->Scanline(y) : nullptr;
    for (int x = 0; x < rect.Width; ++x)
      if (fa == nullptr || fa[x] != 0) {
        dst[x] = src[x];
        a[x] = 255;
      }
  }
  canvasAlpha->SetFull(false);
}

// Frames 0 to wanted drawn on one canvas, which becomes bitmap.
void Compose(const TGifLayout& layout, int wanted, TIEBitmap& bitmap, TIOParamsVals& params, size_t fileSize,
             TProgressRec& progress) {
  const int count = int(layout.Frames.size());
  if (wanted > 0) progress.Start(count);
  TIEBitmap canvas, frame;
  TFrameRect previous;
  bool clearPrevious = false;
  for (int k = 0; k <= wanted && !progress.IsAborting(); ++k) {
    if (!ReadGifFrame(layout, k, true, frame, params, progress)) return;
    if (clearPrevious) {
      canvas.FillRect(previous.X, previous.Y, previous.X + previous.Width - 1, previous.Y + previous.Height - 1,
                      double(TRGB2TColor(params.GIF_Background)));
      canvas.AlphaChannel()->FillRect(previous.X, previous.Y, previous.X + previous.Width - 1,
                                      previous.Y + previous.Height - 1, 0);
    }
    const TFrameRect rect{params.GIF_XPos, params.GIF_YPos, frame.Width(), frame.Height()};
    // A frame reaching past the logical screen widens the canvas, so none of it
    // is lost; an empty frame asks for nothing.
    const bool empty = frame.IsEmpty();
    if (!FitCanvas(canvas, std::max(layout.ScreenWidth, empty ? 0 : rect.X + rect.Width),
                   std::max(layout.ScreenHeight, empty ? 0 : rect.Y + rect.Height), params, fileSize, progress))
      return;
    DrawFrame(frame, canvas, rect);
    previous = rect;
    // Restoring the previous picture is treated as keeping this one.
    clearPrevious = params.GIF_Action == TIEGIFAction::ioGIF_DrawBackground;
    if (wanted > 0) progress.Progress(k);
  }
  if (progress.IsAborting()) return;
  params.GIF_Action = TIEGIFAction::ioGIF_DrawBackground;
  params.GIF_XPos = params.GIF_YPos = 0;
  params.Width = canvas.Width();
  params.Height = canvas.Height();
  canvas.SwitchTo(bitmap);
  const TIEPixelFormat format = GifFramePixelFormat(layout, wanted, params.IsNativePixelFormat);
  if (format != ie24RGB) bitmap.SetPixelFormat(format);
}

// A file without a picture to show: its logical screen, empty.
void EmptyScreen(const TGifLayout& layout, TIEBitmap& bitmap, TIOParamsVals& params, size_t fileSize,
                 TProgressRec& progress) {
  bitmap.FreeImage(true);
  if (!FitCanvas(bitmap, layout.ScreenWidth, layout.ScreenHeight, params, fileSize, progress)) return;
  params.Width = bitmap.Width();
  params.Height = bitmap.Height();
}

}  // namespace

void IEReadGIF(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
               TProgressRec& progress) {
  progress.Start(100);
  progress.Progress(0);
  TGifLayout layout;
  std::string error;
  if (!ScanGifLayout(data, size, layout, error)) {
    progress.Fail(error);
    return;
  }
  SetGifFileParams(layout, params);
  const int count = int(layout.Frames.size());
  const int wanted = params.GIF_ImageIndex();
  if (wanted < 0 || (wanted >= count && wanted > 0)) {
    progress.Fail("the GIF file has no frame " + std::to_string(wanted) + ": it holds " + std::to_string(count));
    return;
  }
  if (count == 0 || (count == 1 && layout.Frames[0].IsEmpty())) {
    if (count == 1) ReadGifFrame(layout, 0, false, bitmap, params, progress);
    EmptyScreen(layout, bitmap, params, size, progress);
  } else if (count == 1) {
    progress.Progress(30);
    if (!ReadGifFrame(layout, 0, false, bitmap, params, progress)) return;
    progress.Progress(70);
  } else {
    Compose(layout, wanted, bitmap, params, size, progress);
  }
}

}  // namespace murolux
