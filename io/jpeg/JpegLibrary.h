#pragma once
// Plumbing around libjpeg: an error manager that hands errors back instead of
// exiting, a memory source that ends missing data with a fake end marker, and
// a destination writing to a std::ostream.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>

#include <jpeglib.h>
#include <jerror.h>

#include "io/TIOParamsVals.h"

namespace murolux {

// The library's DCT for a JPEG_DCTMethod setting.
J_DCT_METHOD JpegDctMethod(TIOJPEGDctMethod method);

struct TJpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
};

// Fills the manager and returns what goes into cinfo.err.
jpeg_error_mgr* JpegInitErrorManager(TJpegErrorManager& mgr);

// Runs one library call. A library error comes back as false with mgr.message
// set. The longjmp lands here, so f and everything it calls may own nothing
// with a destructor: pass a lambda that only calls the library.
template <typename F>
bool JpegGuard(TJpegErrorManager& mgr, F&& f) {
  if (setjmp(mgr.jump) != 0) return false;
  f();
  return true;
}

struct TJpegMemorySource {
  jpeg_source_mgr pub;
  bool EndReached = false;  // the data ran out and a fake end marker was given
};

// Reads data[0..size); running out sets EndReached, which the reader checks
// after every row.
void JpegAttachMemorySource(j_decompress_ptr cinfo, TJpegMemorySource& src, const uint8_t* data, size_t size);

struct TJpegStreamDestination {
  jpeg_destination_mgr pub;
  std::ostream* Stream = nullptr;
  bool Failed = false;  // the stream refused bytes
  uint8_t Buffer[65536];
};

void JpegAttachStreamDestination(j_compress_ptr cinfo, TJpegStreamDestination& dest, std::ostream& stream);

}  // namespace murolux
