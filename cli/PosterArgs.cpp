/*
 * Reads the options that shape a poster and runs the conversion they describe on a document.
 * ParsePosterOption fills a TPosterArgs one argument at a time, and MakePoster then runs the
 * conversion on the document's processor, recolouring it when a seed was set.
 */
#include "cli/PosterArgs.h"

#include <climits>
#include <random>

#include "cli/OptionValues.h"
#include "cli/ProgressBar.h"
#include "document/TDocument.h"
#include "proc/TImageProc.h"

namespace murolux::cli {

namespace {

// Integer ranges each option accepts; the seed range fits the uint32_t cast below.
constexpr TIntegerOption kColours{"--colours", 3, 16}, kSmoothing{"--smoothing", 0, 16},
    kContrast{"--contrast", 0, 255}, kRandomize{"--randomize", 0, UINT32_MAX};

}  // namespace

TOptionParse ParsePosterOption(const char* command, const std::vector<std::string>& args, size_t& i,
                               TPosterArgs& poster) {
  const std::string& a = args[i];
  if (a == "--auto-enhance") {
    poster.Options.AutoEnhance = true;
    return TOptionParse::Taken;
  }
  const TIntegerOption* option = nullptr;
  // An argument naming none of these, and not --auto-enhance, is left for the caller.
  for (const TIntegerOption* o : {&kColours, &kSmoothing, &kContrast, &kRandomize})
    if (a == o->Name) option = o;
  if (!option) return TOptionParse::NotOurs;
  const auto v = TakeInteger(command, *option, args, i);
  if (!v) return TOptionParse::Bad;
  if (option == &kColours) poster.Options.Colours = int(*v);
  if (option == &kSmoothing) poster.Options.Smoothing = int(*v);
  if (option == &kContrast) poster.Options.Contrast = int(*v);
  if (option == &kRandomize) poster.Seed = uint32_t(*v);
  return TOptionParse::Taken;
}

// The progress callback holds bar by reference, so bar must outlive any progress the document
// reports.
void MakePoster(TDocument& view, const TPosterArgs& poster, TProgressBar& bar) {
  // Nothing is undone on the command line, so no snapshots are kept.
  view.Proc().SetAutoUndo(false);
  view.Proc().SetUndoLimit(0);
  view.SetOnProgress([&](int percent) { bar.Show(percent); });
  StartConversion(view.Proc(), poster.Options, [&](const char* step) { bar.SetStep(step); });
  if (poster.Seed) {
    // The same seed always gives the same recolouring.
    std::mt19937 generator(*poster.Seed);
    bar.SetStep("recolour");
    Randomize(view.Proc(), DrawRandomShifts(generator));
  }
}

}  // namespace murolux::cli
