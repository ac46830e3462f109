/*
 * Encodes a bitmap as JPEG through the JPEG library and writes the parameters' marker list into
 * the file. PrepareJpegSave brings that list up to date for a later WriteJpeg by rebuilding the
 * APP13 (IPTC and Photoshop resolution), the EXIF and XMP APP1 entries and the ICC APP2 chunks
 * from the parameter fields. WriteJpeg converts the bitmap to 24-bit RGB when needed and checks
 * every marker length. It then sets up compression, writes the writable markers after
 * jpeg_start_compress and feeds the rows, converting them to CMYK for the CMYK and YCCK colour
 * spaces. Each library call is wrapped in JpegGuard, so its errors become messages on the progress
 * record.
 */
#include "io/jpeg/JpegWriter.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "image/ColorSpace.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/exif/ExifBlock.h"
#include "io/jpeg/IptcStandardBuffer.h"
#include "io/jpeg/JpegLibrary.h"
#include "io/jpeg/JpegMarkers.h"

namespace murolux {

namespace {

const char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";  // 28 characters and a zero
constexpr uint8_t kApp1 = JPEG_APP0 + 1;
constexpr uint8_t kApp2 = JPEG_APP0 + 2;
constexpr uint8_t kApp13 = JPEG_APP0 + 13;
constexpr uint8_t kApp14 = JPEG_APP0 + 14;

// created guards jpeg_destroy_compress in the same way as in the reader, so each early return from
// WriteJpeg releases the library's state.
struct TJpegEncoder {
  jpeg_compress_struct cinfo{};
  TJpegErrorManager err;
  TJpegStreamDestination dest;
  bool created = false;
  ~TJpegEncoder() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

// The 29 bytes compared include the namespace's terminating zero, so a longer namespace that
// shares the prefix does not match.
bool IsXmp(const std::vector<uint8_t>& data) {
  return data.size() >= 29 && std::memcmp(data.data(), kXmpNamespace, 29) == 0;
}

// Returns the index of the first APP1 whose payload the predicate accepts, or -1. The callers
// replace or delete only that first match.
int FirstApp1(const TIEMarkerList& list, bool (*holds)(const std::vector<uint8_t>&)) {
  for (int i = 0; i < list.Count(); ++i)
    if (list.MarkerType(i) == kApp1 && holds(list.MarkerData(i))) return i;
  return -1;
}

bool IsExif(const std::vector<uint8_t>& data) { return IsExifBlock(data.data(), data.size()); }

constexpr char kIccTag[] = "ICC_PROFILE";  // with its zero byte: 12 bytes

bool HasIccChunks(const TIEMarkerList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    const std::vector<uint8_t>& d = list.MarkerData(i);
    if (list.MarkerType(i) == kApp2 && d.size() >= 12 && std::memcmp(d.data(), kIccTag, 12) == 0) return true;
  }
  return false;
}

// The profile in chunks of tag, sequence number (from 1), count and bytes.
void AddIccChunks(TIEMarkerList& list, const std::vector<uint8_t>& profile) {
  // Each chunk carries 14 bytes of header: the 12-byte tag, the sequence number and the count. A
  // profile of 3 * kRoom + 1 bytes gives a count of 4, with one byte in the last chunk. A count
  // above 255 cannot fit in one byte, so the profile is not written at all, and an empty profile
  // gives a count of 0 and no chunks.
  constexpr size_t kRoom = kMaxMarkerPayload - 14;
  const size_t count = (profile.size() + kRoom - 1) / kRoom;
  if (count > 255) return;  // more than the markers can number
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> chunk(kIccTag, kIccTag + 12);
    chunk.push_back(uint8_t(i + 1));
    chunk.push_back(uint8_t(count));
    const size_t from = i * kRoom, to = std::min(profile.size(), from + kRoom);
    chunk.insert(chunk.end(), profile.begin() + std::ptrdiff_t(from), profile.begin() + std::ptrdiff_t(to));
    list.AddMarker(kApp2, chunk.data(), chunk.size());
  }
}

// A negative index appends the marker at the end of the list.
void ReplaceOrAdd(TIEMarkerList& list, int index, uint8_t code, const std::vector<uint8_t>& data) {
  if (index >= 0) list.SetMarker(index, code, data.data(), data.size());
  else list.AddMarker(code, data.data(), data.size());
}

// Only comment and application markers go into the file, and the library
// writes the Adobe marker itself.
bool Writable(uint8_t code) {
  return (code >= JPEG_APP0 && code <= JPEG_APP0 + 15 && code != kApp14) || code == JPEG_COM;
}

void SetColorSpace(j_compress_ptr cinfo, TIOJPEGColorspace space, TIOJPEGCromaSubsampling sampling) {
  switch (space) {
    case TIOJPEGColorspace::ioJPEG_GRAYLEV:
      jpeg_set_colorspace(cinfo, JCS_GRAYSCALE);
      break;
    case TIOJPEGColorspace::ioJPEG_YCbCr: {
      jpeg_set_colorspace(cinfo, JCS_YCbCr);
      // Luma is sampled 2 x 2 by default, 2 x 1 for MEDIUM and 1 x 1 for NONE. The two chroma
      // components stay at 1 x 1, so the default halves chroma in both directions.
      int h = 2, v = 2;
      if (sampling == TIOJPEGCromaSubsampling::ioJPEG_MEDIUM) v = 1;
      if (sampling == TIOJPEGCromaSubsampling::ioJPEG_NONE) h = v = 1;
      cinfo->comp_info[0].h_samp_factor = h;
      cinfo->comp_info[0].v_samp_factor = v;
      for (int c = 1; c < 3; ++c) cinfo->comp_info[c].h_samp_factor = cinfo->comp_info[c].v_samp_factor = 1;
      break;
    }
    case TIOJPEGColorspace::ioJPEG_CMYK:
      jpeg_set_colorspace(cinfo, JCS_CMYK);
      cinfo->write_Adobe_marker = TRUE;
      break;
    case TIOJPEGColorspace::ioJPEG_YCbCrK:
      jpeg_set_colorspace(cinfo, JCS_YCCK);
      break;
    default:
      jpeg_set_colorspace(cinfo, JCS_RGB);
      break;
  }
}

// A dpi of 0 takes the fallback, and the result is clamped to 1..65535 to fit the 16-bit JFIF
// density: 100000 becomes 65535 and -5 becomes 1.
uint16_t Density(int dpi, int fallback) { return uint16_t(std::clamp(dpi == 0 ? fallback : dpi, 1, 65535)); }

}  // namespace

void PrepareJpegSave(TIOParamsVals& params) {
  TIEMarkerList& list = params.JPEG_MarkerList;
  // An existing APP13 has its Photoshop resolution updated in a copy, which is written back only
  // when SetPhotoshopResolution returns true.
  if (int i = list.IndexOf(kApp13); i >= 0) {
    std::vector<uint8_t> data = list.MarkerData(i);
    if (SetPhotoshopResolution(data, params.DpiX(), params.DpiY()))
      list.SetMarker(i, kApp13, data.data(), data.size());
  }
  // The IPTC block is rebuilt when the user changed it, or when there is IPTC data but the list
  // holds no markers at all. An empty result deletes the APP13 rather than writing an empty one.
  if (params.IPTC_Info.UserChanged() || (params.IPTC_Info.Count() > 0 && list.Count() == 0)) {
    std::vector<uint8_t> block = SaveIptcToStandardBuffer(params.IPTC_Info, true);
    const int i = list.IndexOf(kApp13);
    if (!block.empty()) ReplaceOrAdd(list, i, kApp13, block);
    else if (i >= 0) list.DeleteMarker(i);
  }
  // The EXIF block is written anew from the EXIF fields; when the thumbnail
  // would not fit in one segment, it is left out.
  if (params.EXIF_HasEXIFData) {
    std::vector<uint8_t> block = BuildExifBlock(params, true);
    if (block.size() > kMaxMarkerPayload) block = BuildExifBlock(params, false);
    // The old EXIF APP1 is deleted and the rebuilt one is appended, so EXIF moves to the end of
    // the list until WriteJpeg sorts it.
    if (int i = FirstApp1(list, IsExif); i >= 0) list.DeleteMarker(i);
    if (!block.empty()) list.AddMarker(kApp1, block.data(), block.size());
  }
  // A kept colour profile from another format goes out as APP2 chunks.
  if (!params.InputICCProfile.empty() && !HasIccChunks(list)) AddIccChunks(list, params.InputICCProfile);
  // The first XMP APP1 is dropped even when XMP_Info is empty, so an empty XMP_Info leaves no XMP
  // in the file. A non-empty packet follows the namespace and its zero byte.
  if (int i = FirstApp1(list, IsXmp); i >= 0) list.DeleteMarker(i);
  if (!params.XMP_Info.empty()) {
    std::vector<uint8_t> block(kXmpNamespace, kXmpNamespace + 29);
    block.insert(block.end(), params.XMP_Info.begin(), params.XMP_Info.end());
    list.AddMarker(kApp1, block.data(), block.size());
  }
}

void WriteJpeg(std::ostream& stream, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  std::optional<TIEBitmap> converted;
  TIEBitmap* source = &bitmap;
  // Any other format is converted into a local copy, leaving the caller's bitmap unchanged. An
  // empty bitmap skips the conversion and fails below.
  if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB && !bitmap.IsEmpty()) {
    converted.emplace();
    if (!converted->Allocate(bitmap.Width(), bitmap.Height(), TIEPixelFormat::ie24RGB) ||
        !converted->CopyAndConvertFormat(bitmap)) {
      progress.Fail("cannot convert the image for JPEG");
      return;
    }
    source = &*converted;
  }
  if (source->IsEmpty()) {
    progress.Fail("empty image");
    return;
  }
  TIEMarkerList& markers = params.JPEG_MarkerList;
  // Markers are sorted and their lengths checked before the encoder is created or attached to the
  // stream, so an oversized marker fails early.
  markers.Sort();
  for (int i = 0; i < markers.Count(); ++i) {
    if (Writable(markers.MarkerType(i)) && markers.MarkerLength(i) > kMaxMarkerPayload) {
      progress.Fail("JPEG marker longer than one segment can hold");
      return;
    }
  }

  TJpegEncoder enc;
  j_compress_ptr cinfo = &enc.cinfo;
  cinfo->err = JpegInitErrorManager(enc.err);
  if (!JpegGuard(enc.err, [&] { jpeg_create_compress(cinfo); })) {
    progress.Fail(std::string("cannot start the JPEG encoder: ") + enc.err.message);
    return;
  }
  enc.created = true;
  JpegAttachStreamDestination(cinfo, enc.dest, stream);

  const bool cmyk = params.JPEG_ColorSpace == TIOJPEGColorspace::ioJPEG_CMYK ||
                    params.JPEG_ColorSpace == TIOJPEGColorspace::ioJPEG_YCbCrK;
  cinfo->image_width = JDIMENSION(source->Width());
  cinfo->image_height = JDIMENSION(source->Height());
  // in_color_space and input_components are set before jpeg_set_defaults, which reads them. CMYK
  // and YCCK both take CMYK input, and the library converts it to YCCK when that colour space is
  // chosen.
  cinfo->input_components = cmyk ? 4 : 3;
  cinfo->in_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  const bool started = JpegGuard(enc.err, [&] {
    jpeg_set_defaults(cinfo);
    SetColorSpace(cinfo, params.JPEG_ColorSpace, params.JPEG_CromaSubsampling);
    cinfo->density_unit = 1;
    cinfo->X_density = Density(params.DpiX(), IEDefaultDpi().X);
    cinfo->Y_density = Density(params.DpiY(), IEDefaultDpi().Y);
    cinfo->dct_method = JpegDctMethod(params.JPEG_DCTMethod);
    cinfo->optimize_coding = params.JPEG_OptimalHuffman ? TRUE : FALSE;
    cinfo->smoothing_factor = std::clamp(params.JPEG_Smooth, 0, 100);
    // Quality is clamped to 1..100 and smoothing to 0..100. force_baseline TRUE keeps the
    // quantisation values within 8 bits.
    jpeg_set_quality(cinfo, std::clamp(params.JPEG_Quality, 1, 100), TRUE);
    if (params.JPEG_Progressive) jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
  });
  if (!started) {
    progress.Fail(std::string("cannot write JPEG: ") + enc.err.message);
    return;
  }
  // Markers go out after jpeg_start_compress and before the first scan line, the window in which
  // the library accepts jpeg_write_marker. Codes that are not writable are skipped.
  for (int i = 0; i < markers.Count(); ++i) {
    if (!Writable(markers.MarkerType(i))) continue;
    const std::vector<uint8_t>& data = markers.MarkerData(i);
    const int code = markers.MarkerType(i);
    if (!JpegGuard(enc.err, [&] { jpeg_write_marker(cinfo, code, data.data(), unsigned(data.size())); })) {
      progress.Fail(std::string("cannot write JPEG marker: ") + enc.err.message);
      return;
    }
  }

  // One reused row of four bytes per pixel holds the CMYK conversion of each RGB row.
  std::vector<uint8_t> cmykRow(cmyk ? size_t(source->Width()) * 4 : 0);
  progress.Start(source->Height());
  for (int y = 0; y < source->Height(); ++y) {
    JSAMPROW row = source->Scanline(y);
    if (cmyk) {
      const TRGB* src = reinterpret_cast<const TRGB*>(row);
      TCMYK* dst = reinterpret_cast<TCMYK*>(cmykRow.data());
      for (int x = 0; x < source->Width(); ++x) dst[x] = IERGB2CMYK(src[x]);
      row = cmykRow.data();
    }
    if (!JpegGuard(enc.err, [&] { jpeg_write_scanlines(cinfo, &row, 1); })) {
      progress.Fail(std::string("cannot write JPEG: ") + enc.err.message);
      return;
    }
    // A refusing stream calls Fail, which raises the abort flag checked below, so the loop ends at
    // this row.
    if (enc.dest.Failed) progress.Fail("cannot write JPEG: the output refused the data");
    ++progress.val;
    progress.Progress(progress.val);
    // An abort returns without jpeg_finish_compress, so the output stays incomplete.
    if (progress.IsAborting()) return;
  }
  // The stream can still refuse the final bytes flushed by jpeg_finish_compress, so Failed is
  // checked once more.
  if (!JpegGuard(enc.err, [&] { jpeg_finish_compress(cinfo); }))
    progress.Fail(std::string("cannot write JPEG: ") + enc.err.message);
  else if (enc.dest.Failed) progress.Fail("cannot write JPEG: the output refused the data");
}

}  // namespace murolux
