/*
 * Fills a TTiffImage from a parsed directory and decides whether the image can be read.
 * ReadTiffImage takes each tag with its default and normalises a few of them: rows per strip are
 * clamped, planar configuration and fill order become 1 or 2, and bilevel RGB becomes BlackIsZero.
 * It then refuses layouts SupportedLayout rejects, images larger than the file could expand to
 * under their compression, and directories with too few block offsets. The block geometry methods
 * describe strips or tiles for these checks.
 */
#include "io/tiff/TiffImage.h"

#include <algorithm>

#include "image/Limits.h"

namespace murolux::tiff {

int TTiffImage::ColourSamples() const {
  switch (Photometric) {
    case phRGB:
      // A single RGB sample is the packed 16-bit form; more samples give three colour samples, and
      // any beyond those are extra samples.
      return SamplesPerPixel == 1 ? 1 : 3;  // one 16-bit 5-5-5 sample
    case phCMYK:
      return 4;
    case phYCbCr:
    case phCIELab:
      return 3;
    default:
      return 1;
  }
}

// Returns the index of the first extra sample marked associated (1) or unassociated (2) alpha, or
// -1 when there is none. For RGB with 4 samples and ExtraSamples {2}, the result is 3 with
// associated false.
int TTiffImage::AlphaSample(bool& associated) const {
  associated = false;
  const int colour = ColourSamples();
  if (SamplesPerPixel <= colour) return -1;
  // Only ExtraSamples values that correspond to an actual sample are looked at.
  for (size_t i = 0; i < ExtraSamples.size() && colour + int(i) < SamplesPerPixel; ++i) {
    if (ExtraSamples[i] == 1 || ExtraSamples[i] == 2) {
      associated = ExtraSamples[i] == 1;
      return colour + int(i);
    }
  }
  // Without a usable tag value, the fourth sample of RGB and the second of
  // gray or palette are taken as alpha.
  if (ExtraSamples.empty() && ((Photometric == phRGB && SamplesPerPixel == 4) ||
                               (colour == 1 && Photometric != phRGB && SamplesPerPixel == 2)))
    return colour;
  return -1;
}

// Ceiling division: width 1000 with 256-wide tiles gives 4 across; strips span the full width, so
// there is 1.
int64_t TTiffImage::BlocksAcross() const { return Tiled ? (int64_t(Width) + TileWidth - 1) / TileWidth : 1; }

int64_t TTiffImage::BlocksDown() const {
  const int64_t rows = BlockRows();
  // Ceiling division: height 100 with 16 rows per block gives 7 blocks down.
  return (int64_t(Height) + rows - 1) / rows;
}

int64_t TTiffImage::BlockRowBytes() const {
  // Each subsampled unit holds SubH × SubV luma bytes plus one Cb and one Cr byte, and the width
  // is rounded up to whole units. Width 10 with 2×2 sampling gives 5 units of 6 bytes, 30 bytes.
  if (YCbCrUnits()) return (int64_t(BlockWidth()) + YCbCrSubH - 1) / YCbCrSubH * (YCbCrSubH * YCbCrSubV + 2);
  const int samples = PlanarConfiguration == 2 ? 1 : SamplesPerPixel;
  // For planar configuration 2 each plane holds one sample. Bits are rounded up to bytes: width 10
  // at 3 samples of 1 bit is 30 bits, 4 bytes.
  return (int64_t(BlockWidth()) * samples * BitsPerSample + 7) / 8;
}

namespace {

bool SupportedLayout(const TTiffImage& img, std::string& error) {
  const int bps = img.BitsPerSample;
  const int spp = img.SamplesPerPixel;
  // Only unsigned integer samples (format 1) are accepted; the checks then go through depth,
  // photometric interpretation, colour map, compression and predictor, setting error at the first
  // refusal.
  if (img.SampleFormat != 1) {
    error = "TIFF sample format " + std::to_string(img.SampleFormat) + " not supported";
    return false;
  }
  if (bps < 1 || bps > 32) {
    error = std::to_string(bps) + " bits per sample not supported";
    return false;
  }
  auto unit = [](int n) { return n == 1 || n == 2 || n == 4; };
  bool ok = false;
  switch (img.Photometric) {
    case phWhiteIsZero:
    case phBlackIsZero:
      ok = true;
      break;
    case phRGB:
      ok = spp >= 3 || (spp == 1 && bps == 16);
      break;
    case phPalette:
      ok = spp <= 2 && bps <= 16;
      break;
    case phCMYK:
      ok = spp >= 4;
      break;
    case phCIELab:
      ok = spp >= 3 && bps == 8;
      break;
    case phYCbCr:
      // Without JPEG, the subsampling factors must each be 1, 2 or 4; JPEG-compressed YCbCr takes
      // any factors.
      ok = spp == 3 && bps == 8 && img.PlanarConfiguration == 1 && img.Predictor == 1 &&
           (img.Compression == compJPEG || (unit(img.YCbCrSubH) && unit(img.YCbCrSubV)));
      break;
    default:
      break;
  }
  if (!ok) {
    error = "TIFF photometric interpretation " + std::to_string(img.Photometric) + " with " + std::to_string(spp) +
            " samples of " + std::to_string(bps) + " bits not supported";
    return false;
  }
  if (img.Photometric == phPalette && img.ColorMap.empty()) {
    error = "palette TIFF without a colour map";
    return false;
  }
  switch (img.Compression) {
    case compNone:
    case compLZW:
    case compAdobeDeflate:
    case compDeflate:
    case compPackBits:
    case compLZMA:
    case compZstd:
      break;
    case compWebP:
      if (bps == 8 && (spp == 3 || spp == 4) && img.Photometric == phRGB && img.PlanarConfiguration == 1 &&
          img.Predictor == 1)
        break;
      error = "WebP-compressed TIFF holds 8-bit RGB or RGBA only";
      return false;
    case compJPEG:
      // Photometric values 0 and 1 are WhiteIsZero and BlackIsZero, so single-sample gray JPEG is
      // accepted.
      if (bps == 8 && img.PlanarConfiguration == 1 &&
          (img.Photometric == phYCbCr || img.Photometric == phRGB || img.Photometric == phCMYK ||
           (spp == 1 && img.Photometric <= phBlackIsZero)))
        break;
      error = "this layout of JPEG-compressed TIFF not supported";
      return false;
    case compCCITTRLE:
    case compCCITTFax3:
    case compCCITTFax4:
      if (bps == 1 && spp == 1) break;
      error = "CCITT compression of more than 1 bit per pixel";
      return false;
    default:
      error = "TIFF compression " + std::to_string(img.Compression) + " not supported";
      return false;
  }
  // The horizontal predictor (2) is accepted only at 8 or 16 bits.
  if (img.Predictor != 1 && !(img.Predictor == 2 && (bps == 8 || bps == 16))) {
    error =
        "TIFF predictor " + std::to_string(img.Predictor) + " not supported at " + std::to_string(bps) + " bits";
    return false;
  }
  return true;
}

// Each scheme expands its data by a bounded factor, so an image (or a block
// buffer) that claims more bytes than the file could expand to is refused
// before anything is allocated. The allowance covers short, truncated files.
bool DataCanHoldImage(const TTiffImage& img, size_t fileSize) {
  // ratio is the largest expansion assumed for the scheme; uncompressed data keep 1.
  int64_t ratio = 1;
  switch (img.Compression) {
    case compPackBits:
      ratio = 64;
      break;
    case compAdobeDeflate:
    case compDeflate:
      ratio = 1032;
      break;
    case compLZW:
      ratio = 2731;
      break;
    // A long match costs LZMA a fraction of a bit, a Zstandard block of one
    // byte repeated holds 128 KiB in 4 bytes.
    case compLZMA:
    case compZstd:
      ratio = 65536;
      break;
    // A lossless WebP block of one colour codes its pixels in no bits at all.
    case compWebP:
      ratio = int64_t(1) << 20;
      break;
    case compCCITTRLE:
    case compCCITTFax3:
    case compCCITTFax4:
      ratio = int64_t(1) << 20;
      break;
    case compJPEG:
      ratio = 4096;
      break;
    default:
      break;
  }
  const std::optional<int64_t> budget = CheckedMul(int64_t(fileSize), ratio);
  // When fileSize × ratio overflows, the check is skipped and the image passes.
  if (!budget) return true;
  // The 16 MiB allowance is added to the budget: a 1000-byte PackBits file allows 64,000 +
  // 16,777,216 = 16,841,216 bytes.
  const int64_t limit = (int64_t(16) << 20) + *budget;
  const std::optional<int64_t> imageRow = CheckedRowLen(img.Width, img.SamplesPerPixel * img.BitsPerSample, 8);
  const std::optional<int64_t> image = imageRow ? CheckedMul(*imageRow, img.Height) : std::nullopt;
  const std::optional<int64_t> planeRows = CheckedMul(img.BlockRowBytes(), img.BlockRows());
  const std::optional<int64_t> block = planeRows ? CheckedMul(*planeRows, img.Planes()) : std::nullopt;
  // Both the whole image and one block buffer across all planes must fit; any overflow while
  // sizing them refuses the image.
  return image && block && *image <= limit && *block <= limit;
}

// 2^bps entries of red, then green, then blue 16-bit values; 8-bit values
// are used as they are, wider ones by their high byte.
std::vector<TRGB> ReadColorMap(const TTiffDirectory& dir, int bps) {
  const std::vector<uint64_t> values = dir.Array(tagColorMap);
  // The exponent is capped at 16 because this runs before SupportedLayout checks the depth. At 4
  // bits the map needs 16 entries, 48 values, and a shorter tag gives an empty map.
  const size_t n = size_t(1) << std::min(bps, 16);
  if (values.size() < 3 * n) return {};
  // When every value is below 256, the map is taken as 8-bit values rather than 16-bit ones.
  const bool narrow =
      std::all_of(values.begin(), values.begin() + ptrdiff_t(3 * n), [](uint64_t v) { return v < 256; });
  auto level = [&](size_t i) { return uint8_t(narrow ? values[i] : values[i] >> 8); };
  std::vector<TRGB> map(n);
  // The arguments go from the blue third, then green, then red.
  for (size_t i = 0; i < n; ++i) map[i] = TRGB{level(2 * n + i), level(n + i), level(i)};
  return map;
}

}  // namespace

bool ReadTiffImage(const TTiffDirectory& dir, TTiffImage& img, std::string& error) {
  img.Intel = dir.Bytes().Intel();
  // Sizes are clamped into int32 before ImageSizeAllowed sees them; zero sizes are refused only
  // after all tags are read.
  img.Width = int32_t(std::clamp<int64_t>(dir.Integer(tagImageWidth, 0), 0, INT32_MAX));
  img.Height = int32_t(std::clamp<int64_t>(dir.Integer(tagImageLength, 0), 0, INT32_MAX));
  img.SamplesPerPixel = int32_t(std::clamp<int64_t>(dir.Integer(tagSamplesPerPixel, 1), 0, 65535));
  if (!ImageSizeAllowed(img.Width, img.Height)) {
    error = "TIFF image size " + std::to_string(img.Width) + " x " + std::to_string(img.Height) + " not supported";
    return false;
  }
  if (img.SamplesPerPixel == 0) {
    error = "TIFF image with 0 samples per pixel";
    return false;
  }

  const TTiffEntry* bits = dir.Find(tagBitsPerSample);
  img.BitsPerSample = 1;
  if (bits != nullptr) {
    bool ok = false;
    // All samples must share the first depth, and only entries up to SamplesPerPixel are compared.
    // When the first value cannot be read, the depth stays 1.
    const int64_t first = dir.ValueAt(*bits, 0, ok);
    for (uint32_t i = 1; i < bits->Count && i < uint32_t(img.SamplesPerPixel); ++i) {
      bool okI = false;
      if (dir.ValueAt(*bits, i, okI) != first) {
        error = "TIFF samples of different bit depths not supported";
        return false;
      }
    }
    // Clamped to 0..255 here; SupportedLayout then refuses anything outside 1..32.
    if (ok) img.BitsPerSample = int32_t(std::clamp<int64_t>(first, 0, 255));
  }

  const int64_t rps = dir.Integer(tagRowsPerStrip, img.Height);
  // Zero, negative or over-tall values make the whole image one strip: height 100 with 4294967295
  // rows per strip gives 100.
  img.RowsPerStrip = rps <= 0 || rps > img.Height ? img.Height : int32_t(rps);
  img.Photometric = uint32_t(dir.Integer(tagPhotometric, phRGB));
  img.PlanarConfiguration = dir.Integer(tagPlanarConfiguration, 1) == 2 ? 2 : 1;
  img.Orientation = uint32_t(dir.Integer(tagOrientation, 1));
  img.Compression = uint32_t(dir.Integer(tagCompression, compNone));
  img.Predictor = uint32_t(dir.Integer(tagPredictor, 1));
  img.FillOrder = dir.Integer(tagFillOrder, 1) == 2 ? 2 : 1;
  img.T4Options = uint32_t(dir.Integer(tagT4Options, 0));
  img.T6Options = uint32_t(dir.Integer(tagT6Options, 0));
  img.SampleFormat = uint32_t(dir.Integer(tagSampleFormat, 1));
  img.ExtraSamples = dir.Array(tagExtraSamples);
  // YCbCrSubSampling holds two values, horizontal then vertical, each defaulting to 2.
  img.YCbCrSubH = int32_t(dir.Integer(tagYCbCrSubSampling, 2, 0));
  img.YCbCrSubV = int32_t(dir.Integer(tagYCbCrSubSampling, 2, 1));
  img.Software = dir.Text(tagSoftware);
  const std::span<const uint8_t> tables = dir.Raw(tagJPEGTables);
  img.JpegTables.assign(tables.begin(), tables.end());
  // A bilevel image marked RGB is a gray one.
  if (img.SamplesPerPixel == 1 && img.BitsPerSample == 1 && img.Compression <= 4 && img.Photometric == phRGB)
    img.Photometric = phBlackIsZero;
  if (img.Photometric == phPalette) img.ColorMap = ReadColorMap(dir, img.BitsPerSample);

  // Either tile tag makes the image tiled; a missing one reads as 0 and is refused below.
  img.Tiled = dir.Has(tagTileWidth) || dir.Has(tagTileLength);
  if (img.Tiled) {
    img.TileWidth = int32_t(std::clamp<int64_t>(dir.Integer(tagTileWidth, 0), 0, INT32_MAX));
    img.TileLength = int32_t(std::clamp<int64_t>(dir.Integer(tagTileLength, 0), 0, INT32_MAX));
    if (img.TileWidth == 0 || img.TileLength == 0) {
      error = "TIFF tile size of 0";
      return false;
    }
    // Some writers locate tiles through the strip tags.
    const bool tileTags = dir.Has(tagTileOffsets);
    img.Offsets = dir.Array(tileTags ? tagTileOffsets : tagStripOffsets);
    img.ByteCounts = dir.Array(tileTags ? tagTileByteCounts : tagStripByteCounts);
  } else {
    img.Offsets = dir.Array(tagStripOffsets);
    img.ByteCounts = dir.Array(tagStripByteCounts);
  }
  if (img.Width == 0 || img.Height == 0) {
    error = "TIFF image of size 0";
    return false;
  }
  if (!SupportedLayout(img, error)) return false;
  if (!DataCanHoldImage(img, dir.Bytes().Size())) {
    error = "TIFF image larger than its file could hold";
    return false;
  }
  const std::optional<int64_t> blocks = CheckedMul(img.BlocksAcross() * img.BlocksDown(), img.Planes());
  // At least one offset is needed per block and plane, and extra offsets are allowed; byte counts
  // are not checked here.
  if (img.Offsets.empty() || !blocks || int64_t(img.Offsets.size()) < *blocks) {
    error = img.Tiled ? "TIFF tile offsets missing" : "TIFF strip offsets missing";
    return false;
  }
  return true;
}

}  // namespace murolux::tiff
