/*
 * Decodes the primary image of a HEIF or AVIF file held in memory into a TIEBitmap. IEReadHEIF
 * opens the data in place and checks the rotated size against ImageSizeAllowed before decoding. It
 * decodes to interleaved RGB or RGBA, as bytes or, for deeper files, as 16-bit little-endian
 * words, and checks the plane's layout before filling params. ReadProfile and ReadExif add the
 * colour profile and the EXIF fields. StorePixels then copies the plane into the allocated bitmap
 * in parallel bands, scaling deep samples to 8 or 16 bits. Errors go to progress.Fail and stop the
 * read.
 */
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/ColorProfile.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/exif/ExifBlock.h"
#include "io/heif/HeifCodec.h"
#include "io/heif/HeifLibrary.h"
#include "proc/ParallelChunks.h"

namespace murolux {

namespace {

// The ICC profile, or one built from colour primaries that are not sRGB's.
std::vector<uint8_t> ReadProfile(const heif_image_handle* handle, const heif_image* image) {
  // A size of zero means there is no raw ICC profile. A profile that cannot be read is dropped,
  // and the nclx colour description is tried instead.
  std::vector<uint8_t> icc(heif_image_handle_get_raw_color_profile_size(handle));
  if (!icc.empty()) {
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) return icc;
    icc.clear();
  }
  // libheif may hand out a profile along with an error: it is ours to free either way.
  using TNclx = std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)>;
  heif_color_profile_nclx* nclx = nullptr;
  heif_error err = heif_image_handle_get_nclx_color_profile(handle, &nclx);
  // The handle's nclx description is tried first, then the decoded image's. reset frees the
  // handle's one before taking the image's.
  TNclx owned(nclx, heif_nclx_color_profile_free);
  if (err.code != heif_error_Ok) {
    nclx = nullptr;
    err = heif_image_get_nclx_color_profile(image, &nclx);
    owned.reset(nclx);
  }
  if (err.code != heif_error_Ok || nclx == nullptr) return {};
  const int primaries = nclx->color_primaries, transfer = nclx->transfer_characteristics;
  // Unspecified values mean sRGB, as for a file without a profile.
  const bool srgbPrimaries = primaries == 1 || primaries == 2;
  const bool srgbTransfer = transfer == 13 || transfer == 2;
  // No profile is made only when both values are sRGB-like. Primaries 1 with transfer 13 or 2 give
  // none, but primaries 9 with transfer 13 build one.
  if (srgbPrimaries && srgbTransfer) return {};
  const double xy[6] = {nclx->color_primary_red_x,   nclx->color_primary_red_y,  nclx->color_primary_green_x,
                        nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y};
  const double white[2] = {nclx->color_primary_white_x, nclx->color_primary_white_y};
  // An unspecified transfer (2) is built as 13, the sRGB curve. So primaries 9 with transfer 2
  // give a profile with those primaries and the sRGB curve.
  return IEMakeRGBProfile(
      xy, white, transfer == 2 ? 13 : transfer,
      "colour primaries " + std::to_string(primaries) + ", transfer " + std::to_string(transfer));
}

// The EXIF block into the EXIF fields; libheif's block starts with the
// offset of the TIFF header.
void ReadExif(const heif_image_handle* handle, TIOParamsVals& params) {
  heif_item_id id = 0;
  // Only the first Exif block of the handle is read.
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return;
  std::vector<uint8_t> block(heif_image_handle_get_metadata_size(handle, id));
  if (block.size() < 4 || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return;
  // The first four bytes are a big-endian offset, counted from the end of those four bytes to the
  // TIFF header. Since block.size() is at least 4 here, the check below cannot wrap, and it keeps
  // tiff within the block.
  const size_t offset = size_t(block[0]) << 24 | size_t(block[1]) << 16 | size_t(block[2]) << 8 | block[3];
  if (offset > block.size() - 4) return;
  const size_t tiff = 4 + offset;
  // The TIFF data gets the six-byte Exif prefix of a JPEG APP1 segment; the string literal
  // supplies the second zero byte. Example: a 100-byte block with offset 6 gives tiff 10 and a
  // 96-byte app1.
  std::vector<uint8_t> app1(6 + block.size() - tiff);
  std::memcpy(app1.data(), "Exif\0", 6);
  std::copy(block.begin() + std::ptrdiff_t(tiff), block.end(), app1.begin() + 6);
  if (!ReadExifBlock(app1, params)) return;
  // The pixels come upright: a later save must not turn them again.
  params.SetEXIF_Orientation(1);
}

// Samples of bits bits to 8 (rounded) or to 16 (bits repeated).
inline uint8_t To8(uint16_t v, int bits) {
  // Clamps to the bits-bit maximum, then rounds to the nearest 8-bit step. With bits 10, max is
  // 1023, and v 512 gives (130560 + 511) / 1023 = 128.
  const uint32_t max = (1u << bits) - 1;
  return uint8_t((uint32_t(std::min<uint32_t>(v, max)) * 255 + max / 2) / max);
}
inline uint16_t To16(uint16_t v, int bits) {
  // Moves the sample to the top and repeats its high bits below, so the range maximum maps to
  // 65535. With bits 10, v 1023 gives 65472 | 63 = 65535 and v 512 gives 32768 | 32 = 32800. The
  // shifts need bits from 8 to 16, which IEReadHEIF checks.
  v = uint16_t(std::min<uint32_t>(v, (1u << bits) - 1));
  return uint16_t(v << (16 - bits) | v >> (2 * bits - 16));
}

// Rows go out in bands on every core: the copy is most of what a load adds
// to libheif's own decoding.
void StorePixels(const uint8_t* plane, int stride, int bits, bool withAlpha, TIEBitmap& bitmap,
                 TProgressRec& progress) {
  // channels counts samples per source pixel; 8-bit samples are bytes, deeper ones 16-bit words.
  const int w = bitmap.Width(), h = bitmap.Height(), channels = withAlpha ? 4 : 3;
  TIEBitmap* alpha = withAlpha ? bitmap.AlphaChannel() : nullptr;
  const bool wide = bitmap.PixelFormat() == TIEPixelFormat::ie48RGB;
  auto rows = [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const uint8_t* src = plane + size_t(stride) * size_t(y);
      uint8_t* row = bitmap.Scanline(y);
      uint8_t* a = alpha != nullptr ? alpha->Scanline(y) : nullptr;
      // 8-bit planes are copied as they are, with R, G, B placed in the bitmap's reversed sample
      // order.
      if (bits == 8) {
        for (int x = 0; x < w; ++x, src += channels) {
          row[3 * x] = src[2];
          row[3 * x + 1] = src[1];
          row[3 * x + 2] = src[0];
          if (a != nullptr) a[x] = src[3];
        }
        continue;
      }
      // Deeper planes hold 16-bit words. They widen to 16 bits into ie48RGB and round to 8 bits
      // into ie24RGB, while alpha always ends as 8 bits.
      const uint16_t* s = reinterpret_cast<const uint16_t*>(src);
      auto* wideRow = reinterpret_cast<uint16_t*>(row);
      for (int x = 0; x < w; ++x, s += channels) {
        if (wide) {
          wideRow[3 * x] = To16(s[0], bits);
          wideRow[3 * x + 1] = To16(s[1], bits);
          wideRow[3 * x + 2] = To16(s[2], bits);
        } else {
          row[3 * x] = To8(s[2], bits);
          row[3 * x + 1] = To8(s[1], bits);
          row[3 * x + 2] = To8(s[0], bits);
        }
        if (a != nullptr) a[x] = To8(s[3], bits);
      }
    }
  };
  // Progress is given in rows: with h 1000, done 8 and total 32, it reports 250.
  ParallelChunks(h, std::min(h, 32), rows,
                 [&](int done, int total) { progress.Progress(int(int64_t(h) * done / total)); });
  if (alpha != nullptr) alpha->SetFull(false);
}

}  // namespace

void IEReadHEIF(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress) {
  THeifContext context;
  // The data is read in place, not copied, so it must stay valid while the context lives. The
  // context is freed only when this function returns, after the pixels have been copied.
  if (!context ||
      heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr).code != heif_error_Ok) {
    progress.Fail("not a HEIF file or a damaged one");
    return;
  }
  heif_image_handle* rawHandle = nullptr;
  // The handle is wrapped before the error check, so one handed out along with an error is still
  // released.
  heif_error err = heif_context_get_primary_image_handle(context.get(), &rawHandle);
  THeifHandle handle(rawHandle);
  if (err.code != heif_error_Ok) {
    progress.Fail(std::string("damaged HEIF file: ") + err.message);
    return;
  }
  // The size with rotation applied; checked before anything is decoded.
  const int w = heif_image_handle_get_width(handle.get()), h = heif_image_handle_get_height(handle.get());
  if (!ImageSizeAllowed(w, h)) {
    progress.Fail("HEIF image size out of range");
    return;
  }
  const bool withAlpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const int lumaBits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
  // Any luma depth above 8 bits, such as 10 or 12, is decoded as 16-bit words.
  const bool deep = lumaBits > 8;
  const heif_chroma chroma =
      deep ? (withAlpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(heif_decoding_options_alloc(),
                                                                                   heif_decoding_options_free);
  heif_image* rawImage = nullptr;
  err = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, options.get());
  THeifImage image(rawImage);
  if (err.code != heif_error_Ok) {
    progress.Fail(std::string("damaged HEIF data: ") + err.message);
    return;
  }
  const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  int stride = 0;
  const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  // StorePixels indexes the plane by w, h and bits, so the decoded plane must match what was
  // asked. Its depth must lie from 8 to 16 bits, it must be deep exactly when the luma was, and
  // its size must equal the handle's.
  if (plane == nullptr || bits < 8 || bits > 16 || (bits > 8) != deep ||
      heif_image_get_width(image.get(), heif_channel_interleaved) != w ||
      heif_image_get_height(image.get(), heif_channel_interleaved) != h) {
    progress.Fail("unexpected HEIF image layout");
    return;
  }
  // params are filled before the bitmap is allocated, so they describe the file even when
  // allocation fails.
  params.Width = params.OriginalWidth = w;
  params.Height = params.OriginalHeight = h;
  params.BitsPerSample = bits;
  params.SamplesPerPixel = withAlpha ? 4 : 3;
  // This counts the top-level images, though only the primary one is decoded.
  params.SetImageCount(heif_context_get_number_of_top_level_images(context.get()));
  params.InputICCProfile = ReadProfile(handle.get(), image.get());
  ReadExif(handle.get(), params);

  // Deep files keep 16 bits only when IsNativePixelFormat asks for it; everything else loads as
  // ie24RGB.
  const TIEPixelFormat format =
      deep && params.IsNativePixelFormat ? TIEPixelFormat::ie48RGB : TIEPixelFormat::ie24RGB;
  if (!bitmap.Allocate(w, h, format)) {
    progress.Fail("not enough memory for the image");
    return;
  }
  // Progress runs in rows, matching the scaling in StorePixels.
  progress.Start(h);
  StorePixels(plane, stride, bits, withAlpha, bitmap, progress);
}

}  // namespace murolux
