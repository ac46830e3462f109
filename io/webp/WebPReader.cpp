/*
 * Reads WebP files through libwebp into an ie24RGB bitmap, with alpha in the bitmap's alpha
 * channel. IEReadWebP checks the header, builds a demuxer for the canvas size and ICC profile,
 * fills the parameters, then either hands animations to ReadAnimationFrame or decodes a still
 * image. Images with alpha and animation frames are decoded as BGRA and split by StoreBGRA; opaque
 * stills decode as BGR, directly into the bitmap when its rows are evenly spaced. Decoder and
 * demuxer are held by unique_ptrs with library deleters, so every early return frees them.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"
#include "io/webp/WebPCodec.h"

namespace murolux {

namespace {

struct TDemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct TAnimDecoderDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// Splits rows of BGRA into the bitmap's BGR rows and its alpha channel.
void StoreBGRA(const uint8_t* bgra, size_t stride, TIEBitmap& bitmap, TProgressRec& progress) {
  // The bitmap must already be allocated at the size the BGRA rows describe; each pixel's fourth
  // byte goes to the alpha channel.
  TIEBitmap* alpha = bitmap.AlphaChannel();
  const int w = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* src = bgra + stride * size_t(y);
    uint8_t* row = bitmap.Scanline(y);
    uint8_t* a = alpha->Scanline(y);
    for (int x = 0; x < w; ++x, src += 4) {
      row[3 * x] = src[0];
      row[3 * x + 1] = src[1];
      row[3 * x + 2] = src[2];
      a[x] = src[3];
    }
    progress.Progress(y + 1);
  }
  alpha->SetFull(false);
}

void ReadProfile(WebPDemuxer* demux, TIOParamsVals& params) {
  WebPChunkIterator chunk;
  if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
    params.InputICCProfile.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  }
  WebPDemuxReleaseChunkIterator(&chunk);
}

// The frame at ImageIndex of an animation, composed over the earlier ones.
void ReadAnimationFrame(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                        TProgressRec& progress) {
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  // The decoder reads the caller's buffer, which must outlive it.
  const WebPData webp{data, size};
  std::unique_ptr<WebPAnimDecoder, TAnimDecoderDeleter> decoder(WebPAnimDecoderNew(&webp, &options));
  WebPAnimInfo info;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) {
    progress.Fail("damaged WebP animation");
    return;
  }
  // The frame count is stored before the index check, so it is known even when the index fails.
  params.SetImageCount(int32_t(info.frame_count));
  const int32_t index = params.ImageIndex();
  if (index < 0 || uint32_t(index) >= info.frame_count) {
    progress.Fail("the WebP animation has no frame " + std::to_string(index));
    return;
  }
  uint8_t* frame = nullptr;
  int timestamp = 0;
  // Frames are decoded from the first one up to the index, since each is composed over the ones
  // before: index 2 takes three calls.
  for (int32_t i = 0; i <= index; ++i) {
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp)) {
      progress.Fail("damaged WebP animation frame");
      return;
    }
  }
  if (!bitmap.Allocate(int(info.canvas_width), int(info.canvas_height), TIEPixelFormat::ie24RGB)) {
    progress.Fail("not enough memory for the image");
    return;
  }
  // The frame buffer belongs to the decoder and is copied out before the decoder is freed on
  // return.
  StoreBGRA(frame, size_t(info.canvas_width) * 4, bitmap, progress);
}

}  // namespace

bool IETryWebP(const uint8_t* data, size_t size) {
  // Twelve bytes: "RIFF", a 4-byte length not checked, then "WEBP" at offset 8.
  return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

void IEReadWebP(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
    progress.Fail("not a WebP file or a damaged header");
    return;
  }
  const WebPData webp{data, size};
  std::unique_ptr<WebPDemuxer, TDemuxDeleter> demux(WebPDemux(&webp));
  if (!demux) {
    progress.Fail("damaged WebP file");
    return;
  }
  const uint32_t canvasW = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const uint32_t canvasH = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  // Checked before the library allocates anything of that size.
  if (!ImageSizeAllowed(canvasW, canvasH) || !ImageSizeAllowed(features.width, features.height)) {
    progress.Fail("WebP image size out of range");
    return;
  }
  ReadProfile(demux.get(), params);
  params.Width = params.OriginalWidth = int32_t(canvasW);
  params.Height = params.OriginalHeight = int32_t(canvasH);
  params.BitsPerSample = 8;
  params.SamplesPerPixel = features.has_alpha ? 4 : 3;
  // libwebp reports 2 for a lossless bitstream.
  params.WEBP_Lossless = features.format == 2;
  params.MarkFilled("WEBP_Lossless");
  // One image unless ReadAnimationFrame overwrites it with the frame count.
  params.SetImageCount(1);
  progress.Start(int(canvasH));

  if (features.has_animation) {
    ReadAnimationFrame(data, size, bitmap, params, progress);
    return;
  }
  if (params.ImageIndex() != 0) {
    progress.Fail("the WebP file has no frame " + std::to_string(params.ImageIndex()));
    return;
  }
  if (!bitmap.Allocate(features.width, features.height, TIEPixelFormat::ie24RGB)) {
    progress.Fail("not enough memory for the image");
    return;
  }
  if (features.has_alpha) {
    const size_t stride = size_t(features.width) * 4;
    // Alpha needs a packed BGRA buffer first, split afterwards, as the bitmap keeps alpha in a
    // separate channel.
    std::vector<uint8_t> bgra(stride * size_t(features.height));
    if (WebPDecodeBGRAInto(data, size, bgra.data(), bgra.size(), int(stride)) == nullptr) {
      progress.Fail("damaged WebP data");
      return;
    }
    StoreBGRA(bgra.data(), stride, bitmap, progress);
    return;
  }
  // Rows of one store lie at a fixed distance (negative for a bottom-up
  // store, which libwebp accepts): the decoder writes straight into them.
  const int h = bitmap.Height();
  // Distance between the first two rows; a one-row bitmap uses its row length, and a zero distance
  // rules out direct decoding.
  const ptrdiff_t stride = h > 1 ? bitmap.Scanline(1) - bitmap.Scanline(0) : bitmap.RowLen();
  bool direct = stride != 0;
  for (int y = 1; y < h && direct; ++y) direct = bitmap.Scanline(y) - bitmap.Scanline(y - 1) == stride;
  if (direct) {
    // The span covers h rows of |stride| bytes whatever the direction.
    const size_t span = size_t(std::abs(stride)) * size_t(h);
    if (WebPDecodeBGRInto(data, size, bitmap.Scanline(0), span, int(stride)) == nullptr)
      progress.Fail("damaged WebP data");
  } else {
    // Rows not evenly spaced are decoded into a packed buffer and copied row by row.
    const size_t rowBytes = size_t(features.width) * 3;
    std::vector<uint8_t> bgr(rowBytes * size_t(h));
    if (WebPDecodeBGRInto(data, size, bgr.data(), bgr.size(), int(rowBytes)) == nullptr) {
      progress.Fail("damaged WebP data");
      return;
    }
    for (int y = 0; y < h; ++y) std::memcpy(bitmap.Scanline(y), bgr.data() + rowBytes * size_t(y), rowBytes);
  }
  progress.Progress(h);
}

}  // namespace murolux
