/*
 * Keeps the help as one static table and lays it out as text. Each entry becomes "murolux COMMAND
 * ARGS", with further argument lines indented under the first argument. Description lines start at
 * column 29. They sit beside the synopsis when it is a single short line, and under it otherwise.
 * The entries for opening the editor exist only in GUI builds.
 */
#include "cli/Usage.h"

namespace murolux::cli {

namespace {

// Where the description lines start.
constexpr size_t kDescriptionColumn = 29;

}  // namespace

// The array is built on the first call and lives until the program ends, so the span it returns
// stays valid.
std::span<const TUsageEntry> UsageEntries() {
  static const TUsageEntry entries[] = {
#ifdef MUROLUX_GUI
      {"", {}, {"open the editor"}},
      {"", {"FILE"}, {"open FILE in the editor"}},
#endif
      {"--help", {}, {"list the subcommands"}},
      {"--version", {}, {"print the version"}},
      {"info",
       {"FILE [--frame N] [--keep-profile]"},
       {"print what loading FILE (frame N of an animation) reports,", "as one JSON object"}},
      {"copy",
       {"IN OUT [--native] [--frame N] [--page N] [--keep-profile]"},
       {"load IN (frame N of an animation or page N of a TIFF, from 0)",
        "and save it as OUT, in the format of OUT's extension; --native",
        "keeps the file's own pixel format, --keep-profile the pixels as",
        "stored with their colour profile instead of converting to sRGB"}},
      {"convert",
       {"IN OUT [--colours N] [--smoothing R] [--contrast C] [--auto-enhance]", "[--randomize SEED]"},
       {"turn the photograph IN into a poster and save it as OUT,", "flattened onto white"}},
      {"edit",
       {"IN OUT OP..."},
       {"apply the OPs to IN in order and save as OUT: blur=R colours=N",
        "bw=ordered bw=threshold[:T] enhance[=GAMMA,SATURATION] hsl=H,S,L",
        "rotate=ANGLE[:aa] flip=h flip=v gray invert resize=WxH[:FILTER]",
        "canvas=WxH[:ANCHOR] crop=X,Y,W,H select=X,Y,W,H (the steps after", "select work on its rectangle only)"}},
      {"compose",
       {"OUT BASE [FILE[:MODE[:OPACITY[:X,Y]]]]..."},
       {"stack BASE and the layers (blend mode, opacity 0-255, position)",
        "and save them as OUT, flattened onto white"}},
      {"stencil",
       {"IN OUTDIR [--colours N] [--smoothing R] [--auto-enhance] [--randomize SEED]",
        "[--min-area A] [--layering exact|overlap] [--bridges W] [--registration]",
        "[--format svg|png|both] [--speck-size A] [--corner-threshold T]",
        "[--curve-tolerance T] [--no-curve-optimisation]"},
       {"convert IN as convert does and cut it into one stencil sheet per",
        "colour (lightest first) traced with potrace: OUTDIR/poster.svg,",
        "stencil-NN-RRGGBB.svg and/or .png, and stencils.json"}},
      {"tile",
       {"IN OUT.pdf [--width L | --height L | --pages CxR] [--paper A4|A3|Letter|Legal|WxH]",
        "[--orientation auto|portrait|landscape] [--margin L] [--overlap L] [--marks]",
        "[--overview] [--no-convert] [--colours N] [--smoothing R] [--contrast C]",
        "[--auto-enhance] [--randomize SEED]"},
       {"print the poster of IN (or IN as it is, with --no-convert) across",
        "a grid of sheets as a PDF; lengths such as 120cm, 5mm or 40in;",
        "defaults 2x2 A4, 5mm margin, 10mm overlap; File > Print Poster...",
        "in the editor; needs the GUI build"}},
  };
  return entries;
}

std::string UsageText() {
  std::string text;
  for (const TUsageEntry& entry : UsageEntries()) {
    std::string synopsis = "murolux";
    if (!entry.Command.empty()) synopsis.append(" ").append(entry.Command);
    // Continuation lines start one past the command. For example, "murolux tile" is 12 characters,
    // so later argument lines get 13 spaces.
    const size_t argumentColumn = synopsis.size() + 1;
    for (size_t i = 0; i < entry.Arguments.size(); ++i) {
      if (i == 0) synopsis += ' ';
      else synopsis.append("\n").append(argumentColumn, ' ');
      synopsis += entry.Arguments[i];
    }
    // The description goes beside the synopsis only when there is at most one argument line and
    // the synopsis is at most 27 characters, which leaves a gap of at least two spaces. For
    // example, "murolux --help" is 14 characters and gets 15 spaces before its description.
    const bool beside = entry.Arguments.size() <= 1 && synopsis.size() < kDescriptionColumn - 1;
    text += synopsis;
    for (size_t i = 0; i < entry.Description.size(); ++i) {
      if (i == 0 && beside) text.append(kDescriptionColumn - synopsis.size(), ' ');
      else text.append("\n").append(kDescriptionColumn, ' ');
      text += entry.Description[i];
    }
    // Every entry ends with a newline, including entries with no description.
    text += '\n';
  }
  return text;
}

}  // namespace murolux::cli
