/*
 * Splits a reduced picture by colour in two passes over chunks of up to 64 rows. The first pass
 * gathers the distinct colours under a lock and fails past kMaxSeparations. The second labels
 * every pixel with its colour's index once the colours are sorted lightest first. SeparateColours
 * writes Out only on success, and SheetMasks then turns those labels into one bit mask per sheet.
 */
#include "stencil/Separations.h"

#include <algorithm>
#include <mutex>

#include "image/TIEBitmap.h"
#include "proc/ParallelChunks.h"

namespace murolux {

namespace {

constexpr int kRowsPerChunk = 64;

// Chunks of at most 64 rows, never fewer than one: 130 rows give 3 chunks, and 0 rows give 1.
int ChunksFor(int rows) { return std::max(1, (rows + kRowsPerChunk - 1) / kRowsPerChunk); }

uint32_t Key(TRGB c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// Finds a colour's index among a few, remembering the last hit: neighbouring
// pixels mostly share their colour.
class TColourLookup {
 public:
  explicit TColourLookup(const std::vector<uint32_t>& keys) : fKeys(keys) {}
  // -1 when absent.
  int IndexOf(uint32_t key) {
    if (fLast >= 0 && fKeys[size_t(fLast)] == key) return fLast;
    const auto it = std::find(fKeys.begin(), fKeys.end(), key);
    if (it == fKeys.end()) return -1;
    fLast = int(it - fKeys.begin());
    return fLast;
  }

 private:
  const std::vector<uint32_t>& fKeys;
  int fLast = -1;
};

}  // namespace

bool LighterThan(TRGB a, TRGB b) {
  const int la = GrayOf(a), lb = GrayOf(b);
  if (la != lb) return la > lb;
  // The key breaks gray ties, so distinct colours never compare equal, and the sorted order does
  // not depend on the order in which chunks added their colours.
  return Key(a) > Key(b);
}

TResult SeparateColours(const TIEBitmap& Reduced, TSeparations& Out) {
  if (Reduced.IsEmpty()) {
    return TResult::Failure("the picture is empty");
  }
  const TIEBitmap* source = &Reduced;
  TIEBitmap converted;
  // Any other format is copied pixel by pixel into a 24-bit bitmap, because both passes below read
  // scanlines as TRGB arrays.
  if (Reduced.PixelFormat() != TIEPixelFormat::ie24RGB) {
    if (!converted.Allocate(Reduced.Width(), Reduced.Height(), TIEPixelFormat::ie24RGB)) {
      return TResult::Failure("out of memory");
    }
    for (int y = 0; y < Reduced.Height(); ++y)
      for (int x = 0; x < Reduced.Width(); ++x) converted.SetPixel24(x, y, Reduced.PixelRGB(x, y));
    source = &converted;
  }
  const int w = source->Width(), h = source->Height();

  // The distinct colours, each chunk of rows collecting its own first.
  std::vector<uint32_t> keys;
  std::mutex keysLock;
  bool tooMany = false;
  ParallelChunks(h, ChunksFor(h), [&](int y0, int y1) {
    std::vector<uint32_t> found;
    // No 24-bit key equals UINT32_MAX, so the first pixel is always looked up; after that, a
    // stretch of one colour costs one compare per pixel.
    uint32_t last = UINT32_MAX;
    // A chunk stops once it holds 257 colours, which is enough to know the picture fails.
    for (int y = y0; y < y1 && found.size() <= size_t(kMaxSeparations); ++y) {
      const TRGB* row = reinterpret_cast<const TRGB*>(source->Scanline(y));
      for (int x = 0; x < w; ++x) {
        const uint32_t k = Key(row[x]);
        if (k == last) continue;
        last = k;
        if (std::find(found.begin(), found.end(), k) == found.end()) found.push_back(k);
        if (found.size() > size_t(kMaxSeparations)) break;
      }
    }
    std::lock_guard lock(keysLock);
    for (uint32_t k : found)
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    // The union can pass the limit even when every chunk stays under it.
    if (keys.size() > size_t(kMaxSeparations)) tooMany = true;
  });
  if (tooMany) {
    return TResult::Failure("the picture has more than " + std::to_string(kMaxSeparations) + " colours");
  }

  Out.Width = w;
  Out.Height = h;
  Out.Colours.clear();
  for (uint32_t k : keys) Out.Colours.push_back(TRGB{uint8_t(k), uint8_t(k >> 8), uint8_t(k >> 16)});
  std::sort(Out.Colours.begin(), Out.Colours.end(), LighterThan);
  keys.clear();
  // Keys is rebuilt in sorted order, so a colour's index there is its sheet number.
  for (TRGB c : Out.Colours) keys.push_back(Key(c));

  Out.Labels.assign(size_t(w) * size_t(h), 0);
  ParallelChunks(h, ChunksFor(h), [&](int y0, int y1) {
    TColourLookup lookup(keys);
    for (int y = y0; y < y1; ++y) {
      const TRGB* row = reinterpret_cast<const TRGB*>(source->Scanline(y));
      uint8_t* labels = Out.Labels.data() + size_t(y) * size_t(w);
      // On success no chunk stopped early, so every pixel's colour is in keys, IndexOf never gives
      // -1 here, and indices up to 255 fit a byte.
      for (int x = 0; x < w; ++x) labels[x] = uint8_t(lookup.IndexOf(Key(row[x])));
    }
  });
  return TResult::Ok();
}

std::vector<TBitMask> SheetMasks(const TSeparations& Separations, TStencilLayering Layering) {
  const int w = Separations.Width, h = Separations.Height;
  const int n = int(Separations.Colours.size());
  std::vector<TBitMask> masks;
  masks.reserve(size_t(n));
  for (int i = 0; i < n; ++i) masks.emplace_back(w, h);
  // Each call touches only rows y0 to y1 of every mask. Under Overlap the sheets are widened from
  // the darkest down: with three sheets, sheet 1 takes sheet 2 first, then sheet 0 takes sheet 1,
  // which already holds sheet 2.
  ParallelChunks(h, ChunksFor(h), [&](int y0, int y1) {
    std::vector<uint64_t*> rows(static_cast<size_t>(n));
    for (int y = y0; y < y1; ++y) {
      for (int i = 0; i < n; ++i) rows[size_t(i)] = masks[size_t(i)].Row(y);
      const uint8_t* labels = Separations.Labels.data() + size_t(y) * size_t(w);
      // Sets the pixel's bit in its own sheet's mask, as Set would, but through the cached row
      // pointer.
      for (int x = 0; x < w; ++x) rows[labels[x]][x >> 6] |= TBitMask::BitOf(x);
      // Overlap: each sheet also opens where every darker sheet does.
      if (Layering == TStencilLayering::Overlap)
        for (int i = n - 2; i >= 0; --i)
          for (int k = 0; k < masks[0].WordsPerRow(); ++k) rows[size_t(i)][k] |= rows[size_t(i) + 1][k];
    }
  });
  return masks;
}

}  // namespace murolux
