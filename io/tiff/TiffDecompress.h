#pragma once
// Decoders of the general-purpose TIFF compressions (PackBits, LZW, Deflate,
// LZMA, Zstandard) and the horizontal predictor. Each writes at most the output length it is
// given, whatever the compressed data say; output the data do not reach is
// left as it was.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace murolux::tiff {

// Reverses the bit order of every byte (FillOrder 2).
void ReverseBits(uint8_t* p, size_t n);

// One row of PackBits from src (advanced past what was used) into dst[0, rowLen).
// Bytes of a run that reach beyond the row are dropped. Returns the bytes written.
size_t PackBitsDecodeRow(const uint8_t*& src, const uint8_t* end, uint8_t* dst, size_t rowLen);

// TIFF LZW (most significant bit first, early change; also the old least
// significant bit first variant) into dst[0, dstLen): the bytes written, or
// -1 for an undefined code right after Clear. A full table simply takes no
// new entries.
int64_t LzwDecode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

// A zlib stream decoded piece by piece, so that a large strip need not be
// held whole. A stream that simply ends early is not an error.
class TInflater {
 public:
  TInflater(const uint8_t* src, size_t srcLen);
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  // The next bytes into dst[0, n): how many were written, or -1 when the
  // stream is damaged.
  int64_t Read(uint8_t* dst, size_t n);

 private:
  struct TState;
  std::unique_ptr<TState> fState;
};

// A whole zlib stream into dst[0, dstLen): the bytes written (as far as the
// data go), or -1 when it is damaged.
int64_t InflateStrip(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

// A whole xz stream (libtiff's LZMA2 strips) into dst[0, dstLen): the bytes
// written (as far as the data go), or -1 when it is damaged or needs more
// memory than a strip may take.
int64_t LzmaDecodeStrip(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

// Zstandard frames into dst[0, dstLen): the bytes written (as far as the data
// go), or -1 when they are damaged.
int64_t ZstdDecodeStrip(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);

// Undoes horizontal differencing on one row of pixels samples each.
void UndoPredictor8(uint8_t* row, size_t pixels, int samples);
void UndoPredictor16(uint16_t* row, size_t pixels, int samples);

}  // namespace murolux::tiff
