/*
 * Decodes a JPEG held in memory into a TIEBitmap through the JPEG library and fills the read
 * parameters from its header and markers. ReadJpeg finds where the stream starts, reads the colour
 * profile, and then reads the header with every COM and APPn marker saved. ReadHeaderParams
 * chooses the output format and scale, and DecodeRows pulls the scan lines. The saved markers are
 * then copied into the parameters, where ReadMetadata parses IPTC, EXIF and XMP. Each library call
 * runs inside JpegGuard, so a library error becomes a false result with a message in the error
 * manager. The EXIF thumbnail path re-enters ReadJpeg in header-only mode.
 */
#include "io/jpeg/JpegReader.h"

#include <cstring>
#include <string>
#include <vector>

#include "image/ColorSpace.h"
#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/exif/ExifBlock.h"
#include "io/exif/ExifOrientation.h"
#include "io/jpeg/IptcStandardBuffer.h"
#include "io/jpeg/JpegLibrary.h"
#include "io/jpeg/JpegMarkers.h"

namespace murolux {

namespace {

// The start of the XMP namespace header of a JPEG APP1 segment.
const char kXmpHeader[] = "http://ns.adobe.com/xap/";

// Owns the decompress object for one read.
struct TJpegDecoder {
  jpeg_decompress_struct cinfo{};
  TJpegErrorManager err;
  TJpegMemorySource src;
  // created is set only after jpeg_create_decompress succeeds, so the destructor never destroys an
  // object the library did not set up. Because the destructor frees the decoder, each early return
  // from ReadJpeg releases it.
  bool created = false;
  ~TJpegDecoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Copies the markers the library saved during the header read into JPEG_MarkerList in file order.
// Only the first APP0 is dropped; any later APP0 segments are kept.
void RebuildMarkerList(const jpeg_decompress_struct& cinfo, TIOParamsVals& params) {
  params.JPEG_MarkerList.Clear();
  bool skippedJfif = false;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 && !skippedJfif) {  // the library writes its own header
      skippedJfif = true;
      continue;
    }
    params.JPEG_MarkerList.AddMarker(m->marker, m->data, m->data_length);
  }
}

// Resolution from the JFIF header. A unit of 0 states only the aspect ratio,
// so the resolution stays unknown (0) and the default applies later.
void ReadJfifResolution(const jpeg_decompress_struct& cinfo, TIOParamsVals& params) {
  // Unit 1 is dots per inch. Unit 2 is dots per centimetre, converted to inches and truncated: 118
  // per cm gives 299.72, stored as 299.
  switch (cinfo.density_unit) {
    case 1:
      params.SetDpiX(cinfo.X_density);
      params.SetDpiY(cinfo.Y_density);
      break;
    case 2:
      params.SetDpiX(TruncClamp(cinfo.X_density * 2.54, 0, INT32_MAX));
      params.SetDpiY(TruncClamp(cinfo.Y_density * 2.54, 0, INT32_MAX));
      break;
    default:
      params.SetDpiX(0);
      params.SetDpiY(0);
      break;
  }
}

// pixelsRead is true only when decompression started, so orientation is applied only to decoded
// pixels. IPTC comes from the first APP13 whose buffer loads, and EXIF from the first APP1 that
// ReadExifBlock accepts.
void ReadMetadata(TIEBitmap& bitmap, TIOParamsVals& params, bool pixelsRead) {
  const TIEMarkerList& list = params.JPEG_MarkerList;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.MarkerType(i) != JPEG_APP0 + 13) continue;
    const std::vector<uint8_t>& data = list.MarkerData(i);
    if (LoadIptcFromStandardBuffer(params.IPTC_Info, data.data(), data.size())) break;
  }
  bool exif = false;
  for (int i = 0; i < list.Count() && !exif; ++i) {
    const std::vector<uint8_t>& data = list.MarkerData(i);
    exif = list.MarkerType(i) == JPEG_APP0 + 1 && ReadExifBlock(data, params);
  }
  // After the bitmap is turned, the orientation is set to 1 so that it describes the pixels as
  // they now stand. Width and Height are then taken from the turned bitmap.
  if (exif && pixelsRead && params.JPEG_EnableAdjustOrientation && params.EXIF_Orientation() != 1 &&
      !bitmap.IsEmpty()) {
    ApplyExifOrientation(bitmap, params.EXIF_Orientation());
    params.SetEXIF_Orientation(1);
    params.Width = bitmap.Width();
    params.Height = bitmap.Height();
  }
  for (int i = 0; i < list.Count(); ++i) {
    const std::vector<uint8_t>& data = list.MarkerData(i);
    // XMP is the first APP1 that starts with the 24-byte namespace prefix. Its packet begins after
    // the first zero byte, which ends the namespace string, and runs to the end of the segment. A
    // segment with no zero byte is skipped.
    if (list.MarkerType(i) != JPEG_APP0 + 1 || data.size() < 30 || std::memcmp(data.data(), kXmpHeader, 24) != 0)
      continue;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data.data(), 0, data.size()));
    if (zero == nullptr) continue;
    params.XMP_Info.assign(reinterpret_cast<const char*>(zero + 1),
                           reinterpret_cast<const char*>(data.data() + data.size()));
    break;
  }
}

// AUTOCALC picks the largest of 8, 4, 2 and 1 whose shifted dimensions still meet both requested
// sizes. A 4000 x 3000 image asked for 900 x 700 fails at 8 (500 x 375) and takes 4 (1000 x 750).
// With no requested size the image decodes at full size.
int ScaleDenominator(const jpeg_decompress_struct& cinfo, const TIOParamsVals& params) {
  switch (params.JPEG_Scale) {
    case TIOJPEGScale::ioJPEG_HALF:
      return 2;
    case TIOJPEGScale::ioJPEG_QUARTER:
      return 4;
    case TIOJPEGScale::ioJPEG_EIGHTH:
      return 8;
    case TIOJPEGScale::ioJPEG_FULLSIZE:
      return 1;
    case TIOJPEGScale::ioJPEG_AUTOCALC:
      if (params.Width <= 0 || params.Height <= 0) return 1;
      // The smallest decode that still covers the requested size.
      for (int n = 3; n >= 0; --n)
        if (int64_t(cinfo.image_width >> n) >= params.Width && int64_t(cinfo.image_height >> n) >= params.Height)
          return 1 << n;
      return 1;
  }
  return 1;
}

// A baseline or progressive scan spends at least one bit per 8 x 8 block, so
// a claimed size far beyond the data is a damaged or hostile header.
bool DataCanHoldImage(const jpeg_decompress_struct& cinfo, size_t size) {
  // One byte of data is demanded per 1024 pixels: a 20000 x 20000 header needs at least 390625
  // bytes.
  return int64_t(cinfo.image_width) * cinfo.image_height / 1024 <= int64_t(size);
}

// The EXIF thumbnail into the bitmap; false when there is none that decodes.
bool ReadExifThumbnail(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                       TProgressRec& progress) {
  // The header-only pass overwrites Width and Height, so the caller's values are saved and
  // restored when no thumbnail comes out. EXIF_Bitmap is cleared first so that a thumbnail left
  // from an earlier read cannot be taken for this one. ParamsOnly keeps the nested ReadJpeg from
  // reaching this function again.
  const int width = params.Width, height = params.Height;
  params.EXIF_Bitmap.reset();
  TJpegReadOptions headerOnly;
  headerOnly.ParamsOnly = true;
  ReadJpeg(data, size, bitmap, params, progress, headerOnly);
  const TIEBitmap* thumbnail = params.EXIF_Bitmap.get();
  if (!progress.IsAborting() && thumbnail != nullptr) {
    bitmap.Assign(*thumbnail);
    params.Width = thumbnail->Width();
    params.Height = thumbnail->Height();
    return true;
  }
  params.Width = params.OriginalWidth = width;
  params.Height = params.OriginalHeight = height;
  return false;
}

// What the header says about the output: the bitmap's format and the
// library's output colour space; empty for a colour space we cannot decode.
struct TJpegOutput {
  TIEPixelFormat Format;
  J_COLOR_SPACE Space;
};

std::optional<TJpegOutput> ReadHeaderParams(jpeg_decompress_struct& cinfo, TIOParamsVals& params) {
  params.SetImageCount(1);
  params.BitsPerSample = 8;
  // The default output is 24-bit RGB filled in blue, green, red order, the member order of TRGB.
  // With IsNativePixelFormat, grayscale stays ie8g and CMYK/YCCK stay ieCMYK. CMYK and YCCK are
  // always decoded as CMYK, and DecodeRows converts them to RGB when the format is not native.
  TJpegOutput out{TIEPixelFormat::ie24RGB, JCS_EXT_BGR};
  TIEPixelFormat native = TIEPixelFormat::ie24RGB;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      params.JPEG_ColorSpace = TIOJPEGColorspace::ioJPEG_GRAYLEV;
      params.SamplesPerPixel = 1;
      native = TIEPixelFormat::ie8g;
      break;
    case JCS_RGB:
      params.JPEG_ColorSpace = TIOJPEGColorspace::ioJPEG_RGB;
      params.SamplesPerPixel = 3;
      break;
    case JCS_YCbCr:
      params.JPEG_ColorSpace = TIOJPEGColorspace::ioJPEG_YCbCr;
      params.SamplesPerPixel = 3;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      params.JPEG_ColorSpace =
          cinfo.jpeg_color_space == JCS_CMYK ? TIOJPEGColorspace::ioJPEG_CMYK : TIOJPEGColorspace::ioJPEG_YCbCrK;
      params.SamplesPerPixel = 4;
      out.Space = JCS_CMYK;
      native = TIEPixelFormat::ieCMYK;
      break;
    default:
      return std::nullopt;
  }
  if (params.IsNativePixelFormat) out.Format = native;
  // Grayscale output is requested only when the bitmap itself is ie8g; a non-native grayscale file
  // gets BGR from the library.
  if (out.Format == TIEPixelFormat::ie8g) out.Space = JCS_GRAYSCALE;
  cinfo.out_color_space = out.Space;
  cinfo.dct_method = JpegDctMethod(params.JPEG_DCTMethod);
  ReadJfifResolution(cinfo, params);
  params.FreeColorMap();
  params.JPEG_Progressive = cinfo.progressive_mode != 0;
  params.OriginalWidth = int32_t(cinfo.image_width);
  params.OriginalHeight = int32_t(cinfo.image_height);
  // The library applies the scale as 1/denom, so output_width after jpeg_start_decompress is the
  // reduced size. JPEG_Scale_Used reports the denominator that was chosen.
  const int denom = ScaleDenominator(cinfo, params);
  params.JPEG_Scale_Used = denom;
  cinfo.scale_num = 1;
  cinfo.scale_denom = unsigned(denom);
  return out;
}

// Decodes up to `wanted` rows after the decompression has started.
int DecodeRows(TJpegDecoder& dec, TIEBitmap& bitmap, const TJpegOutput& out, int wanted, TProgressRec& progress) {
  j_decompress_ptr cinfo = &dec.cinfo;
  // CMYK output going into an RGB bitmap decodes each row into a buffer of 4 bytes per pixel and
  // converts it to RGB. All other cases decode straight into the bitmap row.
  const bool viaBuffer = out.Space == JCS_CMYK && out.Format == TIEPixelFormat::ie24RGB;
  std::vector<uint8_t> buffer(viaBuffer ? size_t(cinfo->output_width) * 4 : 0);
  progress.Start(int(cinfo->output_height));
  int rows = 0;
  // output_scanline is the library's row counter and names the next row. The loop stops at the
  // bitmap height, after wanted rows, on a zero-row read, on abort, or once the source has reached
  // the end of its data.
  while (int(cinfo->output_scanline) < bitmap.Height() && rows < wanted) {
    const int y = int(cinfo->output_scanline);
    JSAMPROW row = viaBuffer ? buffer.data() : bitmap.Scanline(y);
    JDIMENSION got = 0;
    // A library error during the read ends the decode, and the rows already done stay in the
    // bitmap.
    if (!JpegGuard(dec.err, [&] { got = jpeg_read_scanlines(cinfo, &row, 1); })) {
      progress.Fail(std::string("damaged JPEG data: ") + dec.err.message);
      return rows;
    }
    if (got == 0) break;
    if (viaBuffer) {
      TRGB* dst = reinterpret_cast<TRGB*>(bitmap.Scanline(y));
      const TCMYK* src = reinterpret_cast<const TCMYK*>(buffer.data());
      for (JDIMENSION x = 0; x < cinfo->output_width; ++x) dst[x] = IECMYK2RGB(src[x]);
    }
    ++rows;
    ++progress.val;
    progress.Progress(progress.val);
    if (progress.IsAborting() || dec.src.EndReached) break;
  }
  // Data that ran out before the last row fails the load even when every row
  // came out: the library filled in what was missing.
  if (dec.src.EndReached) progress.Fail("truncated JPEG file");
  else if (rows < wanted) progress.Fail("incomplete JPEG image");
  return rows;
}

}  // namespace

// With JPEG_GetExifThumbnail set, a thumbnail that is found replaces the full decode and its
// height is returned. Otherwise the normal path below runs with the restored size.
int ReadJpeg(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress,
             const TJpegReadOptions& options) {
  if (params.JPEG_GetExifThumbnail() && !options.ParamsOnly &&
      ReadExifThumbnail(data, size, bitmap, params, progress))
    return bitmap.Height();

  params.JPEG_WarningTot = 0;
  params.JPEG_WarningCode = 0;
  // Bytes before the JPEG start are skipped, and every later step, including the ICC profile
  // search, works on the rest of the buffer.
  std::optional<size_t> start = FindJpegStart(data, size);
  if (!start) {
    progress.Fail("not a JPEG file");
    return 0;
  }
  data += *start;
  size -= *start;
  params.InputICCProfile = ReadJpegIccProfile(data, size);

  TJpegDecoder dec;
  j_decompress_ptr cinfo = &dec.cinfo;
  cinfo->err = JpegInitErrorManager(dec.err);
  if (!JpegGuard(dec.err, [&] { jpeg_create_decompress(cinfo); })) {
    progress.Fail(std::string("cannot start the JPEG decoder: ") + dec.err.message);
    return 0;
  }
  dec.created = true;
  JpegAttachMemorySource(cinfo, dec.src, data, size);

  int rows = 0;
  bool started = false;
  // COM and all sixteen APPn markers are saved, up to 0xFFFF bytes each, before the header is
  // read, so RebuildMarkerList and ReadMetadata can see them afterwards.
  const bool headerRead = JpegGuard(dec.err, [&] {
    jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
    for (int m = 0; m < 16; ++m) jpeg_save_markers(cinfo, JPEG_APP0 + m, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
  });
  // The steps run in order and the first failure sets the reason. ParamsOnly stops after the
  // header, with Width and Height set to the full size regardless of the scale.
  const std::optional<TJpegOutput> out = headerRead ? ReadHeaderParams(*cinfo, params) : std::nullopt;
  if (!headerRead) {
    progress.Fail(std::string("damaged JPEG header: ") + dec.err.message);
  } else if (!out) {
    progress.Fail("unsupported JPEG colour space");
  } else if (options.ParamsOnly) {
    params.Width = params.OriginalWidth;
    params.Height = params.OriginalHeight;
  } else if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height) || !DataCanHoldImage(*cinfo, size)) {
    progress.Fail("JPEG image size out of range or beyond its data");
  } else if (!JpegGuard(dec.err, [&] { jpeg_start_decompress(cinfo); })) {
    progress.Fail(std::string("damaged JPEG data: ") + dec.err.message);
  } else {
    started = true;
    params.Width = int32_t(cinfo->output_width);
    params.Height = int32_t(cinfo->output_height);
    // A negative MaxRows means every row of the scaled bitmap.
    if (!bitmap.Allocate(params.Width, params.Height, out->Format))
      progress.Fail("not enough memory for the image");
    else rows = DecodeRows(dec, bitmap, *out, options.MaxRows < 0 ? bitmap.Height() : options.MaxRows, progress);
  }

  // This runs on every path once the decoder exists, so even a failed decode reports the markers
  // saved so far.
  RebuildMarkerList(*cinfo, params);
  // Finishing is skipped on abort, when rows may remain unread; its JpegGuard result is not
  // checked.
  if (started && !progress.IsAborting()) JpegGuard(dec.err, [&] { jpeg_finish_decompress(cinfo); });
  // Only the warning count and the library's last message code are kept; both stay 0 when there
  // were no warnings.
  if (dec.err.pub.num_warnings != 0) {
    params.JPEG_WarningTot = int32_t(dec.err.pub.num_warnings);
    params.JPEG_WarningCode = dec.err.pub.msg_code;
  }
  // Metadata is parsed even after a failed decode; started tells ReadMetadata whether there are
  // pixels to turn.
  if (options.ReadMetadata) ReadMetadata(bitmap, params, started);
  return rows;
}

}  // namespace murolux
