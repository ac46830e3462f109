// murolux convert IN OUT [options]: the whole poster workflow on IN, then the
// flattened picture saved as OUT.

#include <malloc.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "cli/ProgressBar.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"
#include "layers/TImageView.h"
#include "proc/PosterConversion.h"
#include "proc/TImageProc.h"

namespace murolux::cli {

namespace {

struct TIntegerOption {
  const char* Name;
  int64_t Lo, Hi;
};

int BadValue(const TIntegerOption& o) {
  std::fprintf(stderr, "murolux: convert: %s needs an integer from %lld to %lld\n", o.Name, (long long)o.Lo,
               (long long)o.Hi);
  return kExitUsage;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  const TIntegerOption colours{"--colours", 3, 16}, smoothing{"--smoothing", 0, 16},
      contrast{"--contrast", 0, 255}, randomize{"--randomize", 0, UINT32_MAX};
  TPosterOptions options;
  std::optional<uint32_t> seed;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--auto-enhance") {
      options.AutoEnhance = true;
      continue;
    }
    const TIntegerOption* option = nullptr;
    for (const TIntegerOption* o : {&colours, &smoothing, &contrast, &randomize})
      if (a == o->Name) option = o;
    if (option) {
      if (i + 1 == args.size()) return BadValue(*option);
      const auto v = ParseInteger(args[++i], option->Lo, option->Hi);
      if (!v) return BadValue(*option);
      if (option == &colours) options.Colours = int(*v);
      if (option == &smoothing) options.Smoothing = int(*v);
      if (option == &contrast) options.Contrast = int(*v);
      if (option == &randomize) seed = uint32_t(*v);
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "murolux: convert: unknown option '%s'\n", a.c_str());
      return PrintUsage(true);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return PrintUsage(true);

  // Freed working images stay with the allocator for the next step, which then
  // reuses pages already mapped instead of faulting fresh ones in.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);

  TImageView view;
  {
    TImageIO input(view.IEBitmap());
    if (!LoadFileArg(input, files[0])) return kExitCannotRead;
    view.SetDPI(input.Params().DpiX(), input.Params().DpiY());
  }
  // Nothing is undone on the command line, so no snapshots are kept.
  view.Proc().SetAutoUndo(false);
  view.Proc().SetUndoLimit(0);
  TProgressBar bar("convert");
  view.SetOnProgress([&](int percent) { bar.Show(percent); });
  StartConversion(view, options, [&](const char* step) { bar.SetStep(step); });
  if (seed) {
    std::mt19937 generator(*seed);
    bar.SetStep("recolour");
    Randomize(view, DrawRandomShifts(generator));
  }

  TIEBitmap flat;
  FlattenOntoWhite(view, flat);
  view.LayersClear();  // the layers are no longer needed while the picture is written
  TImageIO output(&flat);
  // The poster prints at the photograph's size.
  output.Params().SetDpiX(view.DpiX());
  output.Params().SetDpiY(view.DpiY());
  return SaveFileArg(output, files[1]) ? kExitOk : kExitCannotWrite;
}

}  // namespace murolux::cli
