#pragma once
// Plumbing around libpng: structures created with the installed library's
// version, errors handed back instead of leaving through longjmp, a memory
// reader and a std::ostream writer.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include <png.h>

namespace murolux {

struct TPngErrorState {
  char message[256] = {};
};

// Installs the error and warning callbacks that keep the message in state.
png_structp PngCreateRead(TPngErrorState& state);
png_structp PngCreateWrite(TPngErrorState& state);

// Runs one library call; a library error comes back as false. The longjmp
// lands here, so f may own nothing with a destructor.
template <typename F>
bool PngGuard(png_structp png, F&& f) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  f();
  return true;
}

struct TPngMemoryReader {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t Pos = 0;
};
void PngAttachMemoryReader(png_structp png, TPngMemoryReader& reader);

struct TPngStreamWriter {
  std::ostream* Stream = nullptr;
  bool Failed = false;  // the stream refused bytes
};
void PngAttachStreamWriter(png_structp png, TPngStreamWriter& writer);

}  // namespace murolux
