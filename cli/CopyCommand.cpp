// murolux copy IN OUT [--native] [--keep-profile]: load IN, save OUT in the
// format of its extension.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "io/TImageIO.h"

namespace murolux::cli {

int RunCopy(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  bool native = false, keepProfile = false;
  for (const std::string& a : args) {
    if (a == "--native") {
      native = true;
    } else if (a == "--keep-profile") {
      keepProfile = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "murolux: copy: unknown option '%s'\n", a.c_str());
      return PrintUsage(true);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return PrintUsage(true);

  TImageIO io;
  io.SetNativePixelFormat(native);
  io.Params().KeepInputICCProfile = keepProfile;
  if (!LoadFileArg(io, files[0])) return kExitCannotRead;
  // The parameters the load reported (comments, compression ...) carry into the save.
  if (!SaveFileArg(io, files[1])) return kExitCannotWrite;
  return kExitOk;
}

}  // namespace murolux::cli
