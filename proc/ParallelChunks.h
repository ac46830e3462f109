#pragma once
// Splits [0, count) into chunks worked on by every core. The calling thread
// works too and is the only one that calls onProgress (with the number of
// chunks finished so far), so progress handlers stay on the caller's thread.
// Should the caller's work or onProgress throw, the workers stop taking chunks
// and are joined before the exception leaves.

#include <functional>

namespace murolux {

// Worker threads used besides the caller; at least 0.
int ExtraWorkerCount();

void ParallelChunks(int count, int chunkCount, const std::function<void(int begin, int end)>& work,
                    const std::function<void(int chunksDone, int chunkCount)>& onProgress = {});

}  // namespace murolux
