/*
 * Reads and builds the EXIF block of a JPEG. ReadExifBlock skips the six-byte prefix, parses the
 * TIFF header and directory chain, fills the EXIF params from the first directory, and decodes a
 * thumbnail JPEG from the second, turning it upright. BuildExifBlock runs the other way: it writes
 * the TIFF tags into a stream, stores the thumbnail back as JPEG turned by the inverse of the
 * orientation, and puts the prefix in front. Both share one pattern: a local abort flag in a
 * silent progress record turns any failure into a missing thumbnail or an empty block.
 */
#include "io/exif/ExifBlock.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/exif/ExifOrientation.h"
#include "io/jpeg/JpegReader.h"
#include "io/jpeg/JpegWriter.h"
#include "io/tiff/TiffDirectory.h"
#include "io/tiff/TiffImage.h"
#include "io/tiff/TiffMetadata.h"
#include "io/tiff/TiffWriter.h"

namespace murolux {

namespace {

using namespace tiff;

constexpr size_t kTiffStart = 6;  // after "Exif", 0, 0
constexpr uint16_t kTagThumbnailOffset = 513;
constexpr uint16_t kTagThumbnailLength = 514;
constexpr int kMaxThumbnailSide = 400;

// The JPEG thumbnail of the second directory, decoded without its own
// metadata; empty when there is none that decodes.
std::unique_ptr<TIEBitmap> ReadThumbnail(const TTiffDirectory& ifd1) {
  const int64_t offset = ifd1.Integer(kTagThumbnailOffset, 0);
  const int64_t length = ifd1.Integer(kTagThumbnailLength, 0);
  const TTiffBytes& bytes = ifd1.Bytes();
  // Offset and length count from the TIFF start and must lie inside the block; zero or negative
  // values mean no thumbnail.
  if (length <= 0 || offset <= 0 || !bytes.Holds(uint64_t(offset), uint64_t(length))) return nullptr;
  auto image = std::make_unique<TIEBitmap>();
  TIOParamsVals scratch;
  bool aborting = false;
  TProgressRec quiet;
  quiet.Aborting = &aborting;
  TJpegReadOptions options;
  options.ReadMetadata = false;
  // Thumbnails are small: a larger image there is refused before decoding.
  options.ParamsOnly = true;
  // This pass reads only the size, so an oversized thumbnail is rejected before its pixels are
  // decoded.
  ReadJpeg(bytes.Data() + offset, size_t(length), *image, scratch, quiet, options);
  if (aborting || scratch.Width > kMaxThumbnailSide || scratch.Height > kMaxThumbnailSide) return nullptr;
  options.ParamsOnly = false;
  ReadJpeg(bytes.Data() + offset, size_t(length), *image, scratch, quiet, options);
  if (aborting || image->IsEmpty()) return nullptr;
  return image;
}

void ReadResolution(const TTiffDirectory& ifd0, TIOParamsVals& params) {
  // A missing unit counts as 2 (inches); only 2 and 3 are accepted.
  const int64_t unit = ifd0.Integer(tagResolutionUnit, 2);
  const double x = ifd0.Number(tagXResolution, 0), y = ifd0.Number(tagYResolution, 0);
  if (!(x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y)) || (unit != 2 && unit != 3)) return;
  // Kept in dots per inch, as the writer states them.
  const double f = unit == 3 ? 2.54 : 1;
  params.SetEXIF_XResolution(x * f);
  params.SetEXIF_YResolution(y * f);
  params.EXIF_ResolutionUnit = int32_t(unit);
  params.MarkFilled("EXIF_XResolution");
  params.MarkFilled("EXIF_YResolution");
  params.MarkFilled("EXIF_ResolutionUnit");
}

}  // namespace

bool IsExifBlock(const uint8_t* data, size_t size) { return size >= 5 && std::memcmp(data, "Exif\0", 5) == 0; }

bool ReadExifBlock(std::span<const uint8_t> block, TIOParamsVals& params) {
  // The TIFF structure starts after the six prefix bytes, so a shorter block cannot hold it.
  if (!IsExifBlock(block.data(), block.size()) || block.size() < kTiffStart) return false;
  const uint8_t* data = block.data() + kTiffStart;
  const size_t size = block.size() - kTiffStart;
  TTiffHeader header;
  if (!ReadTiffHeader(data, size, header)) return false;
  const TTiffBytes bytes(data, size, header.Intel, header.Big);
  bool looped = false;
  const std::vector<uint64_t> chain = WalkDirectoryChain(bytes, header.FirstIFD, looped);
  TTiffDirectory ifd0(bytes);
  if (chain.empty() || !ifd0.Load(chain[0])) return false;

  params.EXIF_HasEXIFData = true;
  params.MarkFilled("EXIF_HasEXIFData");
  if (ifd0.Has(tagImageDescription)) {
    params.EXIF_ImageDescription = ifd0.Text(tagImageDescription);
    params.MarkFilled("EXIF_ImageDescription");
  }
  const int64_t orientation = ifd0.Integer(tagOrientation, 1);
  // Values outside 1..8 are stored as 1.
  params.SetEXIF_Orientation(orientation >= 1 && orientation <= 8 ? int32_t(orientation) : 1);
  ReadResolution(ifd0, params);
  ReadExifImageTags(ifd0, params);
  TTiffDirectory ifd1(bytes);
  if (chain.size() > 1 && ifd1.Load(chain[1])) {
    if (std::unique_ptr<TIEBitmap> thumbnail = ReadThumbnail(ifd1)) {
      // Thumbnails are shown upright.
      ApplyExifOrientation(*thumbnail, params.EXIF_Orientation());
      params.EXIF_Bitmap.reset(std::move(thumbnail));
    }
  }
  return true;
}

std::vector<uint8_t> BuildExifBlock(const TIOParamsVals& params, bool withThumbnail) {
  // Opened for reading and writing because the thumbnail step reads back the structure it appends
  // to.
  std::stringstream tiff(std::ios::in | std::ios::out | std::ios::binary);
  bool aborting = false;
  TProgressRec quiet;
  quiet.Aborting = &aborting;
  WriteTiffTags(tiff, params, quiet);
  const TIEBitmap* upright = params.EXIF_Bitmap.get();
  if (!aborting && withThumbnail && upright != nullptr && !upright->IsEmpty()) {
    // The thumbnail is held upright; it is stored as the orientation tag
    // says, so that a reader turning it upright gets it right.
    TIEBitmap thumbnail;
    thumbnail.Assign(*upright);
    const int orientation = params.EXIF_Orientation();
    // Storing needs the inverse of the upright turn: a quarter turn one way (6) is undone by one
    // the other way (8) and vice versa, while 2, 3, 4, 5 and 7 are mirrors or half turns, each its
    // own inverse.
    ApplyExifOrientation(thumbnail, orientation == 6 ? 8 : orientation == 8 ? 6 : orientation);
    TIOParamsVals thumbnailParams;
    std::ostringstream jpeg(std::ios::binary);
    WriteJpeg(jpeg, thumbnail, thumbnailParams, quiet);
    const std::string coded = jpeg.str();
    thumbnailParams.SetTIFF_ImageIndex(1);
    // The read position goes back to the start of the structure written so far before the
    // thumbnail is appended.
    tiff.seekg(0);
    if (!aborting)
      AppendTiffJpegInterchange(tiff, {reinterpret_cast<const uint8_t*>(coded.data()), coded.size()},
                                thumbnailParams, quiet);
  }
  // Any failure flagged through the silent progress record gives an empty block.
  if (aborting) return {};
  const std::string structure = tiff.str();
  std::vector<uint8_t> block{'E', 'x', 'i', 'f', 0, 0};
  block.insert(block.end(), structure.begin(), structure.end());
  return block;
}

}  // namespace murolux
