#include "io/tiff/TiffPixels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "image/ColorSpace.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/WriterConversions.h"
#include "io/jpeg/JpegReader.h"
#include "io/tiff/TiffDecompress.h"
#include "io/tiff/TiffFax.h"
#include "io/tiff/TiffImage.h"
#include "io/tiff/TiffWebP.h"
#include "io/tiff/SwapRedBlue.h"
#include "proc/ParallelChunks.h"

namespace murolux::tiff {

TIEPixelFormat TiffTargetFormat(const TTiffImage& img, bool native) {
  using enum TIEPixelFormat;
  const int spp = img.SamplesPerPixel, bps = img.BitsPerSample;
  if (spp == 1 && bps == 1 && img.Photometric != phPalette) return ie1g;
  if (!native) return ie24RGB;
  switch (img.Photometric) {
    case phPalette:
      return spp == 1 && bps <= 8 ? ie8p : ie24RGB;
    case phWhiteIsZero:
    case phBlackIsZero:
      return spp == 1 && bps == 8 ? ie8g : spp == 1 && bps > 8 ? ie16g : ie24RGB;
    case phCMYK:
      return (bps == 8 && spp > 3) || (bps > 8 && spp == 4) ? ieCMYK : ie24RGB;
    case phRGB:
      return bps > 8 && spp == 3 ? ie48RGB : ie24RGB;
    default:
      return ie24RGB;
  }
}

namespace {

// A decoder of whole strips: the bytes written, or -1 for damaged data.
struct TStripDecoder {
  int64_t (*Decode)(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);
  const char* Name;
};

TStripDecoder StripDecoderOf(uint32_t compression) {
  switch (compression) {
    case compLZW:
      return {LzwDecode, "LZW"};
    case compLZMA:
      return {LzmaDecodeStrip, "LZMA"};
    case compZstd:
      return {ZstdDecodeStrip, "Zstandard"};
    default:
      return {InflateStrip, "Deflate"};
  }
}

inline uint8_t High(uint8_t v) { return v; }
inline uint8_t High(uint16_t v) { return uint8_t(v >> 8); }

class TPixelDecoder {
 public:
  TPixelDecoder(const TTiffImage& img, const uint8_t* data, size_t size, TIEBitmap& bitmap, TIEBitmap* alpha,
                TProgressRec& progress)
      : fImg(img), fData(data), fSize(size), fBitmap(bitmap), fAlpha(alpha), fProgress(progress) {
    fAlphaSample = fAlpha != nullptr ? img.AlphaSample(fAssociated) : -1;
    fUsedSamples = std::min(img.SamplesPerPixel, std::max(img.ColourSamples(), fAlphaSample + 1));
    fInverted = img.Photometric == phWhiteIsZero;
    fShift16 = img.Software.starts_with("Look@Molli v1.1") ? 4 : 8;
    BuildLevelScale();
  }

  // Decodes every block, or with tile >= 0 only that tile (the bitmap is
  // one tile large).
  void Run(int tile);

 private:
  bool InPlaceLayout() const;
  bool DecodeBlock(size_t index, int rows, int visibleRows, int y0, int x0, int w);
  bool BlockSource(size_t index, size_t need, const uint8_t*& src, uint64_t& count);
  bool DecodeBlockRow(int64_t by);
  uint8_t* RowsInPlace(int y0, int rows, bool& reversed);
  void ConvertBytes(const uint8_t* src, uint8_t* dst, size_t bytes) const;
  void ConvertInPlace(uint8_t* p, int rows, bool reversed);
  bool DecompressBlock(size_t index, int rows, int plane, uint8_t* dst, ptrdiff_t faxStride = 0,
                       bool faxWhiteIsOne = false);
  bool DecodeDeflateInChunks(size_t index, int rows, int visibleRows, int y0, int x0, int w);
  bool Fail(const std::string& reason) {
    fError = reason;
    return false;
  }
  void Prepare(uint8_t* buf, int rows);
  bool DecodeJpegBlock(size_t index, int y0, int x0, int w, int visibleRows);
  void EmitRow(int y, int x0, int w, size_t rowInBlock);
  template <typename S>
  void StoreRow(const S* s, int y, int x0, int w);
  void StoreBilevel(const uint8_t* bits, int y, int x0, int w);
  const uint8_t* UnpackSubByte(int w, size_t rowInBlock);
  const uint16_t* UnpackWide(int w, size_t rowInBlock);
  void StoreYCbCr(int y, int x0, int w, size_t rowInBlock);
  void BuildLevelScale();

  const TTiffImage& fImg;
  const uint8_t* fData;
  size_t fSize;
  TIEBitmap& fBitmap;
  TIEBitmap* fAlpha;
  TProgressRec& fProgress;
  int fAlphaSample = -1;
  int fUsedSamples = 1;  // the samples of a pixel that are read; further extra samples are skipped
  bool fAssociated = false;
  bool fInverted = false;
  int fShift16 = 8;
  uint8_t fLevelScale[256]{};  // sub-byte levels to 8 bits (palette indices stay)
  bool fInPlace = false;       // stored rows become bitmap rows by a pass over the bytes
  std::string fError;          // why the last block failed

  int64_t fRowBytes = 0;                       // per plane
  std::vector<std::vector<uint8_t>> fBuffers;  // decoded block, per plane
  std::vector<const uint8_t*> fPlaneRows;      // start of each plane's decoded rows
  std::vector<uint8_t> fReversed;              // the block's bytes with FillOrder 2
  std::vector<uint8_t> fScratch8;
  std::vector<uint16_t> fScratch16;
};

void TPixelDecoder::BuildLevelScale() {
  const int bps = fImg.BitsPerSample;
  if (bps >= 8) return;
  const int maxLevel = (1 << bps) - 1;
  const bool gray = fImg.Photometric == phWhiteIsZero || fImg.Photometric == phBlackIsZero;
  for (int v = 0; v <= maxLevel; ++v) {
    if (fImg.Photometric == phPalette) fLevelScale[v] = uint8_t(v);
    else if (gray && bps == 7) fLevelScale[v] = uint8_t(v * 2);
    else fLevelScale[v] = uint8_t((v * 255 + maxLevel / 2) / maxLevel);
  }
}

// The stored bytes of block index (bits reversed for FillOrder 2), their
// count checked against the file.
bool TPixelDecoder::BlockSource(size_t index, size_t need, const uint8_t*& src, uint64_t& count) {
  const uint64_t offset = fImg.Offsets[index];
  if (offset >= fSize) {
    return Fail("TIFF " + std::string(fImg.Tiled ? "tile " : "strip ") + std::to_string(index) +
                " lies outside the file");
  }
  count = index < fImg.ByteCounts.size() ? fImg.ByteCounts[index] : 0;
  if (fImg.Compression == compNone) count = std::max<uint64_t>(count, need);
  if (count == 0 || count > fSize - offset) count = fSize - offset;
  src = fData + offset;
  if (fImg.FillOrder == 2 && fImg.Compression != compNone) {
    fReversed.assign(src, src + count);
    ReverseBits(fReversed.data(), fReversed.size());
    src = fReversed.data();
  }
  return true;
}

// Decodes block index of one plane into dst, or when dst is null into
// fBuffers[plane] (or points into the file when the stored bytes can be used
// as they are). Bytes the data do not reach are 0. Fax rows are written
// faxStride bytes apart when it is given (bottom-up rows included), with
// white as 1 when asked.
bool TPixelDecoder::DecompressBlock(size_t index, int imageRows, int plane, uint8_t* dst, ptrdiff_t faxStride,
                                    bool faxWhiteIsOne) {
  const int rows = fImg.StoredRows(imageRows);
  const size_t need = size_t(fRowBytes) * size_t(rows);
  const uint8_t* src = nullptr;
  uint64_t count = 0;
  if (!BlockSource(index, need, src, count)) return false;
  const bool asStored = fImg.Compression == compNone && count >= need && fImg.FillOrder == 1 &&
                        fImg.Predictor == 1 && fImg.BitsPerSample <= 8;  // no reordering needed
  if (asStored && dst == nullptr) {
    fPlaneRows[size_t(plane)] = src;
    return true;
  }
  if (dst == nullptr) {
    std::vector<uint8_t>& buf = fBuffers[size_t(plane)];
    buf.resize(need);
    dst = buf.data();
    fPlaneRows[size_t(plane)] = dst;
  }
  const uint8_t* end = src + count;
  int64_t written = 0;
  switch (fImg.Compression) {
    case compNone:
      written = int64_t(std::min<uint64_t>(count, need));
      std::memcpy(dst, src, size_t(written));
      if (fImg.FillOrder == 2 && fImg.BitsPerSample <= 8) ReverseBits(dst, size_t(written));
      break;
    case compPackBits:
      for (int r = 0; r < rows; ++r) {
        uint8_t* row = dst + size_t(r) * size_t(fRowBytes);
        const size_t got = PackBitsDecodeRow(src, end, row, size_t(fRowBytes));
        std::memset(row + got, 0, size_t(fRowBytes) - got);
      }
      written = int64_t(need);
      break;
    case compLZW:
    case compAdobeDeflate:
    case compDeflate:
    case compLZMA:
    case compZstd: {
      const TStripDecoder decoder = StripDecoderOf(fImg.Compression);
      written = decoder.Decode(src, size_t(count), dst, need);
      if (written < 0)
        return Fail(std::string("damaged ") + decoder.Name + " data in TIFF block " + std::to_string(index));
      break;
    }
    case compCCITTRLE:
    case compCCITTFax3:
    case compCCITTFax4: {
      const TFaxCoding coding = fImg.Compression == compCCITTRLE    ? TFaxCoding::ModifiedHuffman
                                : fImg.Compression == compCCITTFax3 ? TFaxCoding::Group3
                                                                    : TFaxCoding::Group4;
      FaxDecode(coding, (fImg.T4Options & 1) != 0, src, size_t(count), fImg.BlockWidth(), rows, dst,
                faxStride != 0 ? faxStride : fRowBytes, faxWhiteIsOne);
      return true;
      break;
    }
    case compWebP:
      if (!DecodeWebPBlock(src, size_t(count), fImg.BlockWidth(), rows, fImg.SamplesPerPixel, dst,
                           size_t(fRowBytes)))
        return Fail("damaged WebP data in TIFF block " + std::to_string(index));
      written = int64_t(need);
      break;
    default:
      return Fail("TIFF compression " + std::to_string(fImg.Compression) + " not supported");
  }
  std::memset(dst + written, 0, need - size_t(written));
  Prepare(dst, rows);
  return true;
}

// A large Deflate strip of one plane, inflated and converted a few rows at a
// time so that the rows stay in the cache.
bool TPixelDecoder::DecodeDeflateInChunks(size_t index, int rows, int visibleRows, int y0, int x0, int w) {
  const uint8_t* src = nullptr;
  uint64_t count = 0;
  if (!BlockSource(index, size_t(fRowBytes) * size_t(rows), src, count)) return false;
  TInflater inflater(src, size_t(count));
  const int chunkRows = int(std::clamp<int64_t>(262144 / std::max<int64_t>(fRowBytes, 1), 1, rows));
  std::vector<uint8_t>& buf = fBuffers[0];
  for (int r0 = 0; r0 < visibleRows; r0 += chunkRows) {
    const int n = std::min(chunkRows, rows - r0);
    const size_t bytes = size_t(fRowBytes) * size_t(n);
    buf.resize(bytes);
    const int64_t got = inflater.Read(buf.data(), bytes);
    if (got < 0) {
      return Fail("damaged Deflate data in TIFF block " + std::to_string(index));
    }
    std::fill(buf.begin() + got, buf.end(), 0);
    Prepare(buf.data(), n);
    fPlaneRows[0] = buf.data();
    for (int r = 0; r < n && r0 + r < visibleRows; ++r) EmitRow(y0 + r0 + r, x0, w, size_t(r));
  }
  return true;
}

// A JPEG-compressed block: a JPEG stream of its own (after the shared
// tables, when there are any) decoded by the JPEG codec and copied in.
bool TPixelDecoder::DecodeJpegBlock(size_t index, int y0, int x0, int w, int visibleRows) {
  const uint8_t* src = nullptr;
  uint64_t count = 0;
  if (!BlockSource(index, 0, src, count)) return false;
  std::vector<uint8_t> stream;
  const std::vector<uint8_t>& tables = fImg.JpegTables;
  const bool hasTables = tables.size() >= 4 && count >= 2;
  // The tables stream without its end marker, then the block without its start marker.
  stream.assign(src, src + count);
  if (hasTables) {
    stream.assign(tables.begin(), tables.end() - 2);
    stream.insert(stream.end(), src + 2, src + count);
  }
  if (fImg.Photometric == phRGB && stream.size() >= 2) {
    // Stored RGB, not YCbCr: an Adobe marker with transform 0 says so to the decoder.
    static const uint8_t adobe[] = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
    stream.insert(stream.begin() + 2, std::begin(adobe), std::end(adobe));
  }
  TIEBitmap block;
  TIOParamsVals blockParams;
  const TIEPixelFormat target = fBitmap.PixelFormat();
  const bool cmyk = fImg.Photometric == phCMYK;
  blockParams.IsNativePixelFormat = target == TIEPixelFormat::ie8g || cmyk;
  bool aborting = false;
  std::string reason;
  TProgressRec quiet;
  quiet.Aborting = &aborting;
  quiet.ErrorMessage = &reason;
  ReadJpeg(stream.data(), stream.size(), block, blockParams, quiet);
  if (aborting || block.IsEmpty()) {
    return Fail("damaged JPEG data in TIFF block " + std::to_string(index) +
                (reason.empty() ? "" : ": " + reason));
  }
  if (cmyk && block.PixelFormat() == TIEPixelFormat::ieCMYK) {
    // The JPEG codec reads CMYK as stored inverted (Adobe's way); TIFF stores ink amounts.
    for (int y = 0; y < block.Height(); ++y) {
      uint8_t* row = block.Scanline(y);
      for (int i = 0; i < block.Width() * 4; ++i) row[i] = uint8_t(255 - row[i]);
    }
  }
  const TIEBitmap* source = &block;
  std::unique_ptr<TIEBitmap> converted;
  if (block.PixelFormat() != target) {
    converted = ConvertedCopy(block, target);
    if (converted == nullptr) {
      return Fail("cannot convert the JPEG data of TIFF block " + std::to_string(index));
    }
    source = converted.get();
  }
  source->CopyRectTo(fBitmap, 0, 0, x0, y0, std::min(w, source->Width()), std::min(visibleRows, source->Height()));
  return true;
}

// Decoded rows to what the conversion reads: 16-bit samples in native
// order, 24- and 32-bit ones most significant byte first (as the bit
// unpacking reads them), the predictor undone.
void TPixelDecoder::Prepare(uint8_t* buf, int rows) {
  const size_t bytes = size_t(fRowBytes) * size_t(rows);
  const int bps = fImg.BitsPerSample;
  if (bps == 16 && !fImg.Intel) {
    for (size_t i = 0; i + 1 < bytes; i += 2) std::swap(buf[i], buf[i + 1]);
  } else if ((bps == 24 || bps == 32) && fImg.Intel) {
    const size_t unit = size_t(bps / 8);
    for (size_t i = 0; i + unit <= bytes; i += unit) std::reverse(buf + i, buf + i + unit);
  }
  if (fImg.Predictor == 2) {
    const int samples = fImg.PlanarConfiguration == 2 ? 1 : fImg.SamplesPerPixel;
    const size_t pixels = size_t(fImg.BlockWidth());
    for (int r = 0; r < rows; ++r) {
      uint8_t* row = buf + size_t(r) * size_t(fRowBytes);
      if (bps == 8) UndoPredictor8(row, pixels, samples);
      else UndoPredictor16(reinterpret_cast<uint16_t*>(row), pixels, samples);
    }
  }
}

// Samples of fewer than 8 bits, one per byte, planes interleaved; gray levels scaled.
const uint8_t* TPixelDecoder::UnpackSubByte(int w, size_t rowInBlock) {
  const int bps = fImg.BitsPerSample;
  const int spp = fImg.SamplesPerPixel;
  const bool planar = fImg.PlanarConfiguration == 2;
  fScratch8.resize(size_t(w) * size_t(spp));
  const uint32_t mask = (1u << bps) - 1;
  const size_t perPixel = planar ? 1 : size_t(spp), take = planar ? 1 : size_t(fUsedSamples);
  for (int p = 0; p < (planar ? fUsedSamples : 1); ++p) {
    const uint8_t* row = fPlaneRows[size_t(p)] + rowInBlock * size_t(fRowBytes);
    for (size_t x = 0; x < size_t(w); ++x)
      for (size_t k = 0; k < take; ++k) {
        // A sample spans at most two bytes; the second lies inside the row when the first bit does not end it.
        const size_t bit = (x * perPixel + k) * size_t(bps);
        const size_t byte = bit >> 3;
        uint32_t two = uint32_t(row[byte]) << 8;
        if (((bit & 7) + size_t(bps)) > 8) two |= row[byte + 1];
        const uint32_t v = (two >> (16 - (bit & 7) - size_t(bps))) & mask;
        fScratch8[x * size_t(spp) + (planar ? size_t(p) : k)] = fLevelScale[v];
      }
  }
  return fScratch8.data();
}

// Samples of 9 to 32 bits other than 16, read most significant bit first,
// planes interleaved, scaled to 16 bits (palette indices kept).
const uint16_t* TPixelDecoder::UnpackWide(int w, size_t rowInBlock) {
  const int bps = fImg.BitsPerSample;
  const int spp = fImg.SamplesPerPixel;
  const bool planar = fImg.PlanarConfiguration == 2;
  const bool palette = fImg.Photometric == phPalette;
  const uint64_t maxLevel = (uint64_t(1) << bps) - 1;
  fScratch16.resize(size_t(w) * size_t(spp));
  const size_t perPixel = planar ? 1 : size_t(spp), take = planar ? 1 : size_t(fUsedSamples);
  for (int p = 0; p < (planar ? fUsedSamples : 1); ++p) {
    const uint8_t* row = fPlaneRows[size_t(p)] + rowInBlock * size_t(fRowBytes);
    for (size_t x = 0; x < size_t(w); ++x)
      for (size_t k = 0; k < take; ++k) {
        const size_t bit = (x * perPixel + k) * size_t(bps);
        uint64_t v = 0;
        const size_t first = bit >> 3, last = (bit + size_t(bps) - 1) >> 3;
        for (size_t b = first; b <= last; ++b) v = v << 8 | row[b];
        v = (v >> (7 - ((bit + size_t(bps) - 1) & 7))) & maxLevel;
        uint16_t level;
        if (palette) level = uint16_t(v);
        else if (bps > 16) level = uint16_t(v >> (bps - 16));
        else level = uint16_t((v * 65535 + maxLevel / 2) / maxLevel);
        fScratch16[x * size_t(spp) + (planar ? size_t(p) : k)] = level;
      }
  }
  return fScratch16.data();
}

// YCbCr units to RGB by the fixed coefficients, truncated and clamped.
void TPixelDecoder::StoreYCbCr(int y, int x0, int w, size_t rowInBlock) {
  const int h = fImg.YCbCrSubH, v = fImg.YCbCrSubV;
  const size_t unitBytes = size_t(h * v + 2);
  const uint8_t* units = fPlaneRows[0] + rowInBlock / size_t(v) * size_t(fRowBytes);
  const size_t subRow = rowInBlock % size_t(v);
  TRGB* out = reinterpret_cast<TRGB*>(fBitmap.Scanline(y)) + x0;
  auto clamp = [](double c) { return uint8_t(std::clamp(int(c), 0, 255)); };
  for (int x = 0; x < w; ++x) {
    const uint8_t* unit = units + size_t(x / h) * unitBytes;
    const double luma = unit[subRow * size_t(h) + size_t(x % h)];
    const double cb = unit[h * v] - 128.0, cr = unit[h * v + 1] - 128.0;
    out[x] = TRGB{clamp(luma + 1.772 * cb), clamp(luma - 0.34414 * cb - 0.71414 * cr), clamp(luma + 1.402 * cr)};
  }
}

void TPixelDecoder::EmitRow(int y, int x0, int w, size_t rowInBlock) {
  const int spp = fImg.SamplesPerPixel;
  const size_t rowOffset = rowInBlock * size_t(fRowBytes);
  if (fBitmap.PixelFormat() == TIEPixelFormat::ie1g) {
    StoreBilevel(fPlaneRows[0] + rowOffset, y, x0, w);
    return;
  }
  if (fImg.YCbCrUnits()) {
    StoreYCbCr(y, x0, w, rowInBlock);
    return;
  }
  const bool planar = fImg.PlanarConfiguration == 2;
  if (fImg.BitsPerSample == 16) {
    const uint16_t* s = reinterpret_cast<const uint16_t*>(fPlaneRows[0] + rowOffset);
    if (planar) {
      fScratch16.resize(size_t(w) * size_t(spp));
      for (int p = 0; p < fUsedSamples; ++p) {
        const uint16_t* plane = reinterpret_cast<const uint16_t*>(fPlaneRows[size_t(p)] + rowOffset);
        for (int x = 0; x < w; ++x) fScratch16[size_t(x) * size_t(spp) + size_t(p)] = plane[x];
      }
      s = fScratch16.data();
    }
    StoreRow(s, y, x0, w);
  } else if (fImg.BitsPerSample == 8) {
    const uint8_t* s = fPlaneRows[0] + rowOffset;
    if (planar) {
      fScratch8.resize(size_t(w) * size_t(spp));
      for (int p = 0; p < fUsedSamples; ++p) {
        const uint8_t* plane = fPlaneRows[size_t(p)] + rowOffset;
        for (int x = 0; x < w; ++x) fScratch8[size_t(x) * size_t(spp) + size_t(p)] = plane[x];
      }
      s = fScratch8.data();
    }
    StoreRow(s, y, x0, w);
  } else if (fImg.BitsPerSample < 8) {
    StoreRow(UnpackSubByte(w, rowInBlock), y, x0, w);
  } else {
    StoreRow(UnpackWide(w, rowInBlock), y, x0, w);
  }
}

void TPixelDecoder::StoreBilevel(const uint8_t* bits, int y, int x0, int w) {
  uint8_t* row = fBitmap.Scanline(y);
  const uint8_t flip = fInverted ? 0xFF : 0x00;
  if ((x0 & 7) == 0) {
    const size_t bytes = (size_t(w) + 7) / 8;
    uint8_t* out = row + x0 / 8;
    for (size_t i = 0; i < bytes; ++i) out[i] = bits[i] ^ flip;
    return;
  }
  for (int x = 0; x < w; ++x) {
    const bool set = ((bits[x >> 3] ^ flip) & (0x80 >> (x & 7))) != 0;
    const int at = x0 + x;
    if (set) row[at >> 3] |= uint8_t(0x80 >> (at & 7));
    else row[at >> 3] &= uint8_t(~(0x80 >> (at & 7)));
  }
}

template <typename S>
void TPixelDecoder::StoreRow(const S* s, int y, int x0, int w) {
  using enum TIEPixelFormat;
  const size_t spp = size_t(fImg.SamplesPerPixel);
  uint8_t* row = fBitmap.Scanline(y);
  const bool wide = sizeof(S) == 2;
  switch (fBitmap.PixelFormat()) {
    case ie8g:
      for (int x = 0; x < w; ++x) {
        const uint8_t v = High(s[size_t(x) * spp]);
        row[x0 + x] = fInverted ? uint8_t(255 - v) : v;
      }
      break;
    case ie16g: {
      uint16_t* out = reinterpret_cast<uint16_t*>(row) + x0;
      for (int x = 0; x < w; ++x) {
        const uint16_t v = uint16_t(s[size_t(x) * spp]);
        out[x] = fInverted ? uint16_t(65535 - v) : v;
      }
      break;
    }
    case ie8p:
      for (int x = 0; x < w; ++x) row[x0 + x] = uint8_t(s[size_t(x) * spp]);
      break;
    case ieCMYK: {
      TCMYK* out = reinterpret_cast<TCMYK*>(row) + x0;
      for (int x = 0; x < w; ++x) {
        const S* p = s + size_t(x) * spp;
        out[x] = TCMYK{uint8_t(255 - High(p[0])), uint8_t(255 - High(p[1])), uint8_t(255 - High(p[2])),
                       uint8_t(255 - High(p[3]))};
      }
      break;
    }
    case ie48RGB: {
      TRGB48* out = reinterpret_cast<TRGB48*>(row) + x0;
      for (int x = 0; x < w; ++x) {
        const S* p = s + size_t(x) * spp;
        out[x] = TRGB48{uint16_t(p[0]), uint16_t(p[1]), uint16_t(p[2])};
      }
      break;
    }
    default: {  // ie24RGB
      TRGB* out = reinterpret_cast<TRGB*>(row) + x0;
      switch (fImg.Photometric) {
        case phWhiteIsZero:
        case phBlackIsZero:
          for (int x = 0; x < w; ++x) {
            uint8_t v;
            if (wide) {
              const uint32_t word = fInverted ? 65535u - s[size_t(x) * spp] : s[size_t(x) * spp];
              v = uint8_t(word >> fShift16);
            } else {
              v = fInverted ? uint8_t(255 - uint8_t(s[size_t(x) * spp])) : uint8_t(s[size_t(x) * spp]);
            }
            out[x] = TRGB{v, v, v};
          }
          break;
        case phPalette: {
          const std::vector<TRGB>& map = fImg.ColorMap;
          for (int x = 0; x < w; ++x) {
            const size_t i = size_t(s[size_t(x) * spp]);
            out[x] = i < map.size() ? map[i] : TRGB{};
          }
          break;
        }
        case phCMYK:
          for (int x = 0; x < w; ++x) {
            const S* p = s + size_t(x) * spp;
            out[x] = IECMYK2RGB(TCMYK{uint8_t(255 - High(p[0])), uint8_t(255 - High(p[1])),
                                      uint8_t(255 - High(p[2])), uint8_t(255 - High(p[3]))});
          }
          break;
        case phCIELab:
          for (int x = 0; x < w; ++x) {
            const S* p = s + size_t(x) * spp;
            out[x] = IECIELab2RGB(TCIELab{High(p[0]), int8_t(High(p[1])), int8_t(High(p[2]))});
          }
          break;
        default:  // RGB
          if (spp == 1) {
            // One 16-bit sample of 5-5-5 bits.
            for (int x = 0; x < w; ++x) {
              const uint32_t v = s[x];
              out[x] = TRGB{uint8_t((v & 31) * 8), uint8_t((v >> 5 & 31) * 8), uint8_t((v >> 10 & 31) * 8)};
            }
          } else if (spp == 3 && !wide) {
            SwapRedBlue24(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(out), size_t(w));
          } else {
            for (int x = 0; x < w; ++x) {
              const S* p = s + size_t(x) * spp;
              out[x] = TRGB{High(p[2]), High(p[1]), High(p[0])};
            }
          }
          break;
      }
      break;
    }
  }

  if (fAlphaSample < 0) return;
  uint8_t* a = fAlpha->Scanline(y) + x0;
  for (int x = 0; x < w; ++x) a[x] = High(s[size_t(x) * spp + size_t(fAlphaSample)]);
  if (!fAssociated) return;
  // Premultiplied colour back to straight colour, clamped.
  if (fBitmap.PixelFormat() == ie24RGB) {
    TRGB* out = reinterpret_cast<TRGB*>(row) + x0;
    for (int x = 0; x < w; ++x) {
      const uint32_t al = a[x];
      if (al == 0 || al == 255) continue;
      auto un = [al](uint8_t c) { return uint8_t(std::min<uint32_t>(255, c * 255u / al)); };
      out[x] = TRGB{un(out[x].b), un(out[x].g), un(out[x].r)};
    }
  } else if (fBitmap.PixelFormat() == ie48RGB) {
    TRGB48* out = reinterpret_cast<TRGB48*>(row) + x0;
    for (int x = 0; x < w; ++x) {
      const uint32_t al = s[size_t(x) * spp + size_t(fAlphaSample)];
      const uint32_t top = wide ? 65535 : 255;
      if (al == 0 || al == top) continue;
      auto un = [al, top](uint16_t c) { return uint16_t(std::min<uint64_t>(65535, uint64_t(c) * top / al)); };
      out[x] = TRGB48{un(out[x].r), un(out[x].g), un(out[x].b)};
    }
  }
}

// Whether stored rows can be decoded straight into the bitmap's rows and
// turned into its pixels by one pass over their bytes. Uncompressed rows are
// converted from the file instead, in one pass.
bool TPixelDecoder::InPlaceLayout() const {
  using enum TIEPixelFormat;
  const int spp = fImg.SamplesPerPixel, bps = fImg.BitsPerSample;
  if (fImg.Planes() != 1 || fImg.YCbCrUnits() || fAlphaSample >= 0 || fImg.Compression == compNone ||
      fImg.Compression == compJPEG)
    return false;
  switch (fBitmap.PixelFormat()) {
    case ie24RGB:
      return fImg.Photometric == phRGB && spp == 3 && bps == 8;
    case ie8g:
    case ie8p:
      return spp == 1 && bps == 8;
    case ieCMYK:
      return spp == 4 && bps == 8;
    case ie1g:
      return true;
    default:
      return false;
  }
}

// The memory of bitmap rows [y0, y0 + rows) when they lie back to back
// with no gap, top-down or (reversed set) bottom-up; else null.
uint8_t* TPixelDecoder::RowsInPlace(int y0, int rows, bool& reversed) {
  if (fBitmap.RowLen() != fRowBytes) return nullptr;
  const ptrdiff_t step = rows > 1 ? fBitmap.Scanline(y0 + 1) - fBitmap.Scanline(y0) : fRowBytes;
  if (step != fRowBytes && step != -fRowBytes) return nullptr;
  for (int r = 1; r < rows; ++r)
    if (fBitmap.Scanline(y0 + r) != fBitmap.Scanline(y0) + r * step) return nullptr;
  reversed = step < 0;
  return fBitmap.Scanline(reversed ? y0 + rows - 1 : y0);
}

// Stored bytes to the bitmap's pixels for the layouts of InPlaceLayout; src
// may be dst.
void TPixelDecoder::ConvertBytes(const uint8_t* src, uint8_t* dst, size_t bytes) const {
  using enum TIEPixelFormat;
  const TIEPixelFormat format = fBitmap.PixelFormat();
  if (format == ie24RGB) {
    SwapRedBlue24(src, dst, bytes / 3);
  } else if (format == ieCMYK || (fInverted && (format == ie8g || format == ie1g))) {
    for (size_t i = 0; i < bytes; ++i) dst[i] = uint8_t(~src[i]);
  } else if (src != dst) {
    std::memcpy(dst, src, bytes);
  }
}

// Converts rows decoded in place; in a bottom-up bitmap they also swap
// ends, pair by pair, in the same pass.
void TPixelDecoder::ConvertInPlace(uint8_t* p, int rows, bool reversed) {
  const size_t rowBytes = size_t(fRowBytes);
  if (!reversed) {
    ConvertBytes(p, p, rowBytes * size_t(rows));
    return;
  }
  fScratch8.resize(rowBytes);
  for (int top = 0, bottom = rows - 1; top <= bottom; ++top, --bottom) {
    uint8_t* a = p + size_t(top) * rowBytes;
    uint8_t* b = p + size_t(bottom) * rowBytes;
    if (a == b) {
      ConvertBytes(a, a, rowBytes);
      break;
    }
    ConvertBytes(a, fScratch8.data(), rowBytes);
    ConvertBytes(b, a, rowBytes);
    std::memcpy(b, fScratch8.data(), rowBytes);
  }
}

// One strip or tile, plane by plane, into the bitmap at (x0, y0).
bool TPixelDecoder::DecodeBlock(size_t index, int rows, int visibleRows, int y0, int x0, int w) {
  const TTiffImage& img = fImg;
  if (img.Compression == compJPEG) return DecodeJpegBlock(index, y0, x0, w, visibleRows);
  // A large Deflate block is inflated a cache-sized piece at a time and
  // converted from there, so that its bytes cross memory once.
  const int planes = img.Planes();
  const bool deflate = img.Compression == compDeflate || img.Compression == compAdobeDeflate;
  if (deflate && planes == 1 && !img.YCbCrUnits() && fRowBytes * rows > (int64_t(16) << 20))
    return DecodeDeflateInChunks(index, rows, visibleRows, y0, x0, w);
  if (fInPlace && x0 == 0 && w == fBitmap.Width() && img.BlockWidth() == w && visibleRows == rows) {
    bool reversed = false;
    if (uint8_t* region = RowsInPlace(y0, rows, reversed)) {
      // Fax rows go straight to their places in the bitmap's bit order,
      // bottom-up too; the other codings write rows in file order, converted
      // (and for a bottom-up store reversed) afterwards.
      const bool fax = img.Compression >= compCCITTRLE && img.Compression <= compCCITTFax4;
      const bool ok =
          fax ? DecompressBlock(index, rows, 0, fBitmap.Scanline(y0),
                                fBitmap.Scanline(y0 + std::min(1, rows - 1)) - fBitmap.Scanline(y0), fInverted)
              : DecompressBlock(index, rows, 0, region);
      if (!ok) {
        std::memset(region, 0, size_t(fRowBytes) * size_t(rows));  // a failed block leaves its rows as they were
        return false;
      }
      if (!fax) ConvertInPlace(region, rows, reversed);
      return true;
    }
  }
  const size_t perPlane = size_t(img.BlocksAcross() * img.BlocksDown());
  for (int p = 0; p < std::min(planes, fUsedSamples); ++p)
    if (!DecompressBlock(index + size_t(p) * perPlane, rows, p, nullptr)) return false;
  for (int r = 0; r < visibleRows; ++r) EmitRow(y0 + r, x0, w, size_t(r));
  return true;
}

// The blocks of block row by, left to right.
bool TPixelDecoder::DecodeBlockRow(int64_t by) {
  const TTiffImage& img = fImg;
  const int y0 = int(by * img.BlockRows());
  const int rows = img.Tiled ? img.TileLength : std::min(img.RowsPerStrip, img.Height - y0);
  const int visibleRows = std::min(rows, img.Height - y0);
  const int64_t across = img.BlocksAcross();
  for (int64_t bx = 0; bx < across; ++bx) {
    const int x0 = int(bx * img.BlockWidth());
    if (!DecodeBlock(size_t(by * across + bx), rows, visibleRows, y0, x0,
                     std::min(img.BlockWidth(), img.Width - x0)))
      return false;
  }
  return true;
}

void TPixelDecoder::Run(int tile) {
  const TTiffImage& img = fImg;
  fRowBytes = img.BlockRowBytes();
  fBuffers.resize(size_t(img.Planes()));
  fPlaneRows.assign(size_t(img.Planes()), nullptr);
  fInPlace = InPlaceLayout();
  if (tile >= 0) {
    // The one tile, whole, as the image.
    fProgress.Start(img.TileLength);
    if (!DecodeBlock(size_t(tile), img.TileLength, img.TileLength, 0, 0, img.TileWidth)) fProgress.Fail(fError);
    else fProgress.Progress(img.TileLength);
    return;
  }
  const int64_t down = img.BlocksDown();
  fProgress.Start(img.Height);
  const bool parallel = img.Compression != compJPEG && down > 1 && ExtraWorkerCount() > 0 &&
                        fRowBytes * img.Height * img.Planes() >= (int64_t(1) << 20);
  if (!parallel) {
    int rowsDone = 0;
    for (int64_t by = 0; by < down; ++by) {
      if (!DecodeBlockRow(by)) {
        fProgress.Fail(fError);
        return;
      }
      rowsDone = std::min<int>(img.Height, int((by + 1) * img.BlockRows()));
      fProgress.Progress(rowsDone);
      if (fProgress.IsAborting()) return;
    }
    return;
  }
  // Blocks are independent: block rows are decoded on every core, each
  // worker with its own buffers. A failure ends the read as it would in
  // order: block rows before it are still decoded, those after it cleared.
  std::atomic<int64_t> failedRow{down};
  std::atomic<bool> aborted{false};
  std::mutex failure;
  std::string reason;
  const int chunks = int(std::min<int64_t>(down, 64));
  ParallelChunks(
      int(down), chunks,
      [&](int begin, int end) {
        auto fail = [&](int by, const std::string& why) {
          const std::lock_guard<std::mutex> lock(failure);
          if (by < failedRow.load()) {
            failedRow.store(by);
            reason = why;
          }
        };
        int by = begin;
        // An exception must not leave a worker thread; it fails the block row.
        try {
          TPixelDecoder worker(*this);
          for (; by < end && !aborted.load() && by < failedRow.load(); ++by) {
            if (worker.DecodeBlockRow(by)) continue;
            fail(by, worker.fError);
            return;
          }
        } catch (const std::bad_alloc&) {
          fail(by, "out of memory");
        }
      },
      [&](int done, int count) {
        fProgress.Progress(int(int64_t(img.Height) * done / count));
        if (fProgress.IsAborting()) aborted.store(true);
      });
  if (failedRow.load() == down) return;
  const int cleared = int(std::min<int64_t>(img.Height, (failedRow.load() + 1) * img.BlockRows()));
  for (int y = cleared; y < img.Height; ++y) {
    std::memset(fBitmap.Scanline(y), 0, size_t(fBitmap.RowLen()));
    if (fAlpha != nullptr) std::memset(fAlpha->Scanline(y), 255, size_t(fAlpha->RowLen()));  // as created
  }
  fProgress.Fail(reason);
}

}  // namespace

void DecodeTiffPixels(const TTiffImage& img, const uint8_t* data, size_t size, TIEBitmap& bitmap, TIEBitmap* alpha,
                      TProgressRec& progress, int tile) {
  TPixelDecoder(img, data, size, bitmap, alpha, progress).Run(tile);
}

}  // namespace murolux::tiff
