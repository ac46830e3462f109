#pragma once
// Encoders of the general-purpose TIFF compressions and the horizontal
// predictor, appending to a byte buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace murolux::tiff {

// One row of PackBits: runs of 4 to 128 equal bytes as runs, the rest as
// literals of at most 128 bytes.
void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out);

// TIFF LZW of one strip (most significant bit first, early change): a Clear
// code first, End of Information last, Clear again whenever the table fills.
void LzwEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out);

// A zlib stream fed piece by piece, at level 0 (fastest), 1 (default) or 2
// (best); its output is appended to out.
class TDeflater {
 public:
  explicit TDeflater(int level);
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  bool Add(const uint8_t* data, size_t n, std::vector<uint8_t>& out);
  // Ends the stream.
  bool Finish(std::vector<uint8_t>& out);

 private:
  bool Run(const uint8_t* data, size_t n, int flush, std::vector<uint8_t>& out);
  struct TState;
  std::unique_ptr<TState> fState;
};

// One strip as an xz stream of LZMA2 at preset 6, or as a Zstandard frame at
// level 9 (libtiff's defaults), appended to out. False when the coder
// cannot run.
bool LzmaEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out);
bool ZstdEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out);

// The most bytes the coding (a TIFF compression tag value) of one strip of
// rows x rowBytes can take, whatever the data.
uint64_t CodedSizeBound(uint32_t compression, uint64_t rowBytes, uint64_t rows);

// Horizontal differencing of one row of 8-bit samples, right to left.
void ApplyPredictor8(uint8_t* row, size_t pixels, int samples);

}  // namespace murolux::tiff
