// murolux copy IN OUT [--native] [--frame N] [--page N] [--keep-profile]: load
// IN (its frame N, or page N of a multi-page TIFF), save OUT in the format of
// its extension.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "io/TImageIO.h"

namespace murolux::cli {

int RunCopy(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  bool native = false, keepProfile = false;
  int64_t frame = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--native") {
      native = true;
    } else if (a == "--keep-profile") {
      keepProfile = true;
    } else if (a == "--frame" || a == "--page") {  // one image index for both
      const auto v = i + 1 < args.size() ? ParseInteger(args[++i], 0, INT32_MAX) : std::nullopt;
      if (!v) {
        std::fprintf(stderr, "murolux: copy: %s needs a %s number from 0\n", a.c_str(),
                     a == "--frame" ? "frame" : "page");
        return kExitUsage;
      }
      frame = *v;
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
  io.Params().SetImageIndex(int32_t(frame));
  io.Params().KeepInputICCProfile = keepProfile;
  if (!LoadFileArg(io, files[0])) return kExitCannotRead;
  // The parameters the load reported (comments, compression ...) carry into the save.
  if (!SaveFileArg(io, files[1])) return kExitCannotWrite;
  return kExitOk;
}

}  // namespace murolux::cli
