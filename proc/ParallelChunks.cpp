/*
 * Runs a job over an index range on threads made for each call. Chunks are handed out through an
 * atomic counter, so a faster thread takes more of them.
 */
#include "proc/ParallelChunks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace murolux {

int ExtraWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may report 0 or 1, which gives no extra workers; at most 16 cores count,
  // so there are at most 15 extras.
  return cores > 1 ? int(std::min(cores, 16u)) - 1 : 0;
}

void ParallelChunks(int count, int chunkCount, const std::function<void(int, int)>& work,
                    const std::function<void(int, int)>& onProgress) {
  if (count <= 0) return;
  chunkCount = std::clamp(chunkCount, 1, count);
  std::atomic<int> next{0}, done{0};
  auto runChunk = [&](int c) {
    // Chunk c covers count*c/chunkCount up to count*(c+1)/chunkCount, computed in 64 bits. A count
    // of 10 in 3 chunks gives 0-3, 3-6 and 6-10.
    const int begin = int(int64_t(count) * c / chunkCount);
    const int end = int(int64_t(count) * (c + 1) / chunkCount);
    work(begin, end);
    done.fetch_add(1);
  };
  auto worker = [&] {
    for (int c = next.fetch_add(1); c < chunkCount; c = next.fetch_add(1)) runChunk(c);
  };
  std::vector<std::thread> threads;
  const int extra = std::min(ExtraWorkerCount(), chunkCount - 1);
  for (int i = 0; i < extra; ++i) threads.emplace_back(worker);
  try {
    for (int c = next.fetch_add(1); c < chunkCount; c = next.fetch_add(1)) {
      runChunk(c);
      if (onProgress) onProgress(done.load(), chunkCount);
    }
  } catch (...) {
    // A cancelling progress handler (or a failed chunk): hand out no more
    // chunks and let the workers finish theirs before the stack unwinds.
    next.store(chunkCount);
    for (std::thread& t : threads) t.join();
    throw;
  }
  for (std::thread& t : threads) t.join();
  if (onProgress) onProgress(chunkCount, chunkCount);
}

}  // namespace murolux
