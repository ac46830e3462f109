/*
 * Builds a palette of up to NCol colours. The constructor counts pixels into a 32x32x32 histogram
 * of 5-bit cells, then keeps splitting the box with the largest Measure (the squared deviation of
 * its pixels, divided by the image's pixel count) until there are enough boxes or none can split.
 * The mean of each box becomes a palette entry, and fInverseMap points each of its cells at that
 * entry.
 */
#include "proc/QuantizerBoxSplit.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "image/Limits.h"
#include "image/TIEBitmap.h"
#include "proc/ParallelChunks.h"

namespace murolux {

namespace {
// The score of an axis that cannot be split; no real split scores this high.
constexpr double kNoSplit = 17523.6;
}  // namespace

TIEBoxSplitQuantizer::TIEBoxSplitQuantizer(const TIEBitmap& Src, TRGB* ColorMap, int NCol) : fHistogram(32768, 0) {
  const int w = Src.Width(), h = Src.Height();
  fTotal = double(int64_t(w) * h);
  // Counts add up in any order, so each core counts its own rows.
  std::mutex merge;
  // Uses one chunk per thread. Each chunk counts into its own vector and adds it to fHistogram
  // under the mutex.
  ParallelChunks(h, ExtraWorkerCount() + 1, [&](int y0, int y1) {
    std::vector<uint32_t> counts(fHistogram.size(), 0);
    for (int y = y0; y < y1; ++y) {
      const TRGB* row = reinterpret_cast<const TRGB*>(Src.Scanline(y));
      for (int x = 0; x < w; ++x) ++counts[size_t(CellOf(row[x].r >> 3, row[x].g >> 3, row[x].b >> 3))];
    }
    const std::lock_guard<std::mutex> lock(merge);
    for (size_t i = 0; i < counts.size(); ++i) fHistogram[i] += counts[i];
  });

  const int wanted = std::min(NCol, kMaxBoxes);
  fBoxes.reserve(size_t(wanted));
  fBoxes.emplace_back();
  TBox& first = fBoxes[0];
  // The first box spans the whole cube, and its histogram for each channel is the sum of the cell
  // counts along that channel.
  for (int r = 0; r < 32; ++r)
    for (int g = 0; g < 32; ++g)
      for (int b = 0; b < 32; ++b) {
        const int64_t n = fHistogram[size_t(CellOf(r, g, b))];
        first.Hist[0][r] += n;
        first.Hist[1][g] += n;
        first.Hist[2][b] += n;
      }
  first.Count = int64_t(w) * h;
  ComputeStatistics(first);

  while (int(fBoxes.size()) < wanted) {
    int chosen = -1;
    double largest = 0;
    for (int i = 0; i < int(fBoxes.size()); ++i)
      if (fBoxes[size_t(i)].Measure > largest) {
        largest = fBoxes[size_t(i)].Measure;
        chosen = i;
      }
    if (chosen < 0) break;
    SplitBox(chosen);
  }

  for (size_t i = 0; i < fBoxes.size(); ++i) {
    const TBox& box = fBoxes[i];
    // Means are in cell units, so a red mean of 10.4 rounds to 10 and becomes 80.
    ColorMap[i].r = uint8_t(RoundClamp(box.Mean[0], 0, 31) * 8);
    ColorMap[i].g = uint8_t(RoundClamp(box.Mean[1], 0, 31) * 8);
    ColorMap[i].b = uint8_t(RoundClamp(box.Mean[2], 0, 31) * 8);
    for (int r = box.Lo[0]; r < box.Hi[0]; ++r)
      for (int g = box.Lo[1]; g < box.Hi[1]; ++g)
        for (int b = box.Lo[2]; b < box.Hi[2]; ++b) fInverseMap[size_t(CellOf(r, g, b))] = uint8_t(i);
  }
}

void TIEBoxSplitQuantizer::ComputeStatistics(TBox& box) const {
  if (box.Count == 0) {
    box.Measure = 0;
    return;
  }
  const double count = double(box.Count);
  double measure = 0;
  for (int c = 0; c < 3; ++c) {
    double s1 = 0, s2 = 0;
    for (int v = box.Lo[c]; v < box.Hi[c]; ++v) {
      const double n = double(box.Hist[c][v]);
      s1 += v * n;
      s2 += double(v * v) * n;
    }
    box.Mean[c] = s1 / count;
    measure += s2 - box.Mean[c] * box.Mean[c] * count;
  }
  box.Measure = measure / fTotal;
}

bool TIEBoxSplitQuantizer::SplitAxis(const TBox& box, int axis, TBox& first, TBox& second) const {
  const int lo = box.Lo[axis], hi = box.Hi[axis];
  if (lo + 1 == hi) return false;
  const double mean = box.Mean[axis];
  const int64_t total = box.Count;
  const int64_t* hist = box.Hist[axis];
  // Candidate cuts lie between the points halfway from each end to the mean: lo 0, hi 32 and mean
  // 10 give a = 5 and b = 21.
  const int a = RoundClamp((lo + mean) * 0.5, 0, 32);
  const int b = RoundClamp((hi + mean) * 0.5, 0, 32);

  int64_t s = 0;
  for (int v = lo; v < a; ++v) s += hist[v];
  double best = -1.0, t = 0.0;
  int split = a;
  int64_t countA = total;
  // The sum reaches the box's count at its last non-empty cell, so v stays below 32.
  for (int v = a; v <= b && v < 32; ++v) {
    s += hist[v];
    if (s == total) break;
    // The score weighs the squared gap between the mean and the running t by the ratio of pixels
    // at or below v to those above it. The best v closes the first half, which is why split is
    // raised by one.
    t += double(v) * double(hist[v]) / double(total);
    const double d = mean - t;
    const double score = double(s) / double(total - s) * (d * d);
    if (score > best) {
      best = score;
      split = v;
      countA = s;
    }
  }
  ++split;

  first = box;
  first.Hi[axis] = split;
  first.Count = countA;
  second = box;
  second.Lo[axis] = split;
  second.Count = total - countA;
  // If the sum reached the count at the first candidate, no cut was scored, so countA stays at the
  // whole count and the split is refused.
  if (first.Count == 0 || second.Count == 0) return false;

  // The first half is counted afresh from the cells in its cube, and the same counts are taken off
  // the second half's copy of the parent's histograms.
  for (auto& channel : first.Hist) std::fill(std::begin(channel), std::end(channel), 0);
  for (int r = first.Lo[0]; r < first.Hi[0]; ++r)
    for (int g = first.Lo[1]; g < first.Hi[1]; ++g)
      for (int bl = first.Lo[2]; bl < first.Hi[2]; ++bl) {
        const int64_t n = fHistogram[size_t(CellOf(r, g, bl))];
        first.Hist[0][r] += n;
        first.Hist[1][g] += n;
        first.Hist[2][bl] += n;
        second.Hist[0][r] -= n;
        second.Hist[1][g] -= n;
        second.Hist[2][bl] -= n;
      }

  for (TBox* candidate : {&first, &second}) {
    for (int c = 0; c < 3; ++c) {
      // Each half's bounds shrink to the span of its non-empty cells, so later cuts and the
      // inverse map skip the empty ends.
      int low = 0, high = 31;
      while (low < 32 && candidate->Hist[c][low] == 0) ++low;
      while (high >= 0 && candidate->Hist[c][high] == 0) --high;
      candidate->Lo[c] = low;
      candidate->Hi[c] = high + 1;
    }
    ComputeStatistics(*candidate);
  }
  return true;
}

bool TIEBoxSplitQuantizer::SplitBox(int index) {
  TBox& box = fBoxes[size_t(index)];
  if (box.Measure == 0 || box.Count == 0) {
    box.Measure = 0;
    return false;
  }
  TBox firsts[3], seconds[3];
  double scores[3];
  for (int c = 0; c < 3; ++c)
    scores[c] = SplitAxis(box, c, firsts[c], seconds[c]) ? firsts[c].Measure + seconds[c].Measure : kNoSplit;

  int axis = -1;
  if (scores[0] < kNoSplit && scores[0] <= scores[1] && scores[0] <= scores[2]) axis = 0;
  else if (scores[1] < kNoSplit && scores[1] <= scores[0] && scores[1] <= scores[2]) axis = 1;
  else if (scores[2] < kNoSplit) axis = 2;
  if (axis < 0) {
    box.Measure = 0;
    return false;
  }
  // The first half takes the box's place and the second is appended, so earlier box indices never
  // change.
  box = firsts[axis];
  fBoxes.push_back(seconds[axis]);
  return true;
}

}  // namespace murolux
