/*
 * Callbacks plugged into libjpeg's error, source and destination managers. Each wrapper struct
 * holds the library's manager as its first member, so the pointers libjpeg hands back can be cast
 * to the wrapper to reach its extra fields. A fatal error formats its message and longjmps back to
 * JpegGuard. The memory source serves the whole buffer at once and answers any request past its
 * end with a fake EOI marker. The destination fills a 64 KiB buffer, writes it to the stream
 * whenever it is full and at the end, and records a stream failure.
 */
#include "io/jpeg/JpegLibrary.h"

#include <ostream>

namespace murolux {

namespace {

// Called by the library on a fatal error: keep the text and return to JpegGuard.
void ErrorExit(j_common_ptr cinfo) {
  // The cast holds because pub is the first member, and cinfo->err points at it through
  // JpegInitErrorManager.
  auto* mgr = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
  mgr->pub.format_message(cinfo, mgr->message);
  std::longjmp(mgr->jump, 1);
}

// Warnings are counted by the library; nothing is printed.
void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}

const JOCTET kFakeEOI[2] = {0xFF, JPEG_EOI};

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TJpegMemorySource*>(cinfo->src);
  // Out of data: end the image so the decoder stops instead of asking again.
  src->EndReached = true;
  // WARNMS adds to the library's warning count; OutputMessage keeps it silent.
  WARNMS(cinfo, JWRN_JPEG_EOF);
  src->pub.next_input_byte = kFakeEOI;
  src->pub.bytes_in_buffer = 2;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* src = reinterpret_cast<TJpegMemorySource*>(cinfo->src);
  // A skip past the data ends the image: with 10 bytes left, a skip of 20 serves the fake EOI
  // instead.
  if (size_t(count) > src->pub.bytes_in_buffer) {
    FillInputBuffer(cinfo);
    return;
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TJpegStreamDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->Buffer;
  dest->pub.free_in_buffer = sizeof(dest->Buffer);
}

void WriteOut(TJpegStreamDestination* dest, size_t count) {
  // Once the stream has failed, later buffers are dropped rather than written after the lost
  // bytes.
  if (count == 0 || dest->Failed) return;
  dest->Stream->write(reinterpret_cast<const char*>(dest->Buffer), std::streamsize(count));
  if (!*dest->Stream) dest->Failed = true;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TJpegStreamDestination*>(cinfo->dest);
  WriteOut(dest, sizeof(dest->Buffer));
  dest->pub.next_output_byte = dest->Buffer;
  dest->pub.free_in_buffer = sizeof(dest->Buffer);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TJpegStreamDestination*>(cinfo->dest);
  // Only the filled part is written: sizeof(Buffer) - free_in_buffer bytes.
  WriteOut(dest, sizeof(dest->Buffer) - dest->pub.free_in_buffer);
  if (!dest->Failed) {
    dest->Stream->flush();
    if (!*dest->Stream) dest->Failed = true;
  }
}

}  // namespace

J_DCT_METHOD JpegDctMethod(TIOJPEGDctMethod method) {
  switch (method) {
    case TIOJPEGDctMethod::ioJPEG_IFAST:
      return JDCT_IFAST;
    case TIOJPEGDctMethod::ioJPEG_FLOAT:
      return JDCT_FLOAT;
    case TIOJPEGDctMethod::ioJPEG_ISLOW:
      break;
  }
  return JDCT_ISLOW;
}

jpeg_error_mgr* JpegInitErrorManager(TJpegErrorManager& mgr) {
  jpeg_error_mgr* err = jpeg_std_error(&mgr.pub);
  err->error_exit = ErrorExit;
  err->output_message = OutputMessage;
  mgr.message[0] = 0;
  return err;
}

void JpegAttachMemorySource(j_decompress_ptr cinfo, TJpegMemorySource& src, const uint8_t* data, size_t size) {
  src.pub.init_source = InitSource;
  src.pub.fill_input_buffer = FillInputBuffer;
  src.pub.skip_input_data = SkipInputData;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = TermSource;
  src.pub.next_input_byte = data;
  src.pub.bytes_in_buffer = size;
  src.EndReached = false;
  cinfo->src = &src.pub;
}

void JpegAttachStreamDestination(j_compress_ptr cinfo, TJpegStreamDestination& dest, std::ostream& stream) {
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutputBuffer;
  dest.pub.term_destination = TermDestination;
  dest.Stream = &stream;
  dest.Failed = false;
  cinfo->dest = &dest.pub;
}

}  // namespace murolux
