/*
 * Reads and writes TIFF images for the codec layer: IETryTIFF checks the byte-order mark and
 * version, and IEReadTIFF parses the header, walks the directory chain, picks a directory by
 * TIFF_ImageIndex (and optionally a SubIFD by TIFF_SubIndex), then reads the image description
 * from it. FillImageParams and ReadTiffMetadata report format fields and metadata even when the
 * image cannot be decoded; only after that does DecodeTiffImage allocate the bitmap and alpha
 * channel and decode the pixels. Writing is handed straight to WriteTiff.
 */
#include "io/tiff/TiffCodec.h"

#include <string>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/exif/ExifOrientation.h"
#include "io/tiff/TiffDirectory.h"
#include "io/tiff/TiffImage.h"
#include "io/tiff/TiffMetadata.h"
#include "io/tiff/TiffPixels.h"
#include "io/tiff/TiffWriter.h"

namespace murolux {

namespace {

using namespace tiff;

// Maps a Compression tag value to the enum reported in params; any tag not listed here gives
// ioTIFF_UNKNOWN.
TIOTIFFCompression CompressionOf(uint32_t tag, uint32_t t4Options) {
  using enum TIOTIFFCompression;
  switch (tag) {
    case compNone:
      return ioTIFF_UNCOMPRESSED;
    case compCCITTRLE:
      return ioTIFF_CCITT1D;
    case compCCITTFax3:
      // Bit 0 of T4Options marks two-dimensional coding, so a Fax3 image with T4Options 1 reports
      // G3FAX2D and with 0 reports G3FAX1D.
      return (t4Options & 1) != 0 ? ioTIFF_G3FAX2D : ioTIFF_G3FAX1D;
    case compCCITTFax4:
      return ioTIFF_G4FAX;
    case compLZW:
      return ioTIFF_LZW;
    case compOJPEG:
      return ioTIFF_OLDJPEG;
    case compJPEG:
      return ioTIFF_JPEG;
    case compAdobeDeflate:
      return ioTIFF_DEFLATE;
    case compPackBits:
      return ioTIFF_PACKBITS;
    case compDeflate:
      return ioTIFF_ZIP;
    case compLZMA:
      return ioTIFF_LZMA;
    case compZstd:
      return ioTIFF_ZSTD;
    case compWebP:
      return ioTIFF_WEBP;
    default:
      return ioTIFF_UNKNOWN;
  }
}

// The format fields every TIFF load reports.
void FillImageParams(const TTiffDirectory& dir, const TTiffImage& img, int imageCount, TIOParamsVals& params) {
  params.Width = params.OriginalWidth = img.Width;
  params.Height = params.OriginalHeight = img.Height;
  params.BitsPerSample = img.BitsPerSample;
  params.SamplesPerPixel = img.SamplesPerPixel;
  params.SetImageCount(imageCount);
  params.TIFF_ByteOrder = img.Intel ? TIOByteOrder::ioLittleEndian : TIOByteOrder::ioBigEndian;
  params.TIFF_BigTIFF = dir.Bytes().Big();
  params.SetTIFF_Orientation(int32_t(img.Orientation));
  params.TIFF_Compression = CompressionOf(img.Compression, img.T4Options);
  // A missing Photometric tag counts as RGB; values 0 to 6 map by number onto the enum, CIELab is
  // mapped by name, and any other value leaves the field as it was.
  const uint32_t photometric = uint32_t(dir.Integer(tagPhotometric, phRGB));
  if (photometric <= 6) params.TIFF_PhotometInterpret = TIOTIFFPhotometInterpret(photometric);
  else if (photometric == phCIELab) params.TIFF_PhotometInterpret = TIOTIFFPhotometInterpret::ioTIFF_CIELAB;
  params.TIFF_PlanarConf = int32_t(img.PlanarConfiguration);
  params.TIFF_FillOrder = int32_t(img.FillOrder);
  params.ColorMap = img.ColorMap;
  // Only these names are marked filled; Width, Height, BitsPerSample and the other fields set
  // above are not in the list.
  for (const char* name :
       {"TIFF_ImageIndex", "TIFF_ImageCount", "TIFF_ByteOrder", "TIFF_BigTIFF", "TIFF_Orientation",
        "TIFF_Compression", "TIFF_PhotometInterpret", "TIFF_PlanarConf", "TIFF_FillOrder"})
    params.MarkFilled(name);
}

// Allocates the target and decodes the pixels (one tile when tile >= 0).
void DecodeTiffImage(const uint8_t* data, size_t size, const TTiffImage& img, int32_t tile, TIEBitmap& bitmap,
                     TIOParamsVals& params, TProgressRec& progress) {
  // A tile load sizes the target by TileWidth x TileLength, so any tile of a tiled image with
  // 256x256 tiles allocates 256x256, wherever it sits.
  const int32_t width = tile >= 0 ? img.TileWidth : img.Width;
  const int32_t height = tile >= 0 ? img.TileLength : img.Height;
  const TIEPixelFormat format = TiffTargetFormat(img, params.IsNativePixelFormat);
  if (!bitmap.Allocate(width, height, format)) {
    progress.Fail("out of memory");
    return;
  }
  // The target starts without alpha; an alpha channel is fetched below only when the image names
  // an alpha extra sample.
  bitmap.RemoveAlphaChannel();
  // The palette is copied only for an 8-bit paletted target, and never more than 256 entries of
  // the colour map.
  if (format == TIEPixelFormat::ie8p) {
    bitmap.SetPaletteEntries(img.ColorMap.data(), int(std::min<size_t>(img.ColorMap.size(), 256)));
  }
  TIEBitmap* alpha = nullptr;
  bool associated = false;
  if (img.AlphaSample(associated) >= 0) {
    alpha = bitmap.AlphaChannel();
    // A missing alpha bitmap, or one whose size differs from the target's, is reported as an
    // allocation failure and nothing is decoded.
    if (alpha == nullptr || alpha->Width() != width || alpha->Height() != height) {
      progress.Fail("out of memory");
      return;
    }
  }
  DecodeTiffPixels(img, data, size, bitmap, alpha, progress, tile);
  // An aborted or failed decode stops here, before the alpha sync and the orientation step.
  if (progress.IsAborting()) return;
  if (alpha != nullptr) alpha->SyncFull();
  if (params.TIFF_EnableAdjustOrientation) ApplyExifOrientation(bitmap, int(img.Orientation));
}

}  // namespace

void IEWriteTIFF(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  WriteTiff(out, bitmap, params, progress);
}

// Needs only four bytes: version 42 (classic) or 43 (BigTIFF), read in the byte order the mark
// names.
bool IETryTIFF(const uint8_t* data, size_t size) {
  if (size < 4) return false;
  const bool intel = data[0] == 'I' && data[1] == 'I' && data[3] == 0 && (data[2] == 42 || data[2] == 43);
  const bool motorola = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
  return intel || motorola;
}

void IEReadTIFF(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress) {
  TTiffHeader header;
  if (!ReadTiffHeader(data, size, header)) {
    progress.Fail("not a TIFF file");
    return;
  }
  const TTiffBytes bytes(data, size, header.Intel, header.Big);
  // A chain that loops back holds the directories before the loop, as libtiff reads it.
  bool looped = false;
  const std::vector<uint64_t> chain = WalkDirectoryChain(bytes, header.FirstIFD, looped);
  // ImageCount is set before the index is checked, so a failed load still reports how many
  // directories the chain holds.
  params.SetImageCount(int32_t(chain.size()));
  const int32_t index = params.TIFF_ImageIndex();
  // Example: with a chain of 3, index 3 fails with a message ending "(it holds 3)"; an empty chain
  // gets its own message.
  if (index < 0 || size_t(index) >= chain.size()) {
    progress.Fail(chain.empty() ? "TIFF file without an image"
                                : "no image " + std::to_string(index) + " in this TIFF file (it holds " +
                                      std::to_string(chain.size()) + ")");
    return;
  }
  TTiffDirectory dir(bytes);
  dir.Load(chain[size_t(index)]);
  // With TIFF_SubIndex >= 0 the directory is replaced by the SubIFDs entry at that position; if
  // the tag is missing, the index is past its count, or that directory does not fit, the main
  // directory stays in use.
  if (params.TIFF_SubIndex >= 0) {
    const TTiffEntry* sub = dir.Find(tagSubIFDs);
    if (sub != nullptr) {
      bool ok = false;
      const int64_t offset = dir.ValueAt(*sub, uint32_t(params.TIFF_SubIndex), ok);
      TTiffDirectory subDir(bytes);
      if (ok && subDir.Load(uint64_t(offset))) dir = subDir;
    }
  }

  TTiffImage img;
  std::string error;
  bool decodable = ReadTiffImage(dir, img, error);
  // One tile instead of the image: the size reported is the tile's.
  const int32_t tile = params.TIFF_GetTile;
  // The tile number must be below BlocksAcross x BlocksDown: a 4 x 3 grid accepts tiles 0 to 11.
  if (decodable && tile >= 0 && (!img.Tiled || int64_t(tile) >= img.BlocksAcross() * img.BlocksDown())) {
    decodable = false;
    error = img.Tiled ? "no tile " + std::to_string(tile) + " in this TIFF image" : "not a tiled TIFF image";
  }
  // Params and metadata are filled before the decodability check, so even a failing load reports
  // them; for a tile, the size is then overwritten with the tile's.
  FillImageParams(dir, img, int(chain.size()), params);
  if (tile >= 0) {
    params.Width = params.OriginalWidth = img.TileWidth;
    params.Height = params.OriginalHeight = img.TileLength;
  }
  ReadTiffMetadata(dir, params);
  if (!decodable) {
    progress.Fail(error);
    return;
  }
  DecodeTiffImage(data, size, img, tile, bitmap, params, progress);
}

}  // namespace murolux
