/*
 * Binds libpng to this program through callbacks. An error copies its message into the
 * TPngErrorState given at creation and jumps back to the setjmp in PngGuard, and warnings are
 * dropped. Reads come from a memory block and writes go to a std::ostream, each found through the
 * io pointer the attach functions set.
 */
#include "io/png/PngLibrary.h"

#include <cstring>
#include <ostream>

namespace murolux {

namespace {

void ErrorFn(png_structp png, png_const_charp message) {
  auto* state = static_cast<TPngErrorState*>(png_get_error_ptr(png));
  if (state != nullptr) {
    // At most 255 characters are copied and the last byte is set by hand, since strncpy adds no
    // terminator when it fills the buffer.
    std::strncpy(state->message, message != nullptr ? message : "", sizeof(state->message) - 1);
    state->message[sizeof(state->message) - 1] = 0;
  }
  png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep out, size_t length) {
  auto* r = static_cast<TPngMemoryReader*>(png_get_io_ptr(png));
  // Comparing with the bytes left, not Pos + length, cannot wrap, and a short read becomes a
  // library error instead of a copy past the end.
  if (r->Size - r->Pos < length) png_error(png, "truncated PNG data");
  std::memcpy(out, r->Data + r->Pos, length);
  r->Pos += length;
}

void WriteFn(png_structp png, png_bytep data, size_t length) {
  auto* w = static_cast<TPngStreamWriter*>(png_get_io_ptr(png));
  if (w->Failed) return;
  w->Stream->write(reinterpret_cast<const char*>(data), std::streamsize(length));
  if (!*w->Stream) w->Failed = true;
}

void FlushFn(png_structp) {}

}  // namespace

png_structp PngCreateRead(TPngErrorState& state) {
  return png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, ErrorFn, WarningFn);
}

png_structp PngCreateWrite(TPngErrorState& state) {
  return png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, ErrorFn, WarningFn);
}

void PngAttachMemoryReader(png_structp png, TPngMemoryReader& reader) { png_set_read_fn(png, &reader, ReadFn); }

void PngAttachStreamWriter(png_structp png, TPngStreamWriter& writer) {
  png_set_write_fn(png, &writer, WriteFn, FlushFn);
}

}  // namespace murolux
