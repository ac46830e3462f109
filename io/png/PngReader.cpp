/*
 * Decodes a PNG held in memory in stages. ChunkLengthsFit first checks the raw chunk lengths
 * before libpng sees them. The header and the text, background and profile chunks are then read
 * under PngGuard, and the image size is checked against the limits and against what the data could
 * inflate to. Transforms are chosen so rows arrive either in a native gray or palette layout or as
 * blue-first colour with an optional alpha. Rows go pass by pass straight into the bitmap, or
 * through a scratch buffer split into colour and alpha. TPngDecoder owns the libpng structures, so
 * each return frees them.
 */
#include "io/png/PngReader.h"

#include <cstring>
#include <string>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/png/PngLibrary.h"

namespace murolux {

namespace {

// The error state and reader live beside the structures because libpng keeps pointers to both for
// as long as the read structure exists.
struct TPngDecoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  TPngErrorState err;
  TPngMemoryReader reader;
  ~TPngDecoder() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

// Deflate cannot shrink data by more than about 1032 to 1, so a header that
// claims far more pixel data than the file could expand to is refused before
// anything is allocated.
bool DataCanHoldImage(png_uint_32 width, png_uint_32 height, int depth, int channels, size_t fileSize) {
  std::optional<int64_t> row = CheckedRowLen(width, depth * channels, 8);
  if (!row) return false;
  // Each row carries one filter byte on top of its pixel bytes. If a row comes to 3000 bytes over
  // 1000 rows, raw is 3001 x 1000 = 3,001,000, so the file must hold at least 3,001,000 / 1100 =
  // 2728 bytes. Overflow in either product refuses the image.
  std::optional<int64_t> raw = CheckedMul(*row + 1, height);
  return raw && *raw / 1100 <= int64_t(fileSize);
}

void ReadTexts(png_structp png, png_infop info, TIOParamsVals& params) {
  // Both lists are cleared first and filled in step, so entry i of each belongs to the same text
  // chunk.
  params.PNG_TextKeys.clear();
  params.PNG_TextValues.clear();
  png_textp text = nullptr;
  const int count = png_get_text(png, info, &text, nullptr);
  for (int i = 0; i < count; ++i) {
    params.PNG_TextKeys.emplace_back(text[i].key != nullptr ? text[i].key : "");
    params.PNG_TextValues.emplace_back(text[i].text != nullptr ? text[i].text : "");
  }
  if (count > 0) {
    params.MarkFilled("PNG_TextKeys");
    params.MarkFilled("PNG_TextValues");
  }
}

// The background chunk in 8 bits per channel, as the file means it.
void ReadBackground(png_structp png, png_infop info, int colorType, int depth, TIOParamsVals& params) {
  png_color_16p bg = nullptr;
  if (png_get_bKGD(png, info, &bg) == 0 || bg == nullptr) return;
  params.MarkFilled("PNG_Background");
  // Scales a sample to 0..255: 16 bits keep the high byte, and lower depths are stretched, e.g. a
  // 2-bit level of 2 gives 2 * 255 / 3 = 170.
  auto level = [depth](int v) {
    if (depth == 16) return v >> 8;
    return depth < 8 ? v * 255 / ((1 << depth) - 1) : v;
  };
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int count = 0;
    // An index past the palette's length leaves PNG_Background as it was, though it is already
    // marked filled.
    if (png_get_PLTE(png, info, &palette, &count) != 0 && bg->index < count) {
      const png_color& c = palette[bg->index];
      // TRGB is filled blue first, as the colour map is below.
      params.PNG_Background = TRGB{c.blue, c.green, c.red};
    }
  } else if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
    const uint8_t g = uint8_t(std::clamp(level(bg->gray), 0, 255));
    params.PNG_Background = TRGB{g, g, g};
  } else {
    params.PNG_Background =
        TRGB{uint8_t(std::clamp(level(bg->blue), 0, 255)), uint8_t(std::clamp(level(bg->green), 0, 255)),
             uint8_t(std::clamp(level(bg->red), 0, 255))};
  }
}

void ReadProfile(png_structp png, png_infop info, TIOParamsVals& params) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  // Only an iCCP chunk that has data replaces InputICCProfile.
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) == 0 || profile == nullptr) return;
  params.InputICCProfile.assign(profile, profile + length);
}

// libpng allocates and clears an ancillary chunk's whole claimed length
// before it finds the data missing, so such claims are refused up front.
// A short image data chunk is only a truncated file and decodes what it has.
bool ChunkLengthsFit(const uint8_t* data, size_t size) {
  // Starts after the 8-byte signature and walks chunks laid out as a 4-byte big-endian length, a
  // 4-byte type, the data and a 4-byte CRC, hence the step of 12 + length. Input shorter than the
  // signature passes here and is left to libpng's header read.
  size_t pos = 8;
  while (pos + 8 <= size) {
    const size_t length =
        size_t(data[pos]) << 24 | size_t(data[pos + 1]) << 16 | size_t(data[pos + 2]) << 8 | data[pos + 3];
    // room is what follows the length and type, and the data plus CRC must fit in it. For example,
    // with 100 bytes left, a claim of 97 bytes is refused unless the chunk is IDAT.
    const size_t room = size - pos - 8;
    if (length + 4 > room) return std::memcmp(data + pos + 4, "IDAT", 4) == 0;
    pos += 12 + length;
  }
  return true;
}

int ResolutionOf(png_uint_32 pixelsPerUnit, int unit, int fallback) {
  // Only metre units convert. 3780 pixels per metre gives 3780 / 100 * 2.54 = 96.01, which rounds
  // to 96. An unknown unit, or a result that rounds to zero, takes the fallback.
  const int dpi = unit == PNG_RESOLUTION_METER ? RoundClamp(pixelsPerUnit / 100.0 * 2.54, 0, INT32_MAX) : 0;
  return dpi == 0 ? fallback : dpi;
}

}  // namespace

void ReadPng(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress,
             bool paramsOnly) {
  // Runs before libpng is created, so an oversized ancillary claim never reaches its allocator.
  if (!ChunkLengthsFit(data, size)) {
    progress.Fail("damaged PNG file: a chunk is longer than the file");
    return;
  }
  TPngDecoder dec;
  dec.png = PngCreateRead(dec.err);
  if (dec.png == nullptr) {
    progress.Fail("cannot start the PNG decoder");
    return;
  }
  dec.info = png_create_info_struct(dec.png);
  if (dec.info == nullptr) {
    progress.Fail("cannot start the PNG decoder");
    return;
  }
  // Pos starts at 0, so libpng reads and checks the signature itself.
  dec.reader = TPngMemoryReader{data, size, 0};
  PngAttachMemoryReader(dec.png, dec.reader);
  png_structp png = dec.png;
  png_infop info = dec.info;

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  if (!PngGuard(png, [&] {
        png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);  // our own limits apply below
        // An ancillary chunk cannot hold more than the file, plus room for
        // compressed text and profiles to expand.
        png_set_chunk_malloc_max(png, size + (size_t(8) << 20));
        png_read_info(png, info);
        png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
      })) {
    progress.Fail(std::string("not a PNG file or a damaged header: ") + dec.err.message);
    return;
  }
  // These run even when paramsOnly is set, so a parameters-only read still fills texts, background
  // and profile.
  ReadTexts(png, info, params);
  ReadBackground(png, info, colorType, depth, params);
  ReadProfile(png, info, params);

  const bool gray = (colorType & PNG_COLOR_MASK_COLOR) == 0;
  const bool palette = colorType == PNG_COLOR_TYPE_PALETTE;
  // Palette and plain gray count as one sample, and RGBA as 4. These describe the file, not the
  // loaded bitmap: a 16-bit RGB file reports 16 bits and 3 samples though it loads as ie24RGB.
  const int samples = colorType == PNG_COLOR_TYPE_RGB          ? 3
                      : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                      : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                               : 1;
  // Checked before the library sizes its own row buffers.
  if (!paramsOnly &&
      (!ImageSizeAllowed(width, height) || !DataCanHoldImage(width, height, depth, samples, size))) {
    progress.Fail("PNG image size out of range or beyond its data");
    return;
  }
  // Since a palette's depth is at most 8, only 8-bit palettes and 8- or 16-bit gray load natively.
  // Lower depths are expanded even with IsNativePixelFormat.
  const bool native =
      params.IsNativePixelFormat && (depth == 8 || depth == 16) && (colorType == PNG_COLOR_TYPE_GRAY || palette);
  int passes = 1;
  const bool transformed = PngGuard(png, [&] {
    if (native) {
      // Turns the file's big-endian 16-bit samples into little-endian ones for ie16g.
      if (depth == 16) png_set_swap(png);
    } else {
      // A 1-bit palette is expanded too: its rows then land straight in the
      // bitmap, so interlace passes combine in place.
      if (palette) png_set_palette_to_rgb(png);
      if (gray && depth > 1 && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      if (depth == 16) png_set_strip_16(png);
      // Gray above 1 bit becomes three equal channels and loads as ie24RGB, while 1-bit gray stays
      // packed for ie1g.
      if (gray && depth > 1) png_set_gray_to_rgb(png);
      if (depth > 1 || palette) png_set_bgr(png);
      // A tRNS chunk becomes a full alpha channel, which makes four channels per row and sends
      // rows through the scratch buffer.
      if (depth > 1 && png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
    }
    // Returns 7 for Adam7 interlacing and 1 otherwise, and each row is then read once per pass.
    passes = png_set_interlace_handling(png);
    // Needed so the channel count and row bytes read below reflect the transforms set above.
    png_read_update_info(png, info);
  });
  if (!transformed) {
    progress.Fail(std::string("damaged PNG file: ") + dec.err.message);
    return;
  }

  params.SetImageCount(1);
  params.Width = params.OriginalWidth = int32_t(width);
  params.Height = params.OriginalHeight = int32_t(height);
  params.BitsPerSample = depth;
  params.SamplesPerPixel = samples;
  png_uint_32 resX = 0, resY = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  png_get_pHYs(png, info, &resX, &resY, &unit);
  params.SetDpiX(ResolutionOf(resX, unit, IEDefaultDpi().X));
  params.SetDpiY(ResolutionOf(resY, unit, IEDefaultDpi().Y));
  params.FreeColorMap();
  png_colorp plte = nullptr;
  int plteCount = 0;
  if (palette && png_get_PLTE(png, info, &plte, &plteCount) != 0)
    for (int i = 0; i < plteCount; ++i) params.ColorMap.push_back(TRGB{plte[i].blue, plte[i].green, plte[i].red});
  params.PNG_Interlaced = interlace != PNG_INTERLACE_NONE;
  if (paramsOnly) return;

  // Counted after the transforms, e.g. 4 for an RGB file with tRNS, or for gray with alpha after
  // gray_to_rgb.
  const int channels = png_get_channels(png, info);
  TIEPixelFormat format = TIEPixelFormat::ie24RGB;
  // Expanded palettes and every non-native colour or gray-with-alpha file end up as ie24RGB.
  if (gray && depth == 1) format = TIEPixelFormat::ie1g;
  else if (native && palette) format = TIEPixelFormat::ie8p;
  else if (native) format = depth == 16 ? TIEPixelFormat::ie16g : TIEPixelFormat::ie8g;
  if (!bitmap.Allocate(int(width), int(height), format)) {
    progress.Fail("not enough memory for the image");
    return;
  }
  if (format == TIEPixelFormat::ie8p) {
    // Entries past the file's palette stay black rather than being read from beyond it.
    std::vector<TRGB> entries(256);
    std::copy_n(params.ColorMap.begin(), std::min<size_t>(params.ColorMap.size(), 256), entries.begin());
    bitmap.SetPaletteEntries(entries.data(), 256);
    // depth is 8 on this path, so all 256 entries count as used.
    bitmap.SetPaletteUsed(1 << depth);
  }
  const size_t rowBytes = png_get_rowbytes(png, info);
  const bool withAlpha = channels == 4;
  // Without alpha, libpng writes the row straight into the scanline, so the scanline must hold
  // rowBytes; a 10-pixel 1-bit gray row, for instance, needs 2 bytes.
  if (!withAlpha && size_t(bitmap.RowLen()) < rowBytes) {
    progress.Fail("unexpected PNG row layout");
    return;
  }
  TIEBitmap* alpha = withAlpha ? bitmap.AlphaChannel() : nullptr;
  // Four bytes per pixel after strip_16: three colour bytes, then alpha.
  std::vector<uint8_t> scratch(withAlpha ? size_t(width) * 4 : 0);

  // One step per row per pass, e.g. 7000 for a 1000-row interlaced image, capped to fit an int.
  progress.Start(int(std::min<int64_t>(int64_t(height) * passes, INT32_MAX)));
  bool failed = false;  // by a library error
  // The abort check here stops later passes after the inner loop breaks.
  for (int pass = 0; pass < passes && !failed && !progress.IsAborting(); ++pass) {
    for (int y = 0; y < int(height); ++y) {
      uint8_t* row = bitmap.Scanline(y);
      if (withAlpha) {
        uint8_t* a = alpha->Scanline(y);
        if (pass > 0) {
          // Later passes add pixels to what earlier passes left in the row.
          for (png_uint_32 x = 0; x < width; ++x) {
            std::copy_n(row + 3 * x, 3, &scratch[4 * x]);
            scratch[4 * x + 3] = a[x];
          }
        }
        // libpng fills the interleaved scratch row, which is then split back into the colour
        // scanline and the alpha scanline.
        if (!PngGuard(png, [&] { png_read_row(png, scratch.data(), nullptr); })) {
          failed = true;
          break;
        }
        for (png_uint_32 x = 0; x < width; ++x) {
          std::copy_n(&scratch[4 * x], 3, row + 3 * x);
          a[x] = scratch[4 * x + 3];
        }
      } else if (!PngGuard(png, [&] { png_read_row(png, row, nullptr); })) {
        failed = true;
        break;
      }
      ++progress.val;
      progress.Progress(progress.val);
      if (progress.IsAborting()) break;
    }
  }
  if (alpha != nullptr) alpha->SetFull(false);
  if (failed) progress.Fail(std::string("damaged PNG data: ") + dec.err.message);
  // Fail sets the abort flag, so both a library error and a user abort skip png_read_end.
  if (progress.IsAborting()) return;
  // Reads the chunks after the image data; an error there is reported, but the decoded rows stay.
  if (!PngGuard(png, [&] { png_read_end(png, nullptr); }))
    progress.Fail(std::string("damaged PNG data: ") + dec.err.message);
}

}  // namespace murolux
