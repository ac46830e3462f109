// Feeds arbitrary bytes to the HEIF/AVIF reader, native or not by the last
// byte, then converts whatever it decoded from its colour profile.

#include <libheif/heif.h>

#include <cstdint>

#include "fuzz/FuzzProgress.h"
#include "image/TIEBitmap.h"
#include "io/ColorProfile.h"
#include "io/TIOParamsVals.h"
#include "io/heif/HeifCodec.h"
#include "io/heif/HeifLibrary.h"

using namespace murolux;

// libheif 1.15's AV1 decoding path loses a dav1d data block on some damaged
// streams; the leak is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  // Large images are legal (a few bytes can describe one) and only cost
  // memory beyond the fuzzer's limit.
  {
    THeifContext context;
    heif_image_handle* handle = nullptr;
    if (heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context.get(), &handle).code == heif_error_Ok) {
      const THeifHandle owned(handle);
      if (int64_t(heif_image_handle_get_width(handle)) * heif_image_handle_get_height(handle) > 1 << 20) return 0;
    }
  }
  TIEBitmap bitmap;
  TIOParamsVals params;
  params.IsNativePixelFormat = knobs & 1;
  TFuzzProgress progress;
  IEReadHEIF(data, size, bitmap, params, progress.Rec);
  if (!progress.Aborting) IEApplyInputProfile(bitmap, params);
  return 0;
}
