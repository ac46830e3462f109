/*
 * Wraps the image loader's load and save so that each failure prints one "murolux: cannot ..."
 * line naming the file and the reason, and returns false for the subcommand to turn into its exit
 * code.
 */
#include "cli/FileArgs.h"

#include <cstdio>

#include "io/TImageIO.h"

namespace murolux::cli {

namespace {

const char* ReasonOf(const TResult& result) {
  // A result with an empty message is reported as "unknown error", so the printed line never ends
  // in a bare colon.
  return result.Message().empty() ? "unknown error" : result.Message().c_str();
}

}  // namespace

bool LoadFileArg(TImageIO& io, const std::string& fileName) {
  const TResult loaded = io.LoadFromFile(fileName);
  if (loaded) return true;
  std::fprintf(stderr, "murolux: cannot read '%s': %s\n", fileName.c_str(), ReasonOf(loaded));
  return false;
}

bool SaveFileArg(TImageIO& io, const std::string& fileName) {
  // The front ignores an empty name without a word; here it is an error.
  if (fileName.empty()) {
    std::fprintf(stderr, "murolux: cannot write '': no file name\n");
    return false;
  }
  const TResult saved = io.SaveToFile(fileName);
  if (saved) return true;
  std::fprintf(stderr, "murolux: cannot write '%s': %s\n", fileName.c_str(), ReasonOf(saved));
  return false;
}

}  // namespace murolux::cli
