/*
 * Encoders for TIFF strip data: PackBits row by row, LZW through a hashed dictionary, Deflate
 * through a streaming zlib wrapper, LZMA and Zstandard in one call each, plus the 8-bit horizontal
 * predictor and CodedSizeBound for sizing output buffers. Every encoder appends to the caller's
 * vector and leaves bytes already in it alone. A TDeflater keeps one zlib stream across Add calls,
 * and the stream is only complete after Finish.
 */
#include "io/tiff/TiffCompress.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "io/tiff/TiffImage.h"

namespace murolux::tiff {

// literalStart marks the first byte not yet emitted; bytes pile up as literals until a run of 4 or
// more forces a flush, so runs of 2 or 3 stay inside literals. Example: "AAAAB" gives run header
// 0xFD (1 - 4) and 'A', then literal header 0 and 'B'.
void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
  size_t literalStart = 0;
  auto flushLiteral = [&](size_t end) {
    while (literalStart < end) {
      // Literals go out in pieces of at most 128 bytes, each led by its length minus one (0 to
      // 127).
      const size_t len = std::min<size_t>(128, end - literalStart);
      out.push_back(uint8_t(len - 1));
      out.insert(out.end(), row + literalStart, row + literalStart + len);
      literalStart += len;
    }
  };
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 4) {
      flushLiteral(i);
      out.push_back(uint8_t(1 - int(run)));
      out.push_back(row[i]);
      i += run;
      literalStart = i;
    } else {
      // A short run stays pending as literal data; literalStart does not move.
      i += run;
    }
  }
  flushLiteral(n);
}

namespace {

// Builds the LZW dictionary in an open-addressing hash table: each slot holds a generation-tagged
// key of prefix code and next byte, and fCodes the code given to that string. prefix is the code
// of the longest string matched so far.
class TLzwEncoder {
 public:
  explicit TLzwEncoder(std::vector<uint8_t>& out) : fOut(out) { fSlots.fill(0); }

  void Encode(const uint8_t* data, size_t n) {
    Put(kClear);
    if (n == 0) {
      Put(kEnd);
      Flush();
      return;
    }
    uint32_t prefix = data[0];
    for (size_t i = 1; i < n; ++i) {
      const uint8_t c = data[i];
      // Codes stay below 4094, so prefix fits 12 bits and prefix << 8 | c fills bits 0 to 19,
      // leaving the generation above it.
      const uint32_t key = fGeneration << 20 | prefix << 8 | c;
      // Multiplicative hashing keeps the top 14 bits of the product as the slot; collisions probe
      // linearly.
      uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);
      // Slots of older generations count as empty.
      while ((fSlots[slot] >> 20) == fGeneration && fSlots[slot] != key) slot = (slot + 1) & (kSlotCount - 1);
      if (fSlots[slot] == key) {
        prefix = fCodes[slot];
        continue;
      }
      // The string is new: emit the code of its longest known prefix, record prefix plus c under
      // the next code, and restart matching from c.
      Put(prefix);
      fSlots[slot] = key;
      fCodes[slot] = uint16_t(fNext);
      Grow();
      prefix = c;
    }
    Put(prefix);
    Grow();  // the decoder adds an entry on this code too: End must use its width
    Put(kEnd);
    Flush();
  }

 private:
  static constexpr uint32_t kClear = 256, kEnd = 257, kFirst = 258, kFull = 4094;
  static constexpr int kSlotBits = 14;
  static constexpr uint32_t kSlotCount = 1u << kSlotBits;

  // One more table entry: widen early, or clear a full table. A clear starts
  // a new generation instead of emptying the slots.
  void Grow() {
    ++fNext;
    // At 4094 entries a Clear is written, still at the current width, before going back to 9-bit
    // codes from 258.
    if (fNext == kFull) {
      Put(kClear);
      // The generation field is 12 bits wide; after 4095 the slots are truly zeroed and counting
      // restarts at 1, which zeroed slots (generation 0) never match.
      if (++fGeneration == 4096) {
        fSlots.fill(0);
        fGeneration = 1;
      }
      fNext = kFirst;
      fWidth = 9;
    } else if (fNext > (1u << fWidth) - 1) {
      ++fWidth;
    }
  }

  // Codes are packed most significant bit first; fewer than 8 pending bits stay after each call,
  // and bits already written simply shift out of the 64-bit accumulator.
  void Put(uint32_t code) {
    fAcc = fAcc << fWidth | code;
    fBits += fWidth;
    while (fBits >= 8) {
      fBits -= 8;
      fOut.push_back(uint8_t(fAcc >> fBits));
    }
  }

  // Pads the last partial byte with zero bits on the right.
  void Flush() {
    if (fBits > 0) fOut.push_back(uint8_t(fAcc << (8 - fBits)));
    fBits = 0;
  }

  std::vector<uint8_t>& fOut;
  std::array<uint32_t, kSlotCount> fSlots;  // generation << 20 | prefix << 8 | byte
  std::array<uint16_t, kSlotCount> fCodes{};
  uint32_t fGeneration = 1;
  uint32_t fNext = kFirst;
  int fWidth = 9;
  uint64_t fAcc = 0;
  int fBits = 0;
};

}  // namespace

void LzwEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out) { TLzwEncoder(out).Encode(data, n); }

struct TDeflater::TState {
  z_stream Zs{};
  bool Open = false;
  std::vector<uint8_t> Chunk = std::vector<uint8_t>(65536);  // zlib's output, appended to the caller's
};

TDeflater::TDeflater(int level) : fState(std::make_unique<TState>()) {
  // Level 0 maps to Z_BEST_SPEED, 2 to Z_BEST_COMPRESSION, and any other value to
  // Z_DEFAULT_COMPRESSION.
  const int zlevel = level == 0 ? Z_BEST_SPEED : level == 2 ? Z_BEST_COMPRESSION : Z_DEFAULT_COMPRESSION;
  // A failed init leaves Open false, which makes every Run return false and the destructor skip
  // deflateEnd.
  fState->Open = deflateInit(&fState->Zs, zlevel) == Z_OK;
}

TDeflater::~TDeflater() {
  if (fState->Open) deflateEnd(&fState->Zs);
}

// Feeds input in pieces of at most UINT_MAX bytes, since avail_in is a uInt, and drains the 64 KiB
// chunk into out after every deflate call; the requested flush goes only with the last piece.
bool TDeflater::Run(const uint8_t* data, size_t n, int flush, std::vector<uint8_t>& out) {
  if (!fState->Open) return false;
  z_stream& zs = fState->Zs;
  zs.next_in = const_cast<Bytef*>(data);
  size_t inLeft = n;
  for (;;) {
    const uInt inChunk = uInt(std::min<size_t>(inLeft, UINT_MAX));
    zs.avail_in = inChunk;
    std::vector<uint8_t>& chunk = fState->Chunk;
    zs.next_out = chunk.data();
    zs.avail_out = uInt(chunk.size());
    const int rc = deflate(&zs, inLeft == inChunk ? flush : Z_NO_FLUSH);
    out.insert(out.end(), chunk.begin(), chunk.end() - zs.avail_out);
    // Counts what deflate consumed from this piece; next_in has already moved past it.
    inLeft -= inChunk - zs.avail_in;
    if (rc == Z_STREAM_END) return true;
    // Z_BUF_ERROR only means no progress was possible and is not fatal. With Z_NO_FLUSH the call
    // ends once input is gone and deflate left room in the chunk; with Z_FINISH it loops until
    // Z_STREAM_END.
    if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
    if (inLeft == 0 && zs.avail_out != 0 && flush == Z_NO_FLUSH) return true;
  }
}

bool TDeflater::Add(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
  return Run(data, n, Z_NO_FLUSH, out);
}

bool TDeflater::Finish(std::vector<uint8_t>& out) { return Run(nullptr, 0, Z_FINISH, out); }

// Grows out by the worst-case bound, encodes straight into the new tail at preset 6 with no
// integrity check, then trims to the bytes reported written.
bool LzmaEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  out.resize(start + lzma_stream_buffer_bound(n));
  size_t written = 0;
  const lzma_ret rc = lzma_easy_buffer_encode(6, LZMA_CHECK_NONE, nullptr, data, n, out.data() + start, &written,
                                              out.size() - start);
  out.resize(start + written);
  return rc == LZMA_OK;
}

bool ZstdEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  out.resize(start + ZSTD_compressBound(n));
  const size_t rc = ZSTD_compress(out.data() + start, out.size() - start, data, n, 9);
  // On error the tail is cut back to start, so out is as it was before the call.
  out.resize(ZSTD_isError(rc) ? start : start + rc);
  return !ZSTD_isError(rc);
}

// raw is the uncompressed strip size; each case gives its coder's worst case, and tags not listed
// just return raw. PackBits example: 300-byte rows allow 303 bytes each.
uint64_t CodedSizeBound(uint32_t compression, uint64_t rowBytes, uint64_t rows) {
  const uint64_t raw = rowBytes * rows;
  switch (compression) {
    case compPackBits:
      return rows * (rowBytes + (rowBytes + 127) / 128);  // a count byte per 128 literals
    // At most one code of at most 12 bits per byte, a Clear code per 3836
    // codes, and the first Clear and End.
    case compLZW:
      return raw + raw / 2 + raw / 1024 + 16;
    case compAdobeDeflate:
    case compDeflate:
      return compressBound(uLong(raw));
    case compLZMA:
      return lzma_stream_buffer_bound(raw);
    case compZstd:
      return ZSTD_compressBound(raw);
    // At most 7 bits per pixel (a vertical code for every pixel), and per row
    // an end-of-line code, a tag bit, a white run of 0 and the padding.
    case compCCITTRLE:
    case compCCITTFax3:
    case compCCITTFax4:
      // Example: 2 rows of 100 bytes allow 2 x (800 + 8) + 64 = 1680 bytes.
      return rows * (rowBytes * 8 + 8) + 64;
    default:
      return raw;
  }
}

// Goes right to left so each byte is differenced against its still unchanged left neighbour; the
// first pixel's samples stay as they are. With 3 samples, 10 20 30 14 25 33 becomes 10 20 30 4 5
// 3.
void ApplyPredictor8(uint8_t* row, size_t pixels, int samples) {
  const size_t s = size_t(samples);
  for (size_t i = pixels * s; i-- > s;) row[i] = uint8_t(row[i] - row[i - s]);
}

}  // namespace murolux::tiff
