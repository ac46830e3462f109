// murolux convert IN OUT [options]: the whole poster workflow on IN, then the
// flattened picture saved as OUT.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/ConversionArgs.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "cli/ProgressBar.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"
#include "layers/TImageView.h"

namespace murolux::cli {

int RunConvert(const std::vector<std::string>& args) {
  const TIntegerOption contrast{"--contrast", 0, 255};
  TConversionArgs conversion;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == contrast.Name) {
      const auto v = TakeInteger("convert", contrast, args, i);
      if (!v) return kExitUsage;
      conversion.Poster.Contrast = int(*v);
      continue;
    }
    switch (TakeConversionArg("convert", args, i, conversion)) {
      case TArgMatch::Taken: continue;
      case TArgMatch::Bad: return kExitUsage;
      case TArgMatch::Other: break;
    }
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "murolux: convert: unknown option '%s'\n", a.c_str());
      return PrintUsage(true);
    }
    files.push_back(a);
  }
  if (files.size() != 2) return PrintUsage(true);

  TImageView view;
  TProgressBar bar("convert");
  if (!LoadAndConvert(files[0], conversion, view, bar)) return kExitCannotRead;

  TIEBitmap flat;
  FlattenOntoWhite(view, flat);
  view.LayersClear();  // the layers are no longer needed while the picture is written
  TImageIO output(&flat);
  return SaveFileArg(output, files[1]) ? kExitOk : kExitCannotWrite;
}

}  // namespace murolux::cli
