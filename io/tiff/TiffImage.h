#pragma once
// What one TIFF image directory says about its pixels, read with defaults,
// and the checks that decide whether this reader can decode it.

#include <cstdint>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "io/tiff/TiffDirectory.h"

namespace murolux::tiff {

enum TTag : uint16_t {
  tagNewSubfileType = 254,
  tagImageWidth = 256,
  tagImageLength = 257,
  tagBitsPerSample = 258,
  tagCompression = 259,
  tagPhotometric = 262,
  tagFillOrder = 266,
  tagDocumentName = 269,
  tagImageDescription = 270,
  tagMake = 271,
  tagModel = 272,
  tagStripOffsets = 273,
  tagOrientation = 274,
  tagSamplesPerPixel = 277,
  tagRowsPerStrip = 278,
  tagStripByteCounts = 279,
  tagXResolution = 282,
  tagYResolution = 283,
  tagPlanarConfiguration = 284,
  tagPageName = 285,
  tagXPosition = 286,
  tagYPosition = 287,
  tagT4Options = 292,
  tagT6Options = 293,
  tagResolutionUnit = 296,
  tagPageNumber = 297,
  tagSoftware = 305,
  tagDateTime = 306,
  tagArtist = 315,
  tagPredictor = 317,
  tagColorMap = 320,
  tagTileWidth = 322,
  tagTileLength = 323,
  tagTileOffsets = 324,
  tagTileByteCounts = 325,
  tagSubIFDs = 330,
  tagExtraSamples = 338,
  tagSampleFormat = 339,
  tagJPEGTables = 347,
  tagYCbCrSubSampling = 530,
  tagXMP = 700,
  tagImagingAnnot = 32932,
  tagIPTC = 33723,
  tagExifIFD = 34665,
  tagICCProfile = 34675,
  tagGpsIFD = 34853
};

enum TCompression : uint32_t {
  compNone = 1,
  compCCITTRLE = 2,
  compCCITTFax3 = 3,
  compCCITTFax4 = 4,
  compLZW = 5,
  compOJPEG = 6,
  compJPEG = 7,
  compAdobeDeflate = 8,
  compPackBits = 32773,
  compDeflate = 32946,
  compLZMA = 34925,
  compZstd = 50000,
  compWebP = 50001
};

enum TPhotometric : uint32_t {
  phWhiteIsZero = 0,
  phBlackIsZero = 1,
  phRGB = 2,
  phPalette = 3,
  phCMYK = 5,
  phYCbCr = 6,
  phCIELab = 8
};

struct TTiffImage {
  bool Intel = true;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t SamplesPerPixel = 1;
  int32_t BitsPerSample = 1;
  int32_t RowsPerStrip = 0;
  int32_t TileWidth = 0;
  int32_t TileLength = 0;
  bool Tiled = false;
  uint32_t Photometric = phRGB;
  uint32_t PlanarConfiguration = 1;
  uint32_t Orientation = 1;
  uint32_t Compression = compNone;
  uint32_t Predictor = 1;
  uint32_t FillOrder = 1;
  uint32_t T4Options = 0;
  uint32_t T6Options = 0;
  uint32_t SampleFormat = 1;
  std::vector<uint64_t> Offsets;  // of strips or tiles
  std::vector<uint64_t> ByteCounts;
  std::vector<uint64_t> ExtraSamples;
  std::vector<TRGB> ColorMap;
  int32_t YCbCrSubH = 2;
  int32_t YCbCrSubV = 2;
  std::string Software;
  std::vector<uint8_t> JpegTables;  // the shared tables of JPEG-compressed blocks

  // Samples that carry colour (the rest are extra samples).
  int ColourSamples() const;
  // The sample index of the alpha channel, -1 for none; associated is set for
  // premultiplied alpha.
  int AlphaSample(bool& associated) const;
  // Blocks (strips or tiles) per plane, and their size.
  int64_t BlocksAcross() const;
  int64_t BlocksDown() const;
  int32_t BlockWidth() const { return Tiled ? TileWidth : Width; }
  int32_t BlockRows() const { return Tiled ? TileLength : RowsPerStrip; }
  int Planes() const { return PlanarConfiguration == 2 ? SamplesPerPixel : 1; }
  // YCbCr data not compressed as JPEG: stored in units of YCbCrSubH x
  // YCbCrSubV luma samples followed by one blue and one red chroma sample.
  bool YCbCrUnits() const { return Photometric == phYCbCr && Compression != compJPEG; }
  // Bytes of one stored row of a block, per plane (for YCbCr units: one row of units).
  int64_t BlockRowBytes() const;
  // Stored rows for rows image rows.
  int32_t StoredRows(int32_t rows) const { return YCbCrUnits() ? (rows + YCbCrSubV - 1) / YCbCrSubV : rows; }
};

// Reads the fields above; the failure reason in error when the image cannot
// be decoded by this reader (checked before anything is allocated).
bool ReadTiffImage(const TTiffDirectory& dir, TTiffImage& img, std::string& error);

}  // namespace murolux::tiff
