#include "cli/FileArgs.h"

#include <cstdio>

#include "io/TImageIO.h"

namespace murolux::cli {

namespace {

const char* ReasonOf(const TImageIO& io) {
  return io.ErrorMessage().empty() ? "unknown error" : io.ErrorMessage().c_str();
}

}  // namespace

bool LoadFileArg(TImageIO& io, const std::string& fileName) {
  io.LoadFromFile(fileName);
  if (!io.Aborting()) return true;
  std::fprintf(stderr, "murolux: cannot read '%s': %s\n", fileName.c_str(), ReasonOf(io));
  return false;
}

bool SaveFileArg(TImageIO& io, const std::string& fileName) {
  // The front ignores an empty name without a word; here it is an error.
  if (fileName.empty()) {
    std::fprintf(stderr, "murolux: cannot write '': no file name\n");
    return false;
  }
  io.SaveToFile(fileName);
  if (!io.Aborting()) return true;
  std::fprintf(stderr, "murolux: cannot write '%s': %s\n", fileName.c_str(), ReasonOf(io));
  return false;
}

}  // namespace murolux::cli
