#pragma once
// What a Netpbm header says, shared by the reader and the writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace murolux::pnm {

enum class TTupleType : uint8_t { BlackAndWhite, Grayscale, RGB, GrayscaleAlpha, RGBAlpha };

// White space as Netpbm headers and plain rasters define it.
constexpr bool IsSpace(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Samples per pixel of each tuple type.
constexpr int DepthOf(TTupleType t) {
  constexpr int depths[] = {1, 1, 3, 2, 4};
  return depths[int(t)];
}

// The PAM TUPLTYPE spelling.
constexpr std::string_view TupleTypeName(TTupleType t) {
  constexpr std::string_view names[] = {"BLACKANDWHITE", "GRAYSCALE", "RGB", "GRAYSCALE_ALPHA", "RGB_ALPHA"};
  return names[int(t)];
}

struct THeader {
  int Kind = 0;  // the digit after 'P': 1..7
  int64_t Width = 0;
  int64_t Height = 0;
  int MaxVal = 0;  // 1 for PBM
  TTupleType Tuple = TTupleType::RGB;
  size_t DataOffset = 0;  // first byte of the raster
  std::vector<std::string> Comments;

  bool Plain() const { return Kind >= 1 && Kind <= 3; }
  int Depth() const { return DepthOf(Tuple); }
  int BytesPerSample() const { return MaxVal > 255 ? 2 : 1; }
};

// Reads and checks the header: sizes within the global limits, maxval in
// 1..65535, a tuple type that matches its depth, and enough bytes left for the
// raster it announces. False with a reason on any fault.
bool ParseHeader(const uint8_t* data, size_t size, THeader& header, std::string& error);

}  // namespace murolux::pnm
