#include "io/tiff/TiffDecompress.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace murolux::tiff {

void ReverseBits(uint8_t* p, size_t n) {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      int r = 0;
      for (int b = 0; b < 8; ++b)
        if (i & (1 << b)) r |= 0x80 >> b;
      t[size_t(i)] = uint8_t(r);
    }
    return t;
  }();
  for (size_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

size_t PackBitsDecodeRow(const uint8_t*& src, const uint8_t* end, uint8_t* dst, size_t rowLen) {
  size_t out = 0;
  while (out < rowLen && src < end) {
    const int n = int8_t(*src++);
    if (n >= 0) {
      const size_t len = size_t(n) + 1;
      const size_t avail = size_t(end - src);
      const size_t take = std::min({len, avail, rowLen - out});
      std::memcpy(dst + out, src, take);
      out += take;
      src += std::min(len, avail);
    } else if (n != -128) {
      if (src == end) break;
      const size_t len = size_t(1 - n);
      const size_t take = std::min(len, rowLen - out);
      std::memset(dst + out, *src++, take);
      out += take;
    }
  }
  return out;
}

int64_t LzwDecode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) {
  constexpr uint32_t kClear = 256, kEnd = 257, kFirst = 258, kTableSize = 4096;
  // Every string of the table is a run of bytes already written to dst, kept
  // as its start and length: a new entry (the previous string plus the first
  // byte of the next) is exactly the bytes from the previous string's start.
  std::array<size_t, kTableSize> start;
  std::array<uint32_t, kTableSize> length;
  std::fill(length.begin(), length.begin() + 256, 1u);

  // Early writers packed codes least significant bit first and widened them
  // one code later; their strips start with a Clear code read that way.
  const bool compat = srcLen >= 2 && src[0] == 0 && (src[1] & 1) != 0;
  const uint32_t widen = compat ? 0 : 1;
  uint64_t acc = 0;
  int bits = 0;
  size_t pos = 0;
  int width = 9;
  uint32_t next = kFirst;
  uint32_t prev = kClear;  // no previous string
  size_t out = 0;

  while (out < dstLen) {
    while (bits < width) {
      if (pos >= srcLen) return int64_t(out);  // the data end: what there is stays
      if (compat) acc |= uint64_t(src[pos++]) << bits;
      else acc = acc << 8 | src[pos++];
      bits += 8;
    }
    uint32_t code;
    if (compat) {
      code = uint32_t(acc) & ((1u << width) - 1);
      acc >>= width;
    } else {
      code = uint32_t(acc >> (bits - width)) & ((1u << width) - 1);
    }
    bits -= width;

    if (code == kClear) {
      next = kFirst;
      width = 9;
      prev = kClear;
      continue;
    }
    if (code == kEnd) return int64_t(out);
    if (prev == kClear) {
      if (code > 255) return -1;  // undefined right after Clear
      dst[out++] = uint8_t(code);
      prev = code;
      continue;
    }
    if (code > next) return int64_t(out);

    // The previous string is the last one written (a cut string ends the loop).
    const size_t prevPos = out - length[prev];
    const size_t len = code < 256 ? 1 : code == next ? length[prev] + 1 : length[code];
    const size_t take = std::min(len, dstLen - out);
    if (code < 256) {
      dst[out] = uint8_t(code);
    } else if (code == next) {
      // Previous string plus its own first byte: an overlapping forward copy.
      for (size_t i = 0; i < take; ++i) dst[out + i] = dst[prevPos + i];
    } else {
      std::memcpy(dst + out, dst + start[code], take);
    }
    // A full table takes no more entries until the next Clear (some
    // writers send that Clear late).
    if (next < kTableSize) {
      start[next] = prevPos;
      length[next] = length[prev] + 1;
      ++next;
    }
    out += take;
    prev = code;
    if (next + widen >= (1u << width) && width < 12) ++width;
  }
  return int64_t(out);
}

struct TInflater::TState {
  z_stream Zs{};
  bool Open = false;
  bool Ended = false;
  size_t InLeft = 0;
};

TInflater::TInflater(const uint8_t* src, size_t srcLen) : fState(std::make_unique<TState>()) {
  fState->Open = inflateInit(&fState->Zs) == Z_OK;
  fState->Zs.next_in = const_cast<Bytef*>(src);
  fState->InLeft = srcLen;
}

TInflater::~TInflater() {
  if (fState->Open) inflateEnd(&fState->Zs);
}

int64_t TInflater::Read(uint8_t* dst, size_t n) {
  TState& st = *fState;
  if (!st.Open) return -1;
  z_stream& zs = st.Zs;
  zs.next_out = dst;
  size_t outLeft = n;
  while (outLeft > 0 && !st.Ended) {
    const uInt inChunk = uInt(std::min<size_t>(st.InLeft, UINT_MAX));
    const uInt outChunk = uInt(std::min<size_t>(outLeft, UINT_MAX));
    zs.avail_in = inChunk;
    zs.avail_out = outChunk;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const bool moved = zs.avail_in != inChunk || zs.avail_out != outChunk;
    st.InLeft -= inChunk - zs.avail_in;
    outLeft -= outChunk - zs.avail_out;
    if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && !moved)) st.Ended = true;  // the data end
    else if (rc != Z_OK && rc != Z_BUF_ERROR) return -1;
  }
  return int64_t(n - outLeft);
}

int64_t InflateStrip(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) {
  return TInflater(src, srcLen).Read(dst, dstLen);
}

int64_t LzmaDecodeStrip(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) {
  // The stream's header names its dictionary size; a damaged one must not
  // make the decoder take gigabytes. xz's largest preset needs 65 MiB.
  constexpr uint64_t kMemoryLimit = uint64_t(256) << 20;
  lzma_stream zs = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&zs, kMemoryLimit, 0) != LZMA_OK) return -1;
  zs.next_in = src;
  zs.avail_in = srcLen;
  zs.next_out = dst;
  zs.avail_out = dstLen;
  const lzma_ret rc = lzma_code(&zs, LZMA_FINISH);
  const size_t written = dstLen - zs.avail_out;
  lzma_end(&zs);
  // A stream that ends early, or goes on past the output, is not an error.
  return rc == LZMA_OK || rc == LZMA_STREAM_END || rc == LZMA_BUF_ERROR ? int64_t(written) : -1;
}

int64_t ZstdDecodeStrip(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen) {
  const std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
  if (context == nullptr) return -1;
  ZSTD_inBuffer in{src, srcLen, 0};
  ZSTD_outBuffer out{dst, dstLen, 0};
  while (in.pos < in.size && out.pos < out.size) {
    const size_t inBefore = in.pos, outBefore = out.pos;
    const size_t rc = ZSTD_decompressStream(context.get(), &out, &in);
    if (ZSTD_isError(rc)) return -1;
    if (in.pos == inBefore && out.pos == outBefore) break;  // a frame cut short
  }
  return int64_t(out.pos);
}

void UndoPredictor8(uint8_t* row, size_t pixels, int samples) {
  const size_t n = pixels * size_t(samples);
  for (size_t i = size_t(samples); i < n; ++i) row[i] = uint8_t(row[i] + row[i - size_t(samples)]);
}

void UndoPredictor16(uint16_t* row, size_t pixels, int samples) {
  const size_t n = pixels * size_t(samples);
  for (size_t i = size_t(samples); i < n; ++i) row[i] = uint16_t(row[i] + row[i - size_t(samples)]);
}

}  // namespace murolux::tiff
