// murolux stencil IN OUTDIR [options]: the conversion of convert, then its
// reduced layer cut into one stencil sheet per colour, traced to SVG and/or
// written as one-bit PNG masks, with the stacked poster and a summary.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "cli/PosterArgs.h"
#include "cli/ProgressBar.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "stencil/Separations.h"
#include "stencil/StencilExport.h"

namespace murolux::cli {

namespace {

// The name that every error message here starts with after "murolux: ". It is also passed to the
// shared option readers and to the progress bar.
constexpr const char* kCommand = "stencil";

// Takes the word after args[i] when it is one of the choices; prints what the option takes otherwise.
template <typename T>
bool TakeChoice(const std::vector<std::string>& args, size_t& i,
                std::initializer_list<std::pair<const char*, T>> choices, T& into) {
  // The option word is kept before i moves on, so the message names the option and not the word
  // after it.
  const std::string& option = args[i];
  // When no word follows, i stays on the option. When a word follows but matches no choice, i has
  // already moved past it. Both cases print the message. For example, "--layering exact" sets into
  // to Exact and returns true.
  if (i + 1 < args.size()) {
    ++i;
    for (const auto& [word, value] : choices)
      if (args[i] == word) {
        into = value;
        return true;
      }
  }
  std::string words;
  // Joins the choice words with ", " between them, so the layering choices read "exact, overlap".
  for (const auto& choice : choices) words += (words.empty() ? "" : ", ") + std::string(choice.first);
  std::fprintf(stderr, "murolux: %s: %s takes one of %s\n", kCommand, option.c_str(), words.c_str());
  return false;
}

// Reads the stencil options at args[i]; Bad after printing what the option needs.
TOptionParse ParseStencilOption(const std::vector<std::string>& args, size_t& i, TStencilOptions& o) {
  // The ranges are built once and shared by every call. A value outside its range makes
  // TakeInteger or TakeNumber fail.
  static const TIntegerOption minArea{"--min-area", 0, 1000000}, bridges{"--bridges", 1, 100},
      speckSize{"--speck-size", 0, 1000000};
  static const TNumberOption cornerThreshold{"--corner-threshold", 0, 1.3334},
      curveTolerance{"--curve-tolerance", 0, 10};
  const std::string& a = args[i];
  // The lambdas share args and i with the caller. They write the field only when the value parsed,
  // so a rejected option leaves that field as it was.
  auto integer = [&](const TIntegerOption& option, int& into) {
    const auto v = TakeInteger(kCommand, option, args, i);
    if (v) into = int(*v);
    return v ? TOptionParse::Taken : TOptionParse::Bad;
  };
  auto number = [&](const TNumberOption& option, double& into) {
    const auto v = TakeNumber(kCommand, option, args, i);
    if (v) into = *v;
    return v ? TOptionParse::Taken : TOptionParse::Bad;
  };
  auto choice = [](bool taken) { return taken ? TOptionParse::Taken : TOptionParse::Bad; };
  if (a == minArea.Name) return integer(minArea, o.MinArea);
  if (a == bridges.Name) return integer(bridges, o.BridgeWidth);
  if (a == speckSize.Name) return integer(speckSize, o.Trace.SpeckSize);
  if (a == cornerThreshold.Name) return number(cornerThreshold, o.Trace.CornerThreshold);
  if (a == curveTolerance.Name) return number(curveTolerance, o.Trace.CurveTolerance);
  if (a == "--no-curve-optimisation") {
    o.Trace.OptimiseCurves = false;
    return TOptionParse::Taken;
  }
  if (a == "--registration") {
    o.Registration = true;
    return TOptionParse::Taken;
  }
  if (a == "--layering")
    return choice(TakeChoice(args, i,
                             {std::pair{"exact", TStencilLayering::Exact}, {"overlap", TStencilLayering::Overlap}},
                             o.Layering));
  if (a == "--format")
    return choice(TakeChoice(
        args, i,
        {std::pair{"svg", TStencilFormat::Svg}, {"png", TStencilFormat::Png}, {"both", TStencilFormat::Both}},
        o.Format));
  // NotOurs leaves the caller to decide whether args[i] is a file name or an unknown option.
  return TOptionParse::NotOurs;
}

}  // namespace

int RunStencil(const std::vector<std::string>& args) {
  TPosterArgs poster;
  TStencilOptions options;
  std::vector<std::string> files;
  // Poster options are tried first and stencil options only when the poster parser does not know
  // the word. For example, "--min-area 50" is NotOurs to ParsePosterOption and Taken by
  // ParseStencilOption, which also steps i past 50.
  for (size_t i = 0; i < args.size(); ++i) {
    TOptionParse match = ParsePosterOption(kCommand, args, i, poster);
    if (match == TOptionParse::NotOurs) match = ParseStencilOption(args, i, options);
    if (match == TOptionParse::Bad) return kExitUsage;
    if (match == TOptionParse::Taken) continue;
    // A lone "-" has size 1, so it is taken as a file name rather than an unknown option.
    if (args[i].size() > 1 && args[i][0] == '-') {
      std::fprintf(stderr, "murolux: %s: unknown option '%s'\n", kCommand, args[i].c_str());
      return PrintUsage(true);
    }
    files.push_back(args[i]);
  }
  // Exactly two plain arguments are needed: the input picture and the output directory.
  if (files.size() != 2) return PrintUsage(true);

  TProgressBar bar(kCommand);
  TIEBitmap reduced;
  int dpiX = 0, dpiY = 0;
  {
    TDocument view;
    {
      // The reader lives only in this inner scope. The DPI is read from its parameters before it
      // goes, so it can be handed to ExportStencils.
      TImageIO input(view.IEBitmap());
      if (!LoadFileArg(input, files[0])) return kExitCannotRead;
      dpiX = input.Params().DpiX();
      dpiY = input.Params().DpiY();
    }
    MakePoster(view, poster, bar);
    // Only the reduced layer is cut; the rest of the document goes now.
    view.Layers(1)->Bitmap()->SwitchTo(reduced);
  }
  TSeparations separations;
  // A failed separation is reported with the write-failure exit code, the same as a failed export.
  if (const TResult separated = SeparateColours(reduced, separations); !separated) {
    std::fprintf(stderr, "murolux: %s: %s\n", kCommand, separated.Message().c_str());
    return kExitCannotWrite;
  }
  // After separating, nothing reads reduced again, so it is freed before the export runs.
  reduced.FreeImage(true);
  std::vector<TStencilSheet> sheets;
  // The separations are moved into the export. Each progress report names its step on the bar and
  // then shows its percentage.
  const TResult written = ExportStencils(std::move(separations), dpiX, dpiY, files[1], options, sheets,
                                         [&](const char* step, int percent) {
                                           bar.SetStep(step);
                                           bar.Show(percent);
                                         });
  if (!written) {
    std::fprintf(stderr, "murolux: %s: %s\n", kCommand, written.Message().c_str());
    return kExitCannotWrite;
  }
  // One summary line per sheet on stdout. The sheet's index and colour give the name that
  // StencilSheetName builds.
  for (size_t i = 0; i < sheets.size(); ++i) {
    const TStencilSheet& s = sheets[i];
    std::printf("%s: %lld pixels, %d islands, %d bridges\n", StencilSheetName(int(i), s.Colour).c_str(),
                (long long)s.Pixels, s.Islands, s.Bridges);
  }
  return kExitOk;
}

}  // namespace murolux::cli
