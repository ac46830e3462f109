#include "cli/ConversionArgs.h"

#include <malloc.h>

#include <climits>
#include <random>

#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "cli/ProgressBar.h"
#include "io/TImageIO.h"
#include "layers/TImageView.h"
#include "proc/TImageProc.h"

namespace murolux::cli {

TArgMatch TakeConversionArg(const char* command, const std::vector<std::string>& args, size_t& i,
                            TConversionArgs& into) {
  static const TIntegerOption colours{"--colours", 3, 16}, smoothing{"--smoothing", 0, 16},
      randomize{"--randomize", 0, UINT32_MAX};
  const std::string& a = args[i];
  if (a == "--auto-enhance") {
    into.Poster.AutoEnhance = true;
    return TArgMatch::Taken;
  }
  for (const TIntegerOption* o : {&colours, &smoothing, &randomize}) {
    if (a != o->Name) continue;
    const std::optional<int64_t> v = TakeInteger(command, *o, args, i);
    if (!v) return TArgMatch::Bad;
    if (o == &colours) into.Poster.Colours = int(*v);
    if (o == &smoothing) into.Poster.Smoothing = int(*v);
    if (o == &randomize) into.Seed = uint32_t(*v);
    return TArgMatch::Taken;
  }
  return TArgMatch::Other;
}

bool LoadAndConvert(const std::string& inFile, const TConversionArgs& args, TImageView& view, TProgressBar& bar) {
  // Freed working images stay with the allocator for the next step, which then
  // reuses pages already mapped instead of faulting fresh ones in.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  {
    TImageIO input(view.IEBitmap());
    if (!LoadFileArg(input, inFile)) return false;
    view.SetDPI(input.Params().DpiX(), input.Params().DpiY());
  }
  // Nothing is undone on the command line, so no snapshots are kept.
  view.Proc().SetAutoUndo(false);
  view.Proc().SetUndoLimit(0);
  view.SetOnProgress([&](int percent) { bar.Show(percent); });
  StartConversion(view, args.Poster, [&](const char* step) { bar.SetStep(step); });
  if (args.Seed) {
    std::mt19937 generator(*args.Seed);
    bar.SetStep("recolour");
    Randomize(view, DrawRandomShifts(generator));
  }
  return true;
}

}  // namespace murolux::cli
