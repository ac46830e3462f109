#pragma once
// Whole-file reads for the codec benchmarks' direct decoders.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace murolux {

inline std::vector<uint8_t> ReadBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> data(size_t(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
  return data;
}

}  // namespace murolux
