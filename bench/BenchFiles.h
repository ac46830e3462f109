#pragma once
// Whole-file reads for the codec benchmarks' direct decoders, and the check
// on the files they write for them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "image/TResult.h"

namespace murolux {

inline std::vector<uint8_t> ReadBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> data(size_t(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
  return data;
}

// An input that cannot be written leaves nothing to measure: stop with the reason.
inline void RequireWritten(const TResult& saved) {
  if (saved) return;
  std::fprintf(stderr, "cannot write a benchmark's input: %s\n", saved.Message().c_str());
  std::exit(1);
}

}  // namespace murolux
