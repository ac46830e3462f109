/*
 * Merges small single-colour regions into their neighbours in repeated passes. Each pass rebuilds
 * the regions from the labels and visits the regions under the area, smallest first. For each one
 * it totals the border shared with every other colour and picks the longest. Labels change only at
 * the end of a pass, and MergeSmallRegions repeats passes until one changes nothing.
 */
#include "stencil/SmallRegions.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "stencil/RunRegions.h"

namespace murolux {

namespace {

// Recolours the small regions of one labelling, smallest first; true when any changed.
bool MergePass(TSeparations& s, int minArea) {
  const TRunRegions runs = RunsOfLabels(s.Labels.data(), s.Width, s.Height);
  const std::vector<int64_t> sizes = runs.RegionSizes();
  std::vector<uint32_t> small;
  for (int r = 0; r < runs.RegionCount; ++r)
    if (sizes[size_t(r)] < minArea) small.push_back(uint32_t(r));
  if (small.empty()) return false;
  // Stable, so regions of equal size keep the order of their first run.
  std::stable_sort(small.begin(), small.end(), [&](uint32_t a, uint32_t b) { return sizes[a] < sizes[b]; });

  // The runs of each region, and the row of each run.
  std::vector<uint32_t> first(size_t(runs.RegionCount) + 1, 0), order(runs.Runs.size()), rowOf(runs.Runs.size());
  for (uint32_t region : runs.Region) ++first[region + 1];
  // A counting sort of runs by region: run counts 2, 1, 3 give start offsets 0, 2, 3, 6.
  std::partial_sum(first.begin(), first.end(), first.begin());
  {
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    for (uint32_t i = 0; i < runs.Runs.size(); ++i) order[next[runs.Region[i]]++] = i;
  }
  for (int y = 0; y < s.Height; ++y)
    for (uint32_t i = runs.RowStart[size_t(y)]; i < runs.RowStart[size_t(y) + 1]; ++i) rowOf[i] = uint32_t(y);

  std::vector<uint8_t> colour(size_t(runs.RegionCount));
  // All runs of a region share one value, because JoinRegions joins only equal values.
  for (size_t i = 0; i < runs.Runs.size(); ++i) colour[runs.Region[i]] = runs.Values[i];
  std::vector<bool> recoloured(size_t(runs.RegionCount), false);
  bool changed = false;
  // Indexed by colour; labels are bytes, so 256 entries cover every one.
  std::array<int64_t, kMaxSeparations> border{};
  for (uint32_t r : small) {
    border.fill(0);
    bool joined = false;  // an earlier merge gave a neighbour this region's colour
    auto touch = [&](uint32_t neighbour, int64_t length) {
      const uint32_t other = runs.Region[neighbour];
      if (other == r) return;
      if (colour[other] == colour[r]) joined = true;
      else border[colour[other]] += length;
    };
    for (uint32_t k = first[r]; k < first[r + 1] && !joined; ++k) {
      const uint32_t i = order[k];
      const int y = int(rowOf[i]);
      const TRun run = runs.Runs[i];
      // The runs of a row cover it, so a neighbouring run in the same row shares exactly one pixel
      // edge.
      if (i > runs.RowStart[size_t(y)]) touch(i - 1, 1);
      if (i + 1 < runs.RowStart[size_t(y) + 1]) touch(i + 1, 1);
      for (int ny : {y - 1, y + 1}) {
        if (ny < 0 || ny >= s.Height) continue;
        const auto begin = runs.Runs.begin() + runs.RowStart[size_t(ny)];
        const auto end = runs.Runs.begin() + runs.RowStart[size_t(ny) + 1];
        // Finds the first run in the neighbouring row that ends after X0, then adds each overlap
        // as shared edge: a run [3,7) against [0,4) and [4,9) adds 1 and 3.
        auto it = std::upper_bound(begin, end, run.X0, [](int x, const TRun& t) { return x < t.X1; });
        for (; it != end && it->X0 < run.X1; ++it)
          touch(uint32_t(it - runs.Runs.begin()), std::min(run.X1, it->X1) - std::max(run.X0, it->X0));
      }
    }
    // A region that already borders its own colour is left for the next pass, which measures the
    // merged region afresh.
    if (joined) continue;
    // max_element returns the first maximum, so a tie goes to the lower index, which is the
    // lighter colour. A zero total means the region has no neighbour at all.
    const auto best = std::max_element(border.begin(), border.end());
    if (*best == 0) continue;
    colour[r] = uint8_t(best - border.begin());
    recoloured[r] = true;
    changed = true;
  }
  for (int y = 0; y < s.Height; ++y) {
    uint8_t* row = s.Labels.data() + size_t(y) * size_t(s.Width);
    for (uint32_t i = runs.RowStart[size_t(y)]; i < runs.RowStart[size_t(y) + 1]; ++i)
      if (recoloured[runs.Region[i]])
        std::fill(row + runs.Runs[i].X0, row + runs.Runs[i].X1, colour[runs.Region[i]]);
  }
  return changed;
}

}  // namespace

// With MinArea of 1 or less no region can be smaller, so no pass runs.
void MergeSmallRegions(TSeparations& Separations, int MinArea) {
  // Each merge joins two regions into one, so the passes end.
  while (MinArea > 1 && MergePass(Separations, MinArea)) {
  }
}

}  // namespace murolux
