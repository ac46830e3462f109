/*
 * Turns a bitmap and its parameters into a TIFF image. MakePlan picks the kind, depth, samples and
 * compression and writes them back into the parameters; WriteImage adds the tags and calls
 * WriteStrips, which builds rows with MakeRow, codes them and records each strip's offset and byte
 * count. WriteTiff starts a new file, choosing BigTIFF from a worst-case size bound that needs the
 * plan first. AppendTiff and AppendTiffJpegInterchange locate with FindAppendPoint the pointer
 * field that links a new directory into an existing chain, then write at the stream's end. Finish
 * runs last and does nothing after an abort.
 */
#include "io/tiff/TiffWriter.h"

#include <algorithm>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/ColorSpace.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/WriterConversions.h"
#include "io/jpeg/IptcStandardBuffer.h"
#include "io/tiff/SwapRedBlue.h"
#include "io/tiff/TiffCompress.h"
#include "io/tiff/TiffExifWriter.h"
#include "io/tiff/TiffDecompress.h"
#include "io/tiff/TiffFax.h"
#include "io/tiff/TiffFileWriter.h"
#include "io/tiff/TiffImage.h"
#include "proc/TIEQuantizer.h"

namespace murolux::tiff {

namespace {

using enum TIEPixelFormat;
using enum TIOTIFFCompression;
using enum TIOTIFFPhotometInterpret;

// Tag numbers of the old-style JPEG interchange offset and length, used only by
// AppendTiffJpegInterchange.
constexpr uint16_t tagJPEGInterchangeFormat = 513;
constexpr uint16_t tagJPEGInterchangeFormatLength = 514;

// The photometric family written; MakePlan sets it and both MakeRow and WriteImage branch on it.
enum class TKind { Bilevel, Gray, Palette, RGB, CMYK, CIELab };

// What is written and from which pixels.
struct TPlan {
  TKind Kind = TKind::RGB;
  const TIEBitmap* Source = nullptr;  // the bitmap or a working copy
  // Owns a converted bitmap when one is needed; Source then points into it, otherwise at the
  // caller's bitmap.
  std::unique_ptr<TIEBitmap> Copy;
  int Bits = 8;        // per sample
  int Samples = 3;     // per pixel, alpha included
  bool Alpha = false;  // a fourth, unassociated sample
  uint32_t Compression = compNone;
  bool TwoDimensional = false;  // Group 3
  bool Predictor = false;
  std::unique_ptr<TIEQuantizer> Quantizer;  // ie24RGB pixels to palette indices or gray levels
  std::vector<TRGB> Colors;                 // the palette written
  // A null copy, from a failed conversion, leaves Source on the previous bitmap and reports false.
  bool SetSource(std::unique_ptr<TIEBitmap> copy) {
    if (copy == nullptr) return false;
    Copy = std::move(copy);
    Source = Copy.get();
    return true;
  }
};

// Depths the quantizer path accepts for one sample: 2 to 8, or 16 (written as 16-bit gray only). 1
// bit never gets here, since one sample of 1 bit takes the bilevel branch.
bool Quantizable(int bits) { return (bits >= 2 && bits <= 8) || bits == 16; }

// Chooses kind, depth and samples from the parameters and the bitmap, and
// writes the choices back into the parameters. False when the bitmap cannot
// be converted or the compression asked for cannot be written.
bool MakePlan(TIEBitmap& bitmap, TIOParamsVals& params, TPlan& plan, std::string& error) {
  // Branches that need no conversion leave Source on the caller's bitmap.
  plan.Source = &bitmap;
  // A request for one sample of 1 bit overrides the bitmap's own format.
  const bool bilevel = params.BitsPerSample == 1 && params.SamplesPerPixel == 1;
  if (bilevel) {
    TWriterSource bits = WriterSource(bitmap, ie1g);
    if (bits.Bitmap == nullptr) {
      error = "cannot convert the image to 1 bit";
      return false;
    }
    plan.Source = bits.Bitmap;
    plan.Copy = std::move(bits.Copy);
    plan.Kind = TKind::Bilevel;
    plan.Bits = 1;
    plan.Samples = 1;
  } else {
    switch (bitmap.PixelFormat()) {
      // Gray and palette bitmaps keep their own depth, whatever the parameters.
      case ie8g:
        plan.Kind = TKind::Gray;
        plan.Bits = 8;
        plan.Samples = 1;
        break;
      case ie16g:
        plan.Kind = TKind::Gray;
        plan.Bits = 16;
        plan.Samples = 1;
        break;
      case ie8p:
        plan.Kind = TKind::Palette;
        plan.Bits = 8;
        plan.Samples = 1;
        // Always 256 entries, so a shorter bitmap palette leaves default entries at the end, and
        // the colour map later covers every 8-bit index.
        plan.Colors.assign(256, TRGB{});
        for (int i = 0; i < std::min(256, bitmap.PaletteLength()); ++i) plan.Colors[size_t(i)] = bitmap.Palette(i);
        break;
      case ie48RGB:
        plan.Kind = TKind::RGB;
        plan.Bits = 16;
        plan.Samples = 3;
        break;
      case ieCMYK:
        plan.Kind = TKind::CMYK;
        plan.Bits = 8;
        plan.Samples = 4;
        break;
      default:
        // An ie24RGB bitmap is used as it is; any other format not handled above is converted to a
        // working copy first.
        if (bitmap.PixelFormat() != ie24RGB && !plan.SetSource(ConvertedCopy(bitmap, ie24RGB))) {
          error = "cannot convert the image to RGB";
          return false;
        }
        plan.Bits = 8;
        if (params.SamplesPerPixel == 1 && Quantizable(params.BitsPerSample)) {
          // Palette size from the requested depth, capped at 256: BitsPerSample 4 gives 1 << 4 =
          // 16 colours, 16 gives 1 << 8 = 256.
          const int colors = std::min(1 << std::min(params.BitsPerSample, 8), 256);
          plan.Colors.assign(size_t(colors), TRGB{});
          plan.Quantizer = std::make_unique<TIEQuantizer>(*plan.Source, plan.Colors.data(), colors);
          plan.Samples = 1;
          // A grayscale result keeps the requested depth, so 16 stays 16; a palette is capped at 8
          // bits, as a colour map of more entries is not built.
          if (plan.Quantizer->GrayScale()) {
            plan.Kind = TKind::Gray;
            plan.Bits = params.BitsPerSample;
          } else {
            plan.Kind = TKind::Palette;
            plan.Bits = std::min(params.BitsPerSample, 8);
          }
        } else if (params.TIFF_PhotometInterpret == ioTIFF_CMYK) {
          plan.Kind = TKind::CMYK;
          plan.Samples = 4;
        } else if (params.TIFF_PhotometInterpret == ioTIFF_CIELAB) {
          plan.Kind = TKind::CIELab;
          plan.Samples = 3;
        } else {
          plan.Kind = TKind::RGB;
          plan.Samples = 3;
        }
        break;
    }
  }
  // Alpha goes along as a fourth sample of RGB, whatever the compression.
  plan.Alpha = plan.Kind == TKind::RGB && plan.Bits == 8 && HasTransparency(*plan.Source);
  if (plan.Alpha) plan.Samples = 4;

  // Maps the requested compression to the tag value written; unknown counts as none.
  switch (params.TIFF_Compression) {
    case ioTIFF_UNCOMPRESSED:
    case ioTIFF_UNKNOWN:
      plan.Compression = compNone;
      break;
    case ioTIFF_LZW:
      plan.Compression = compLZW;
      break;
    case ioTIFF_PACKBITS:
      plan.Compression = compPackBits;
      break;
    case ioTIFF_ZIP:
    case ioTIFF_DEFLATE:
      plan.Compression = compDeflate;
      break;
    case ioTIFF_LZMA:
      plan.Compression = compLZMA;
      break;
    case ioTIFF_ZSTD:
      plan.Compression = compZstd;
      break;
    case ioTIFF_CCITT1D:
    case ioTIFF_G3FAX1D:
    case ioTIFF_G3FAX2D:
    case ioTIFF_G4FAX:
      // The fax codings apply to 1-bit images only; others are stored uncompressed.
      if (plan.Kind == TKind::Bilevel) {
        plan.Compression = params.TIFF_Compression == ioTIFF_CCITT1D ? compCCITTRLE
                           : params.TIFF_Compression == ioTIFF_G4FAX ? compCCITTFax4
                                                                     : compCCITTFax3;
        plan.TwoDimensional = params.TIFF_Compression == ioTIFF_G3FAX2D;
        break;
      }
      plan.Compression = compNone;
      params.TIFF_Compression = ioTIFF_UNCOMPRESSED;
      break;
    case ioTIFF_WEBP:
      error = "WebP compression of TIFF files not supported for writing";
      return false;
    // Every remaining compression (the JPEG ones) fails before anything is written.
    default:
      error = "JPEG compression of TIFF files not supported yet";
      return false;
  }
  // Horizontal differencing only for 8-bit RGB without alpha under LZW; ApplyPredictor8 is applied
  // to exactly these rows.
  plan.Predictor = plan.Compression == compLZW && plan.Bits == 8 && plan.Kind == TKind::RGB && !plan.Alpha;

  // The choices go back to the caller's parameters; bilevel reports BlackIsZero here even when
  // WriteImage tags a fax image WhiteIsZero.
  params.BitsPerSample = plan.Bits;
  params.SamplesPerPixel = plan.Samples;
  switch (plan.Kind) {
    case TKind::Bilevel:
    case TKind::Gray:
      params.TIFF_PhotometInterpret = ioTIFF_BLACKISZERO;
      break;
    case TKind::Palette:
      params.TIFF_PhotometInterpret = ioTIFF_RGBPALETTE;
      break;
    case TKind::CMYK:
      params.TIFF_PhotometInterpret = ioTIFF_CMYK;
      break;
    case TKind::CIELab:
      params.TIFF_PhotometInterpret = ioTIFF_CIELAB;
      break;
    case TKind::RGB:
      params.TIFF_PhotometInterpret = ioTIFF_RGB;
      break;
  }
  return true;
}

// Packs values of bits < 8 most significant first.
void PackInto(uint8_t* out, size_t x, int bits, uint32_t v) {
  // Bit offset of sample x; the shift places it most significant first. Bits 4, x 3: bit 12, shift
  // 8 - 4 - 4 = 0, ORed into out[1]. Bits 2, x 1: bit 2, shift 4, out[0] |= v << 4. out must be
  // zeroed beforehand and v must fit in bits.
  const size_t bit = x * size_t(bits);
  const int shift = 8 - bits - int(bit & 7);
  out[bit >> 3] |= uint8_t(v << shift);
}

// 16-bit samples of a big-endian file.
void SwapWords(uint8_t* row, size_t n) {
  // Swaps each byte pair; an odd trailing byte is left as it is.
  for (size_t i = 0; i + 1 < n; i += 2) std::swap(row[i], row[i + 1]);
}

// Row y of the image as stored samples, every byte of out written.
void MakeRow(const TPlan& plan, int y, uint8_t* out, size_t rowBytes) {
  const TIEBitmap& src = *plan.Source;
  const int w = src.Width();
  const uint8_t* row = src.Scanline(y);
  // Bitmaps whose own format is stored directly are copied; only ie24RGB sources fall through to
  // the conversions below.
  switch (src.PixelFormat()) {
    case ie1g:
      // rowBytes for 1 bit is (width + 7) / 8, the bitmap's packed row.
      std::copy(row, row + rowBytes, out);
      return;
    case ie8g:
    case ie8p:
      std::copy(row, row + w, out);
      return;
    case ie16g:
    case ie48RGB:
      // Native words are little-endian; WriteStrips swaps them for a big-endian file.
      std::copy(row, row + rowBytes, out);
      return;  // native words are little-endian
    case ieCMYK:
      // File bytes are the complements of the bitmap's CMYK bytes, matching the RGB-to-CMYK path
      // below, which also complements its result.
      for (size_t i = 0; i < rowBytes; ++i) out[i] = uint8_t(255 - row[i]);
      return;
    default:
      break;
  }
  const TRGB* px = reinterpret_cast<const TRGB*>(row);
  switch (plan.Kind) {
    case TKind::Gray:
    case TKind::Palette: {
      // Packed depths OR their values in, so the row must start at zero.
      if (plan.Bits < 8) std::fill(out, out + rowBytes, 0);
      for (int x = 0; x < w; ++x) {
        // A negative index from the quantizer is written as 0.
        const uint32_t i = uint32_t(std::max(0, plan.Quantizer->PaletteIndexOf(px[x])));
        if (plan.Bits == 8) out[x] = uint8_t(i);
        else if (plan.Bits == 16) out[2 * x] = out[2 * x + 1] = uint8_t(i);  // i * 257
        else PackInto(out, size_t(x), plan.Bits, i);
      }
      return;
    }
    case TKind::CMYK:
      for (int x = 0; x < w; ++x) {
        const TCMYK c = IERGB2CMYK(px[x]);
        uint8_t* o = out + 4 * x;
        o[0] = uint8_t(255 - c.c), o[1] = uint8_t(255 - c.m), o[2] = uint8_t(255 - c.y), o[3] = uint8_t(255 - c.k);
      }
      return;
    case TKind::CIELab:
      for (int x = 0; x < w; ++x) {
        const TCIELab c = IERGB2CIELab(px[x]);
        // The casts keep negative a and b as their two's-complement bytes.
        out[3 * x] = c.l, out[3 * x + 1] = uint8_t(c.a), out[3 * x + 2] = uint8_t(c.b);
      }
      return;
    default:
      if (plan.Alpha) {
        // Plan.Alpha is set only when HasTransparency saw an alpha channel, so AlphaChannelIfAny
        // is not null here.
        const uint8_t* a = src.AlphaChannelIfAny()->Scanline(y);
        for (int x = 0; x < w; ++x) {
          uint8_t* o = out + 4 * x;
          o[0] = px[x].r, o[1] = px[x].g, o[2] = px[x].b, o[3] = a[x];
        }
      } else {
        // Without alpha the row is written as R, G, B, the order the alpha branch builds from
        // TRGB's fields.
        SwapRedBlue24(row, out, size_t(w));
      }
      return;
  }
}

// Bytes per stored row, rounded up to a whole byte: width 10 at 3 x 8 bits gives 30; 1-bit width
// 10 gives 2; 4-bit width 5 gives 3.
size_t RowBytes(const TPlan& plan) {
  return (size_t(plan.Source->Width()) * size_t(plan.Samples * plan.Bits) + 7) / 8;
}

// Strips of about 512 KiB of rows; Deflate writes one strip.
int RowsPerStrip(uint32_t compression, uint64_t rowBytes, int height) {
  if (compression == compDeflate) return height;
  // Rows of 3000 bytes give 524288 / 3000 = 174 rows per strip; a row larger than 512 KiB still
  // gets one row per strip.
  return int(std::clamp<uint64_t>(uint64_t(524288) / std::max<uint64_t>(rowBytes, 1), 1, uint64_t(height)));
}

void WriteStrips(const TPlan& plan, const TIOParamsVals& params, TTiffFileWriter& file, TProgressRec& progress) {
  const TIEBitmap& src = *plan.Source;
  const int h = src.Height();
  const size_t rowBytes = RowBytes(plan);
  const bool deflate = plan.Compression == compDeflate;
  const int rowsPerStrip = RowsPerStrip(plan.Compression, rowBytes, h);
  // Rounds up: height 1000 with 174 rows per strip gives 6 strips, the last of 130 rows.
  const int strips = (h + rowsPerStrip - 1) / rowsPerStrip;
  std::vector<uint64_t> offsets, counts;
  std::vector<uint8_t> raw, packed;
  std::unique_ptr<TDeflater> deflater;
  progress.Start(h);
  for (int s = 0; s < strips && file.Ok(); ++s) {
    const int y0 = s * rowsPerStrip;
    const int rows = std::min(rowsPerStrip, h - y0);
    // Offsets and byte counts come from the file position, so whatever a coder emits is counted
    // exactly.
    const uint64_t start = file.Position();
    // One deflate stream per strip, finished on its last chunk; with Deflate there is a single
    // strip.
    if (deflate) deflater = std::make_unique<TDeflater>(params.TIFF_ZIPCompression);
    // Rows are made and coded a bounded number at a time; LZW, LZMA,
    // Zstandard and the fax codings code the whole strip.
    const bool fax = plan.Compression >= compCCITTRLE && plan.Compression <= compCCITTFax4;
    const bool wholeStrip =
        fax || plan.Compression == compLZW || plan.Compression == compLZMA || plan.Compression == compZstd;
    // Uncompressed, PackBits and Deflate output is made in chunks of about 64 KiB of rows: rows of
    // 3000 bytes give 21 rows per chunk.
    const int chunkRows =
        wholeStrip ? rows : int(std::clamp<size_t>(65536 / std::max<size_t>(rowBytes, 1), 1, size_t(rows)));
    for (int r0 = 0; r0 < rows && file.Ok(); r0 += chunkRows) {
      const int n = std::min(chunkRows, rows - r0);
      // After packed.swap(raw) in the uncompressed case, raw holds the cleared buffer, so it is
      // resized every chunk.
      raw.resize(rowBytes * size_t(n));  // MakeRow writes every byte of its row
      for (int r = 0; r < n; ++r) {
        uint8_t* row = raw.data() + size_t(r) * rowBytes;
        MakeRow(plan, y0 + r0 + r, row, rowBytes);
        // Byte swapping comes before the predictor; the two never apply to the same row, since the
        // predictor is 8-bit only.
        if (plan.Bits == 16 && !file.Intel()) SwapWords(row, rowBytes);
        if (plan.Predictor) ApplyPredictor8(row, size_t(src.Width()), plan.Samples);
        progress.Progress(y0 + r0 + r + 1);
      }
      packed.clear();
      bool ok = true;
      switch (plan.Compression) {
        case compNone:
          packed.swap(raw);
          break;
        case compLZW:
          LzwEncode(raw.data(), raw.size(), packed);
          break;
        case compPackBits:
          // Each row is coded separately, so no PackBits run crosses a row boundary.
          for (int r = 0; r < n; ++r) PackBitsEncodeRow(raw.data() + size_t(r) * rowBytes, rowBytes, packed);
          break;
        case compCCITTRLE:
        case compCCITTFax3:
        case compCCITTFax4: {
          const TFaxCoding coding = plan.Compression == compCCITTRLE    ? TFaxCoding::ModifiedHuffman
                                    : plan.Compression == compCCITTFax3 ? TFaxCoding::Group3
                                                                        : TFaxCoding::Group4;
          FaxEncode(coding, plan.TwoDimensional, raw.data(), rowBytes, src.Width(), n, packed);
          // Fill order 2 stores each byte's bits least significant first.
          if (params.TIFF_FillOrder == 2) ReverseBits(packed.data(), packed.size());
          break;
        }
        case compLZMA:
          ok = LzmaEncode(raw.data(), raw.size(), packed);
          break;
        case compZstd:
          ok = ZstdEncode(raw.data(), raw.size(), packed);
          break;
        default:
          // The deflate stream is closed only after the strip's last chunk, appending its tail to
          // packed.
          ok = deflater->Add(raw.data(), raw.size(), packed) && (r0 + n < rows || deflater->Finish(packed));
          break;
      }
      if (!ok) {
        progress.Fail("compressing a TIFF strip failed");
        return;
      }
      file.Write(packed.data(), packed.size());
      // Returns before the strip tags are added; WriteImage and Finish also stop on the abort.
      if (progress.IsAborting()) return;
    }
    offsets.push_back(start);
    counts.push_back(file.Position() - start);
  }
  // Added after the strips, since the offsets and counts are known only now.
  file.AddLong(tagRowsPerStrip, uint32_t(rowsPerStrip));
  file.AddOffsets(tagStripOffsets, offsets);
  file.AddOffsets(tagStripByteCounts, counts);
}

// The tags' data, generously: the large ones by their size, texts and the
// rest within 1 MiB.
uint64_t TagBytesBound(const TIOParamsVals& params) {
  // Overestimates the tag data for the BigTIFF check; IPTC is serialized here just to measure it.
  return (uint64_t(1) << 20) + params.XMP_Info.size() + params.InputICCProfile.size() +
         params.ImagingAnnot.size() + SaveIptcToStandardBuffer(params.IPTC_Info, false).size() +
         params.EXIF_MakerNote.fUnparsedData.size();
}

// The tags written whatever the image: EXIF data, or the plain description and resolution.
void AddDescriptiveTags(TTiffFileWriter& file, const TIOParamsVals& params) {
  // With EXIF data the plain description and resolution tags are not added here.
  if (params.EXIF_HasEXIFData) {
    AddExifTags(file, params);
    return;
  }
  file.AddAscii(tagImageDescription, params.TIFF_ImageDescription);
  file.AddRational(tagXResolution, params.DpiX());
  file.AddRational(tagYResolution, params.DpiY());
  file.AddShort(tagResolutionUnit, 2);
}

// The image's tags and strips; the directory is left for the caller to finish.
void WriteImage(TTiffFileWriter& file, const TPlan& plan, TIOParamsVals& params, TProgressRec& progress) {
  AddDescriptiveTags(file, params);
  const TIEBitmap& src = *plan.Source;
  file.AddLong(tagImageWidth, uint32_t(src.Width()));
  file.AddLong(tagImageLength, uint32_t(src.Height()));
  const std::vector<uint16_t> bits(size_t(plan.Samples), uint16_t(plan.Bits));
  file.AddShorts(tagBitsPerSample, bits);
  file.AddShort(tagCompression, uint16_t(plan.Compression));
  uint16_t photometric = phRGB;
  const bool fax = plan.Compression >= compCCITTRLE && plan.Compression <= compCCITTFax4;
  switch (plan.Kind) {
    case TKind::Bilevel:
      // Fax-coded bilevel images are tagged WhiteIsZero; bilevel images otherwise BlackIsZero.
      photometric = fax ? phWhiteIsZero : phBlackIsZero;
      break;
    case TKind::Gray:
      photometric = phBlackIsZero;
      break;
    case TKind::Palette:
      photometric = phPalette;
      break;
    case TKind::CMYK:
      photometric = phCMYK;
      break;
    case TKind::CIELab:
      photometric = phCIELab;
      break;
    case TKind::RGB:
      photometric = phRGB;
      break;
  }
  file.AddShort(tagPhotometric, photometric);
  file.AddAscii(tagDocumentName, params.TIFF_DocumentName);
  if (fax) {
    file.AddShort(tagFillOrder, uint16_t(params.TIFF_FillOrder == 2 ? 2 : 1));
    if (plan.Compression == compCCITTFax3) file.AddLong(tagT4Options, plan.TwoDimensional ? 1 : 0);
    if (plan.Compression == compCCITTFax4) file.AddLong(tagT6Options, 0);
  }
  // Strip data goes out before the remaining tags; an abort skips them.
  WriteStrips(plan, params, file, progress);
  if (progress.IsAborting()) return;
  file.AddShort(tagSamplesPerPixel, uint16_t(plan.Samples));
  // Extra sample value 2 marks unassociated alpha.
  if (plan.Alpha) file.AddShort(tagExtraSamples, 2);
  // Predictor 2 is horizontal differencing, matching ApplyPredictor8.
  if (plan.Predictor) file.AddShort(tagPredictor, 2);
  file.AddAscii(tagPageName, params.TIFF_PageName);
  if (params.TIFF_XPos != 0) file.AddRational(tagXPosition, params.TIFF_XPos);
  if (params.TIFF_YPos != 0) file.AddRational(tagYPosition, params.TIFF_YPos);
  file.AddLong(tagNewSubfileType, 0);
  if (params.TIFF_PageNumber >= 0 || params.TIFF_PageCount >= 0) {
    // A negative page number or count is written as 0 when the other is set.
    const uint16_t page[2] = {uint16_t(std::max(0, params.TIFF_PageNumber)),
                              uint16_t(std::max(0, params.TIFF_PageCount))};
    file.AddShorts(tagPageNumber, page);
  }
  std::vector<uint8_t> iptc = SaveIptcToStandardBuffer(params.IPTC_Info, false);
  if (!iptc.empty()) {
    // Typed long: the bytes padded to whole 4-byte units, kept in their order.
    iptc.resize((iptc.size() + 3) / 4 * 4, 0);
    file.AddData(tagIPTC, ttLong, uint32_t(iptc.size() / 4), iptc);
  }
  if (!params.XMP_Info.empty())
    file.AddBytes(tagXMP, ttByte,
                  {reinterpret_cast<const uint8_t*>(params.XMP_Info.data()), params.XMP_Info.size()});
  file.AddBytes(tagICCProfile, ttUndefined, params.InputICCProfile);
  file.AddBytes(tagImagingAnnot, ttByte, params.ImagingAnnot);
  if (plan.Kind == TKind::Palette) {
    // A colour map has 2^Bits entries per channel, red, then green, then blue: Bits 4 gives 3 x 16
    // = 48 values. Entries past the palette stay 0.
    const size_t n = size_t(1) << plan.Bits;
    std::vector<uint16_t> map(3 * n, 0);
    for (size_t i = 0; i < n && i < plan.Colors.size(); ++i) {
      // 8-bit to 16-bit by * 257: 255 becomes 65535.
      map[i] = uint16_t(plan.Colors[i].r * 257);
      map[n + i] = uint16_t(plan.Colors[i].g * 257);
      map[2 * n + i] = uint16_t(plan.Colors[i].b * 257);
    }
    file.AddShorts(tagColorMap, map);
  }
}

bool MakeImagePlan(TIEBitmap& bitmap, TIOParamsVals& params, TPlan& plan, TProgressRec& progress) {
  // Fails before planning, so no conversion is attempted for an empty bitmap.
  if (bitmap.IsEmpty()) {
    progress.Fail("no image to save");
    return false;
  }
  std::string error;
  if (!MakePlan(bitmap, params, plan, error)) {
    progress.Fail(error);
    return false;
  }
  return true;
}

void Finish(TTiffFileWriter& file, TProgressRec& progress) {
  // After an abort the directory is left unfinished and no writer error is reported over the first
  // failure.
  if (progress.IsAborting()) return;
  file.Finish();
  if (!file.Ok()) progress.Fail(file.Error());
}

// Where a new directory goes into an existing structure: the field that will
// point at it and the offset that field held.
struct TAppendPoint {
  bool Intel = true;
  bool Big = false;
  // Offset, from the structure's start, of the field to point at the new directory: 4 is the
  // classic header's first-directory field, 8 BigTIFF's.
  uint64_t PointerField = 4;
  // The offset that field held, which the new directory's next field takes over; 0 ends the chain.
  uint64_t Next = 0;
  // Images in the structure once the new one is linked in.
  int ImageCount = 0;
};

std::optional<TAppendPoint> FindAppendPoint(std::iostream& stream, std::streampos base, int32_t index,
                                            TProgressRec& progress) {
  stream.seekg(0, std::ios::end);
  const std::streampos end = stream.tellg();
  stream.seekg(base);
  if (!stream || end == std::streampos(-1) || end < base) {
    progress.Fail("cannot read the TIFF file to append to");
    return std::nullopt;
  }
  // The whole structure from base to the end is read into memory, so offsets in data are relative
  // to base.
  std::vector<uint8_t> data(size_t(end - base));
  stream.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
  TTiffHeader header;
  if (!stream || !ReadTiffHeader(data.data(), data.size(), header)) {
    progress.Fail("can only append to a TIFF file");
    return std::nullopt;
  }
  const TTiffBytes bytes(data.data(), data.size(), header.Intel, header.Big);
  bool looped = false;
  const std::vector<uint64_t> chain = WalkDirectoryChain(bytes, header.FirstIFD, looped);
  if (looped) {
    progress.Fail("damaged TIFF file: its directories form a loop");
    return std::nullopt;
  }
  // Insert before directory index, or after the last one.
  const size_t at = size_t(std::clamp<int64_t>(index, 0, int64_t(chain.size())));
  TAppendPoint point;
  point.Intel = header.Intel;
  point.Big = header.Big;
  point.PointerField = header.Big ? 8 : 4;
  if (at > 0) {
    // The next-directory field after the previous directory's entries.
    TTiffDirectory previous(bytes);
    previous.Load(chain[at - 1]);
    const uint64_t entries = previous.Entries().size();
    // A classic directory is a 2-byte count and 12-byte entries; BigTIFF has an 8-byte count and
    // 20-byte entries; the next-directory field follows the entries.
    point.PointerField = header.Big ? chain[at - 1] + 8 + 20 * entries : chain[at - 1] + 2 + 12 * entries;
  }
  point.Next = at < chain.size() ? chain[at] : 0;
  point.ImageCount = int(chain.size()) + 1;
  return point;
}

}  // namespace

bool NeedsBigTiff(uint32_t compression, uint64_t rowBytes, int height, uint64_t tagBytes) {
  const int rowsPerStrip = RowsPerStrip(compression, rowBytes, height);
  const uint64_t strips = uint64_t((height + rowsPerStrip - 1) / rowsPerStrip);
  // Rows of the last strip, bounded separately as it may be shorter: height 1000, 174 rows per
  // strip, 6 strips leave 1000 - 5 x 174 = 130.
  const uint64_t lastRows = uint64_t(height) - (strips - 1) * uint64_t(rowsPerStrip);
  // The header, the strips, their offsets and counts, and the directory's entries.
  const uint64_t bound = 16 + (strips - 1) * CodedSizeBound(compression, rowBytes, uint64_t(rowsPerStrip)) +
                         CodedSizeBound(compression, rowBytes, lastRows) + strips * 16 + 64 * 20 + tagBytes;
  return bound > 0xFFFFFFFFull;
}

void WriteTiff(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  TPlan plan;
  if (!MakeImagePlan(bitmap, params, plan, progress)) return;
  // The plan must exist first: the bound uses its compression, row size and source height.
  const bool big = params.TIFF_BigTIFF ||
                   NeedsBigTiff(plan.Compression, RowBytes(plan), plan.Source->Height(), TagBytesBound(params));
  // Little-endian unless big-endian is asked for explicitly.
  TTiffFileWriter file(out, params.TIFF_ByteOrder != TIOByteOrder::ioBigEndian, big);
  WriteImage(file, plan, params, progress);
  Finish(file, progress);
}

void WriteTiffTags(std::ostream& out, const TIOParamsVals& params, TProgressRec& progress) {
  TTiffFileWriter file(out, params.TIFF_ByteOrder != TIOByteOrder::ioBigEndian);
  AddDescriptiveTags(file, params);
  Finish(file, progress);
}

int AppendTiff(std::iostream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  // The structure starts at the current read position; its offsets are relative to it.
  const std::streampos base = stream.tellg();
  const std::optional<TAppendPoint> point = FindAppendPoint(stream, base, params.TIFF_ImageIndex(), progress);
  if (!point) return 0;
  TPlan plan;
  // The plan is made after the structure is checked, so a stream that is not TIFF fails before any
  // conversion.
  if (!MakeImagePlan(bitmap, params, plan, progress)) return 0;
  // The new strips and directory go after everything already in the stream; only the linking field
  // inside it is rewritten.
  stream.seekp(0, std::ios::end);
  TTiffFileWriter file(stream, point->Intel, point->Big, base, point->PointerField, point->Next);
  WriteImage(file, plan, params, progress);
  Finish(file, progress);
  return progress.IsAborting() ? 0 : point->ImageCount;
}

int AppendTiffJpegInterchange(std::iostream& stream, std::span<const uint8_t> jpeg, const TIOParamsVals& params,
                              TProgressRec& progress) {
  const std::streampos base = stream.tellg();
  const std::optional<TAppendPoint> point = FindAppendPoint(stream, base, params.TIFF_ImageIndex(), progress);
  if (!point) return 0;
  stream.seekp(0, std::ios::end);
  TTiffFileWriter file(stream, point->Intel, point->Big, base, point->PointerField, point->Next);
  // The JPEG stream starts at an even offset, as TIFF offsets to data are kept word-aligned.
  file.PadEven();
  const uint64_t at = file.Position();
  file.Write(jpeg.data(), jpeg.size());
  file.AddShort(tagCompression, compOJPEG);
  file.AddRational(tagXResolution, params.DpiX());
  file.AddRational(tagYResolution, params.DpiY());
  file.AddShort(tagResolutionUnit, 2);
  file.AddOffset(tagJPEGInterchangeFormat, at);
  file.AddLong(tagJPEGInterchangeFormatLength, uint32_t(jpeg.size()));
  Finish(file, progress);
  return progress.IsAborting() ? 0 : point->ImageCount;
}

}  // namespace murolux::tiff
