// murolux copy IN OUT [--native] [--page N]: load IN (its image N, counted
// from 0, in a file of several), save OUT in the format of its extension.

#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "io/TImageIO.h"

namespace murolux::cli {

int RunCopy(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  bool native = false;
  std::optional<int64_t> page = 0;
  bool pageFollows = false;
  for (const std::string& a : args) {
    if (pageFollows) {
      page = ParseInteger(a, 0, INT32_MAX);
      pageFollows = false;
      if (!page) {
        std::fprintf(stderr, "murolux: copy: --page needs a number from 0, not '%s'\n", a.c_str());
        return PrintUsage(true);
      }
    } else if (a == "--page") {
      pageFollows = true;
    } else if (a == "--native") {
      native = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "murolux: copy: unknown option '%s'\n", a.c_str());
      return PrintUsage(true);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2 || pageFollows) return PrintUsage(true);

  TImageIO io;
  io.SetNativePixelFormat(native);
  io.Params().SetImageIndex(int32_t(*page));
  if (!LoadFileArg(io, files[0])) return kExitCannotRead;
  // The parameters the load reported (comments, compression ...) carry into the save.
  if (!SaveFileArg(io, files[1])) return kExitCannotWrite;
  return kExitOk;
}

}  // namespace murolux::cli
