/*
 * Encodes one bitmap as an 8-bit AVIF image through libheif and streams the result to an
 * std::ostream. The bitmap is converted to ie24RGB with WriterSource and copied row by row into an
 * interleaved RGB or RGBA libheif image, taking alpha from the bitmap's alpha channel when there
 * is one. The image is then tagged with InputICCProfile, encoded with the AV1 encoder at
 * HEIF_Quality and written out through a heif_writer callback. Each failure goes to progress.Fail
 * and returns before any byte is written. After the write, BitsPerSample and SamplesPerPixel
 * report what was stored.
 */
#include <libheif/heif.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/WriterConversions.h"
#include "io/heif/HeifCodec.h"
#include "io/heif/HeifLibrary.h"

namespace murolux {

void IEWriteAVIF(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  if (bitmap.IsEmpty()) {
    progress.Fail("the image is empty");
    return;
  }
  // A null context and a libheif without an AV1 encoder both land here, reported as a format that
  // cannot be written rather than as a damaged image.
  THeifContext context;
  heif_encoder* rawEncoder = nullptr;
  if (!context || heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &rawEncoder).code !=
                      heif_error_Ok) {
    progress.Fail("format not supported for writing: this libheif has no AV1 encoder");
    return;
  }
  // From here the encoder, and later the image, belong to THeifDeleter owners, so every early
  // return below releases them.
  THeifEncoder encoder(rawEncoder);
  const TWriterSource converted = WriterSource(bitmap, TIEPixelFormat::ie24RGB);
  if (converted.Bitmap == nullptr) {
    progress.Fail("cannot convert the image for AVIF");
    return;
  }
  const TIEBitmap* source = converted.Bitmap;
  const int w = source->Width(), h = source->Height();
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  // channels is the step between pixels in the interleaved plane: 4 for RGBA, 3 for RGB.
  const int channels = alpha != nullptr ? 4 : 3;
  heif_image* rawImage = nullptr;
  if (heif_image_create(w, h, heif_colorspace_RGB,
                        alpha != nullptr ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)
          .code != heif_error_Ok) {
    progress.Fail("cannot start the AVIF encoder");
    return;
  }
  THeifImage image(rawImage);
  int stride = 0;
  uint8_t* plane = nullptr;
  if (heif_image_add_plane(image.get(), heif_channel_interleaved, w, h, 8).code != heif_error_Ok ||
      (plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride)) == nullptr) {
    progress.Fail("not enough memory for the AVIF encoder");
    return;
  }
  // Plane rows are addressed by libheif's stride, which may exceed w * channels. Each ie24RGB
  // pixel holds its samples in the reverse of libheif's R, G, B order, so the first and third
  // bytes trade places.
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = source->Scanline(y);
    const uint8_t* a = alpha != nullptr ? alpha->Scanline(y) : nullptr;
    uint8_t* dst = plane + size_t(stride) * size_t(y);
    for (int x = 0; x < w; ++x, dst += channels) {
      dst[0] = row[3 * x + 2];
      dst[1] = row[3 * x + 1];
      dst[2] = row[3 * x];
      if (a != nullptr) dst[3] = a[x];
    }
  }
  const std::vector<uint8_t>& profile = params.InputICCProfile;
  if (!profile.empty()) heif_image_set_raw_color_profile(image.get(), "prof", profile.data(), profile.size());
  // Out-of-range quality is clamped: 120 becomes 100 and -5 becomes 0.
  heif_encoder_set_lossy_quality(encoder.get(), std::clamp(params.HEIF_Quality, 0, 100));
  progress.Start(1);
  heif_error err = heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, nullptr);
  if (err.code != heif_error_Ok) {
    progress.Fail(std::string("the AVIF encoder failed: ") + err.message);
    return;
  }
  // Writer API version 1. The callback's last argument is the pointer given to heif_context_write,
  // here &out, so the bytes go straight to the stream.
  heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* stream) {
                       static_cast<std::ostream*>(stream)->write(static_cast<const char*>(data),
                                                                 std::streamsize(size));
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                     }};
  heif_context_write(context.get(), &writer, &out);
  progress.Progress(1);
  params.BitsPerSample = 8;
  params.SamplesPerPixel = channels;
}

}  // namespace murolux
