/*
 * Resizes a just-loaded image whose horizontal and vertical DPI differ so that its pixels become
 * square, then updates the stored size and DPI to match. The filtered path converts the pixels to
 * ie24RGB and resamples them; the other path copies nearest pixels in the image's own format and
 * palette. Either way the alpha channel is resized by nearest pixels. Neither bitmap nor params
 * changes unless a resized image has been made.
 */
#include "io/AutoAdjustDpi.h"

#include <cstring>
#include <memory>

#include "image/FilteredResample.h"
#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"

namespace murolux {

namespace {

// Nearest-pixel resize that keeps the pixel format and the palette.
std::unique_ptr<TIEBitmap> NearestResize(const TIEBitmap& src, int width, int height) {
  // Each destination pixel takes the source pixel at x * source width / width, in 64 bits so large
  // sizes cannot overflow; for example, 10 wide to 4 wide gives x = 3 the source column 30 / 4 =
  // 7. Rows are chosen the same way, and 1-bit rows are packed most significant bit first.
  auto dst = std::make_unique<TIEBitmap>();
  if (!dst->Allocate(width, height, src.PixelFormat())) return nullptr;
  src.CopyPaletteTo(*dst);
  const int bits = src.BitCount();
  const size_t bytes = size_t(bits / 8);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = src.Scanline(int(int64_t(y) * src.Height() / height));
    uint8_t* out = dst->Scanline(y);
    for (int x = 0; x < width; ++x) {
      const int64_t sx = int64_t(x) * src.Width() / width;
      if (bits == 1) {
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        if (in[sx >> 3] & (0x80 >> (sx & 7))) out[x >> 3] |= mask;
        else out[x >> 3] &= uint8_t(~mask);
      } else {
        std::memcpy(out + size_t(x) * bytes, in + size_t(sx) * bytes, bytes);
      }
    }
  }
  return dst;
}

}  // namespace

void IEAdjustAspect(TIEBitmap& bitmap, TIOParamsVals& params, bool filtered) {
  const int dpiX = params.DpiX(), dpiY = params.DpiY();
  if (dpiX == dpiY || dpiX <= 0 || dpiY <= 0 || bitmap.IsEmpty() || params.Width <= 0 || params.Height <= 0)
    return;
  int width = params.Width, height = params.Height;
  // Example: 300x200 at 72x144 DPI. The height is the shorter side, so it becomes 200 / 144 * 72 =
  // 100, and DpiY becomes 72, which keeps the physical height of 200 / 144 inch.
  const bool scaleHeight = height < width;
  if (scaleHeight) height = TruncClamp(double(height) / dpiY * dpiX, 0, INT32_MAX);
  else width = TruncClamp(double(width) / dpiX * dpiY, 0, INT32_MAX);
  // A size the core cannot hold leaves the image as loaded.
  if (!ImageSizeAllowed(width, height)) return;

  std::unique_ptr<TIEBitmap> resized;
  if (filtered) {
    if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) bitmap.SetPixelFormat(TIEPixelFormat::ie24RGB);
    // The conversion can fail; checking the format again leaves the image as loaded in that case.
    if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB) return;
    resized = ResampleRect(bitmap, 0, 0, bitmap.Width(), bitmap.Height(), width, height,
                           TResampleFilter::rfFastLinear, false);
  } else {
    resized = NearestResize(bitmap, width, height);
  }
  if (!resized) return;
  if (const TIEBitmap* alpha = bitmap.AlphaChannelIfAny())
    resized->SetAlphaChannel(NearestResize(*alpha, width, height));
  resized->SwitchTo(bitmap);

  // The parameters are updated only here, after the resize has worked, so on every early return
  // they still describe the image.
  params.Width = width;
  params.Height = height;
  if (scaleHeight) params.SetDpiY(dpiX);
  else params.SetDpiX(dpiY);
}

}  // namespace murolux
