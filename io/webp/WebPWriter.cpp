/*
 * Encodes a bitmap as a WebP stream. The image is read in 24-bit RGB form and packed row by row,
 * with its alpha channel interleaved when it has one. The packed rows are imported into a libwebp
 * picture and encoded into an in-memory buffer. That buffer is written to the stream as it is, or
 * wrapped with the ICC profile through the mux API. TPicture and TMemoryWriter free the libwebp
 * picture and output buffer on every return path. Failures are reported through the progress
 * record, and the encoder's progress hook forwards percentages to that record and stops encoding
 * when the record is aborting.
 */
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/WriterConversions.h"
#include "io/webp/WebPCodec.h"

namespace murolux {

namespace {

// Initialises a WebPPicture on construction and frees its buffers with WebPPictureFree when the
// holder leaves scope, so the early returns after import release the picture too.
struct TPicture {
  WebPPicture pic;
  TPicture() { WebPPictureInit(&pic); }
  ~TPicture() { WebPPictureFree(&pic); }
};

// Holds the encoder's output buffer; WebPMemoryWriterClear releases it when the writer leaves
// scope, after the bytes have been copied to the stream.
struct TMemoryWriter {
  WebPMemoryWriter writer;
  TMemoryWriter() { WebPMemoryWriterInit(&writer); }
  ~TMemoryWriter() { WebPMemoryWriterClear(&writer); }
};

// Adds the ICC profile chunk around an encoded still image.
bool WriteWithProfile(std::ostream& out, const uint8_t* webp, size_t size, const std::vector<uint8_t>& profile) {
  // The mux is deleted and the assembled data cleared on both the success and the failure path
  // below; assembled starts empty, so clearing it after a failed step is harmless.
  WebPMux* mux = WebPMuxNew();
  if (mux == nullptr) return false;
  const WebPData image{webp, size}, icc{profile.data(), profile.size()};
  WebPData assembled{nullptr, 0};
  // The trailing 1 asks the mux to copy the image and profile bytes; the chain stops at the first
  // step that does not return WEBP_MUX_OK, and nothing is written in that case.
  const bool ok = WebPMuxSetImage(mux, &image, 1) == WEBP_MUX_OK &&
                  WebPMuxSetChunk(mux, "ICCP", &icc, 1) == WEBP_MUX_OK &&
                  WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
  if (ok) out.write(reinterpret_cast<const char*>(assembled.bytes), std::streamsize(assembled.size));
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return ok;
}

}  // namespace

void IEWriteWebP(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  if (bitmap.IsEmpty()) {
    progress.Fail("the image is empty");
    return;
  }
  // Size is checked on the original bitmap before any conversion work is done.
  if (bitmap.Width() > WEBP_MAX_DIMENSION || bitmap.Height() > WEBP_MAX_DIMENSION) {
    progress.Fail("WebP images are at most 16383 pixels wide and high");
    return;
  }
  const TWriterSource converted = WriterSource(bitmap, TIEPixelFormat::ie24RGB);
  if (converted.Bitmap == nullptr) {
    progress.Fail("cannot convert the image for WebP");
    return;
  }
  const TIEBitmap* source = converted.Bitmap;
  WebPConfig config;
  if (!WebPConfigInit(&config)) {
    progress.Fail("cannot start the WebP encoder");
    return;
  }
  config.lossless = params.WEBP_Lossless ? 1 : 0;
  // Out-of-range settings are clamped rather than rejected, so a quality of 120 encodes at 100 and
  // a method of 9 at 6.
  config.quality = float(std::clamp(params.WEBP_Quality, 0, 100));
  config.method = std::clamp(params.WEBP_Method, 0, 6);

  const int w = source->Width(), h = source->Height();
  // Alpha comes from the original bitmap, not from the converted source, and decides whether three
  // or four bytes are packed per pixel.
  const TIEBitmap* alpha = bitmap.AlphaChannelIfAny();
  TPicture picture;
  WebPPicture& pic = picture.pic;
  // Lossless encoding works on ARGB picture data and lossy on YUV, so the picture's storage
  // follows the lossless flag.
  pic.use_argb = config.lossless;
  pic.width = w;
  pic.height = h;
  const int channels = alpha != nullptr ? 4 : 3;
  // Sizes are multiplied as size_t so large images cannot overflow int; for example 100 x 50
  // pixels with alpha take 100 * 4 * 50 = 20000 bytes.
  std::vector<uint8_t> packed(size_t(w) * size_t(channels) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = source->Scanline(y);
    uint8_t* dst = packed.data() + size_t(y) * size_t(w) * size_t(channels);
    if (alpha == nullptr) {
      std::copy_n(row, size_t(w) * 3, dst);
      continue;
    }
    const uint8_t* a = alpha->Scanline(y);
    for (int x = 0; x < w; ++x, dst += 4) {
      dst[0] = row[3 * x];
      dst[1] = row[3 * x + 1];
      dst[2] = row[3 * x + 2];
      dst[3] = a[x];
    }
  }
  // The stride passed matches the packed row length, w * 4 with alpha and w * 3 without.
  const bool imported = alpha != nullptr ? WebPPictureImportBGRA(&pic, packed.data(), w * 4)
                                         : WebPPictureImportBGR(&pic, packed.data(), w * 3);
  // The import copies the pixels into the picture, so the packed buffer is released before
  // encoding.
  packed = {};
  if (!imported) {
    progress.Fail("not enough memory for the WebP encoder");
    return;
  }
  TMemoryWriter memory;
  pic.writer = WebPMemoryWrite;
  pic.custom_ptr = &memory.writer;
  pic.user_data = &progress;
  // Returning 0 makes libwebp abandon the encoding, so an aborting progress record turns into a
  // WebPEncode failure.
  pic.progress_hook = [](int percent, const WebPPicture* p) {
    auto* rec = static_cast<TProgressRec*>(p->user_data);
    rec->Progress(percent);
    return rec->IsAborting() ? 0 : 1;
  };
  progress.Start(100);
  if (!WebPEncode(&config, &pic)) {
    progress.Fail("the WebP encoder failed (error " + std::to_string(int(pic.error_code)) + ")");
    return;
  }
  const std::vector<uint8_t>& profile = params.InputICCProfile;
  if (!profile.empty()) {
    if (!WriteWithProfile(out, memory.writer.mem, memory.writer.size, profile))
      progress.Fail("cannot add the colour profile to the WebP file");
  } else {
    out.write(reinterpret_cast<const char*>(memory.writer.mem), std::streamsize(memory.writer.size));
  }
  // The parameters report what was written: 8 bits per sample and 3 or 4 samples per pixel.
  params.BitsPerSample = 8;
  params.SamplesPerPixel = channels;
}

}  // namespace murolux
