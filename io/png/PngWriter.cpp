/*
 * Encodes a bitmap as PNG in three steps. MakePlan picks the PNG kind from SamplesPerPixel and
 * BitsPerSample, with, where needed, a converted ie24RGB copy, an index remap or a quantizer.
 * WritePng then sets the header chunks, texts, profile, filter and compression inside one
 * PngGuard. BuildRow produces each row in the file's layout, once per interlace pass. Palette
 * transparency always uses entry 0, which the plan reserves and BuildRow fills. Output errors
 * surface either as library errors through the guard or as the stream writer's Failed flag.
 */
#include "io/png/PngWriter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/WriterConversions.h"
#include "io/png/PngLibrary.h"
#include "proc/TIEQuantizer.h"

namespace murolux {

namespace {

using enum TIEPixelFormat;

// Destroys the write and info structures on scope exit. The error state and writer sit here
// because libpng holds pointers to them.
struct TPngEncoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  TPngErrorState err;
  TPngStreamWriter writer;
  ~TPngEncoder() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
};

// Each kind fixes the colour type and bit depth chosen in WritePng's switch.
enum class TPngKind { Gray1, Gray8, Gray16, Palette, RGB, RGBA };

// What is written and from which pixels.
struct TPngPlan {
  TPngKind Kind = TPngKind::RGB;
  const TIEBitmap* Source = nullptr;  // the bitmap or a converted copy
  std::unique_ptr<TIEBitmap> Copy;
  bool Transparent = false;  // palette entry 0 is the transparent background
  // In file order, with the background first and the rest shifted up by one when Transparent is
  // set.
  std::vector<png_color> Palette;
  std::unique_ptr<TIEQuantizer> Quantizer;  // maps ie24RGB pixels to indices or gray levels
  // Filled through a pointer by the quantizer; PlanFromQuantizer copies it into Palette.
  std::vector<TRGB> QuantizerColors;
  std::vector<uint8_t> IndexMap;  // ie8p: source index -> written index
  // Empty when the background has no exact entry. Otherwise it holds a palette index, a gray level
  // in the last field, or red, green and blue.
  std::optional<png_color_16> Background;
};

// Squared RGB distance, with ties keeping the lower index. Against black and white, (100,100,100)
// scores 30000 and 72075, so it maps to 0.
int NearestEntry(const TRGB* entries, int count, TRGB c) {
  int best = 0;
  int64_t bestDist = INT64_MAX;
  for (int i = 0; i < count; ++i) {
    const int dr = entries[i].r - c.r, dg = entries[i].g - c.g, db = entries[i].b - c.b;
    const int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
    if (d < bestDist) bestDist = d, best = i;
  }
  return best;
}

png_color ToPng(TRGB c) { return png_color{c.r, c.g, c.b}; }

// The palette of an ie8p source; with transparency entry 0 becomes the
// background and every index moves up by one, so indices and colours stay
// together. Indices past the kept entries go to the nearest kept one.
void PlanFromPalette(TPngPlan& plan, const TIEBitmap& source, TRGB background) {
  // The highest index any pixel uses, so referenced entries are kept even past PaletteUsed.
  int maxIndex = 0;
  for (int y = 0; y < source.Height(); ++y) {
    const uint8_t* row = source.Scanline(y);
    maxIndex = std::max<int>(maxIndex, *std::max_element(row, row + source.Width()));
  }
  std::vector<TRGB> entries(256);
  // Entries past the bitmap's palette length stay value-initialised.
  for (int i = 0; i < std::min(256, source.PaletteLength()); ++i) entries[size_t(i)] = source.Palette(i);
  // PaletteUsed 16 with a highest pixel index of 20 keeps 21 entries, and the result stays within
  // 1..256.
  int kept = std::clamp(std::max(source.PaletteUsed(), maxIndex + 1), 1, 256);
  const int shift = plan.Transparent ? 1 : 0;
  if (plan.Transparent) {
    // Only 255 colours fit beside the background, so index 255 falls to the nearest of the first
    // 255.
    kept = std::min(kept, 255);
    plan.Palette.push_back(ToPng(background));
  }
  plan.IndexMap.resize(256);
  // Kept indices move up by the shift, and the rest take their nearest kept entry. With
  // transparency, source index 3 is written as 4.
  for (int i = 0; i < 256; ++i)
    plan.IndexMap[size_t(i)] =
        uint8_t((i < kept ? i : NearestEntry(entries.data(), kept, entries[size_t(i)])) + shift);
  for (int i = 0; i < kept; ++i) plan.Palette.push_back(ToPng(entries[size_t(i)]));
  if (plan.Transparent) {
    plan.Background = png_color_16{0, 0, 0, 0, 0};
  } else {
    // Without transparency, a bKGD chunk is written only when the background colour is exactly in
    // the kept entries.
    auto it = std::find(entries.begin(), entries.begin() + kept, background);
    if (it != entries.begin() + kept) plan.Background = png_color_16{uint8_t(it - entries.begin()), 0, 0, 0, 0};
  }
}

// An ie24RGB source reduced by the quantizer: palette, or gray levels when the
// image is gray.
void PlanFromQuantizer(TPngPlan& plan, const TIEBitmap& source, TRGB background, int depth) {
  // 255 colours leave entry 0 free for the transparent background.
  const int colors = plan.Transparent ? 255 : 256;
  plan.QuantizerColors.assign(size_t(colors), TRGB{});
  plan.Quantizer = std::make_unique<TIEQuantizer>(source, plan.QuantizerColors.data(), colors);
  if (!plan.Transparent && plan.Quantizer->GrayScale()) {
    plan.Kind = depth == 16 ? TPngKind::Gray16 : TPngKind::Gray8;
    // On the gray path the returned index is used directly as the level, times 257 for 16 bits
    // (128 gives 32896).
    const uint16_t g = uint16_t(plan.Quantizer->PaletteIndexOf(background));
    plan.Background = png_color_16{0, 0, 0, 0, uint16_t(depth == 16 ? g * 257 : g)};
    return;
  }
  if (plan.Transparent) plan.Palette.push_back(ToPng(background));
  for (const TRGB& c : plan.QuantizerColors) plan.Palette.push_back(ToPng(c));
  if (plan.Transparent) {
    plan.Background = png_color_16{0, 0, 0, 0, 0};
  } else if (int i = plan.Quantizer->PaletteIndexOf(background); i >= 0) {
    plan.Background = png_color_16{uint8_t(i), 0, 0, 0, 0};
  }
}

// Chooses the kind and the working bitmap; false when a conversion failed.
bool MakePlan(TPngPlan& plan, TIEBitmap& bitmap, TIOParamsVals& params) {
  // Other gray depths are written as 8 bits, and the change is visible in the caller's params.
  if (params.SamplesPerPixel == 1 && params.BitsPerSample != 1 && params.BitsPerSample != 8 &&
      params.BitsPerSample != 16)
    params.BitsPerSample = 8;
  const TRGB bg = params.PNG_Background;
  plan.Source = &bitmap;
  auto use = [&](std::unique_ptr<TIEBitmap> copy) {
    plan.Copy = std::move(copy);
    plan.Source = plan.Copy.get();
    return plan.Copy != nullptr;
  };
  if (params.SamplesPerPixel == 1 && params.BitsPerSample == 1) {
    plan.Kind = TPngKind::Gray1;
    // A background whose gray is 128 or more becomes level 1.
    const uint16_t level = GrayOf(bg) >= 128 ? 1 : 0;
    plan.Background = png_color_16{0, 0, 0, 0, level};
    TWriterSource bits = WriterSource(bitmap, ie1g);
    // Uses the converted copy when WriterSource made one, else the bitmap itself. It fails when
    // neither is there.
    return bits.Copy ? use(std::move(bits.Copy)) : bits.Bitmap != nullptr;
  }
  if (params.SamplesPerPixel == 1) {
    const int depth = params.BitsPerSample;
    // Only ie8g at depth 8 and ie16g at depth 16 are written as they are. Other one-sample
    // requests go to a palette, and the quantizer may still turn them into gray levels.
    if (bitmap.PixelFormat() == ie8g && depth == 8) {
      plan.Kind = TPngKind::Gray8;
      plan.Background = png_color_16{0, 0, 0, 0, uint16_t(GrayOf(bg))};
      return true;
    }
    if (bitmap.PixelFormat() == ie16g && depth == 16) {
      plan.Kind = TPngKind::Gray16;
      plan.Background = png_color_16{0, 0, 0, 0, uint16_t(GrayOf(bg) * 257)};
      return true;
    }
    plan.Kind = TPngKind::Palette;
    plan.Transparent = HasTransparency(bitmap);
    if (bitmap.PixelFormat() == ie8p) {
      PlanFromPalette(plan, bitmap, bg);
      return true;
    }
    // Any format other than ie24RGB and ie8p is converted first, because the quantizer reads
    // ie24RGB pixels.
    if (bitmap.PixelFormat() != ie24RGB && !use(ConvertedCopy(bitmap, ie24RGB))) return false;
    PlanFromQuantizer(plan, *plan.Source, bg, depth);
    return true;
  }
  plan.Kind = HasTransparency(bitmap) ? TPngKind::RGBA : TPngKind::RGB;
  // Colour backgrounds fill the red, green and blue fields directly.
  plan.Background = png_color_16{0, bg.r, bg.g, bg.b, 0};
  return bitmap.PixelFormat() == ie24RGB || use(ConvertedCopy(bitmap, ie24RGB));
}

// Row y in the form the file takes; points into the source where it can.
const uint8_t* BuildRow(const TPngPlan& plan, const TIEBitmap& bitmap, int y, std::vector<uint8_t>& buffer) {
  const TIEBitmap& src = *plan.Source;
  const uint8_t* row = src.Scanline(y);
  const int w = src.Width();
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  switch (plan.Kind) {
    case TPngKind::Gray1:
    case TPngKind::RGB:
      // These rows are used unchanged: packed bits for Gray1, and for RGB libpng reorders the
      // bytes through png_set_bgr.
      return row;
    case TPngKind::Gray8:
    case TPngKind::Gray16:
      // Without a quantizer the source is already ie8g or ie16g; 16-bit byte order is handled by
      // png_set_swap.
      if (plan.Quantizer == nullptr) return row;
      for (int x = 0; x < w; ++x) {
        const int level = plan.Quantizer->PaletteIndexOf(reinterpret_cast<const TRGB*>(row)[x]);
        if (plan.Kind == TPngKind::Gray8) {
          buffer[size_t(x)] = uint8_t(level);
        } else {  // big-endian, all 16 bits used
          // Writing the level into both bytes equals level * 257, e.g. 200 becomes 51400.
          buffer[2 * size_t(x)] = uint8_t(level);
          buffer[2 * size_t(x) + 1] = uint8_t(level);
        }
      }
      return buffer.data();
    case TPngKind::Palette: {
      const uint8_t* a = plan.Transparent ? alpha->Scanline(y) : nullptr;
      for (int x = 0; x < w; ++x) {
        uint8_t index;
        // Any alpha below 255 maps to the transparent entry 0, so partial transparency becomes
        // full transparency.
        if (a != nullptr && a[x] != 255) index = 0;
        else if (!plan.IndexMap.empty()) index = plan.IndexMap[row[x]];
        else
          index = uint8_t(std::max(0, plan.Quantizer->PaletteIndexOf(reinterpret_cast<const TRGB*>(row)[x])) +
                          (plan.Transparent ? 1 : 0));
        buffer[size_t(x)] = index;
      }
      return buffer.data();
    }
    case TPngKind::RGBA: {
      const uint8_t* a = alpha->Scanline(y);
      for (int x = 0; x < w; ++x) {
        // Three colour bytes then alpha; png_set_bgr reorders the colour bytes as libpng reads the
        // row.
        std::copy_n(row + 3 * size_t(x), 3, &buffer[4 * size_t(x)]);
        buffer[4 * size_t(x) + 3] = a[x];
      }
      return buffer.data();
    }
  }
  return row;
}

}  // namespace

void WritePng(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  if (bitmap.IsEmpty()) {
    progress.Fail("empty image");
    return;
  }
  TPngPlan plan;
  if (!MakePlan(plan, bitmap, params)) {
    progress.Fail("cannot convert the image for PNG");
    return;
  }
  TPngEncoder enc;
  enc.png = PngCreateWrite(enc.err);
  if (enc.png != nullptr) enc.info = png_create_info_struct(enc.png);
  if (enc.png == nullptr || enc.info == nullptr) {
    progress.Fail("cannot start the PNG encoder");
    return;
  }
  enc.writer.Stream = &out;
  PngAttachStreamWriter(enc.png, enc.writer);
  png_structp png = enc.png;
  png_infop info = enc.info;

  int colorType = PNG_COLOR_TYPE_RGB, depth = 8;
  switch (plan.Kind) {
    case TPngKind::Gray1:
      colorType = PNG_COLOR_TYPE_GRAY;
      depth = 1;
      break;
    case TPngKind::Gray8:
      colorType = PNG_COLOR_TYPE_GRAY;
      break;
    case TPngKind::Gray16:
      colorType = PNG_COLOR_TYPE_GRAY;
      depth = 16;
      break;
    case TPngKind::Palette:
      colorType = PNG_COLOR_TYPE_PALETTE;
      break;
    case TPngKind::RGB:
      break;
    case TPngKind::RGBA:
      colorType = PNG_COLOR_TYPE_RGB_ALPHA;
      break;
  }
  // Keys libpng would refuse (nothing left after trimming spaces) are skipped.
  std::vector<png_text> texts;
  const size_t textCount = std::min(params.PNG_TextKeys.size(), params.PNG_TextValues.size());
  for (size_t i = 0; i < textCount; ++i) {
    const std::string& key = params.PNG_TextKeys[i];
    if (key.find_first_not_of(' ') == std::string::npos) continue;
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>(key.c_str());
    t.text = const_cast<char*>(params.PNG_TextValues[i].c_str());
    t.text_length = params.PNG_TextValues[i].size();
    texts.push_back(t);
  }
  // A single tRNS entry gives index 0 alpha 0, and every other entry stays opaque.
  const png_byte transparentEntry = 0;
  int passes = 1;
  const bool headerWritten = PngGuard(png, [&] {
    png_set_IHDR(png, info, png_uint_32(bitmap.Width()), png_uint_32(bitmap.Height()), depth, colorType,
                 params.PNG_Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (!plan.Palette.empty()) png_set_PLTE(png, info, plan.Palette.data(), int(plan.Palette.size()));
    if (plan.Transparent) png_set_tRNS(png, info, &transparentEntry, 1, nullptr);
    if (plan.Background) png_set_bKGD(png, info, &*plan.Background);
    // Written only when both resolutions are positive. 96 dpi gives 96 * 100 / 2.54 = 3779.5,
    // which rounds to 3780 pixels per metre.
    if (params.DpiX() > 0 && params.DpiY() > 0)
      png_set_pHYs(png, info, png_uint_32(RoundClamp(params.DpiX() * 100 / 2.54, 1, INT32_MAX)),
                   png_uint_32(RoundClamp(params.DpiY() * 100 / 2.54, 1, INT32_MAX)), PNG_RESOLUTION_METER);
    if (!texts.empty()) png_set_text(png, info, texts.data(), int(texts.size()));
    // A kept colour profile goes with the pixels it describes (libpng drops
    // one whose colour space does not match the image's).
    if (!params.InputICCProfile.empty())
      png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, params.InputICCProfile.data(),
                   png_uint_32(params.InputICCProfile.size()));
    // Other filter values leave libpng's own filter choice.
    switch (params.PNG_Filter) {
      case TIOPNGFilter::ioPNG_FILTER_NONE:
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        break;
      case TIOPNGFilter::ioPNG_FILTER_SUB:
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        break;
      case TIOPNGFilter::ioPNG_FILTER_PAETH:
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
        break;
    }
    // Clamped to zlib's levels, 0 to 9.
    png_set_compression_level(png, std::clamp(params.PNG_Compression, 0, 9));
    png_write_info(png, info);
    // Set after png_write_info because they act on the rows, not the header.
    if (plan.Kind == TPngKind::RGB || plan.Kind == TPngKind::RGBA) png_set_bgr(png);
    // Quantized Gray16 rows are built big-endian already, so only a native ie16g source is
    // swapped.
    if (plan.Kind == TPngKind::Gray16 && plan.Quantizer == nullptr) png_set_swap(png);
    passes = png_set_interlace_handling(png);
  });
  if (!headerWritten) {
    progress.Fail(std::string("cannot write PNG: ") + enc.err.message);
    return;
  }
  // Four bytes per pixel covers the widest built row, RGBA; gray and palette rows use one or two.
  std::vector<uint8_t> buffer(size_t(bitmap.Width()) * 4);
  progress.Start(int(std::min<int64_t>(int64_t(bitmap.Height()) * passes, INT32_MAX)));
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < bitmap.Height(); ++y) {
      const uint8_t* row = BuildRow(plan, bitmap, y, buffer);
      // A full row goes in on each pass, and libpng takes the pass's pixels from it.
      if (!PngGuard(png, [&] { png_write_row(png, row); })) {
        progress.Fail(std::string("cannot write PNG: ") + enc.err.message);
        return;
      }
      // The stream's refusal is checked after each row; the abort check below decides whether the
      // loop goes on.
      if (enc.writer.Failed) progress.Fail("cannot write PNG: the output refused the data");
      ++progress.val;
      progress.Progress(progress.val);
      if (progress.IsAborting()) return;
    }
  }
  // Writes the closing chunks; a stream failure during them shows only in Failed.
  if (!PngGuard(png, [&] { png_write_end(png, nullptr); }))
    progress.Fail(std::string("cannot write PNG: ") + enc.err.message);
  else if (enc.writer.Failed) progress.Fail("cannot write PNG: the output refused the data");
}

}  // namespace murolux
