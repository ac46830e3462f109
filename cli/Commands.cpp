#include "cli/Commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#ifdef MUROLUX_GUI
#include "app/RunEditor.h"
#endif

namespace murolux::cli {

int RunInfo(const std::vector<std::string>& args);
int RunCopy(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);
int RunEdit(const std::vector<std::string>& args);
int RunCompose(const std::vector<std::string>& args);
int RunStencil(const std::vector<std::string>& args);
// The PDF pages of tile are drawn with Qt: a build without the GUI lists the command and refuses it.
int RunTile(const std::vector<std::string>& args);
#ifdef MUROLUX_GUI
#define MUROLUX_TILE_NOTE ""
#else
#define MUROLUX_TILE_NOTE "; needs the GUI build (this murolux was built without it)"
#endif

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"info", "FILE [--frame N] [--keep-profile]",
       "print what loading FILE (frame N of an animation) reports, as one JSON object", RunInfo},
      {"copy", "IN OUT [--native] [--frame N] [--page N] [--keep-profile]",
       "load IN (frame N of an animation, image N of a multi-page TIFF, from 0) and save it as OUT, the format "
       "chosen by OUT's extension; --keep-profile keeps the pixels as stored, with their colour profile, instead "
       "of converting them to sRGB",
       RunCopy},
      {"convert", "IN OUT [--colours N] [--smoothing R] [--contrast C] [--auto-enhance] [--randomize SEED]",
       "turn the photograph IN into a poster and save the flattened picture as OUT", RunConvert},
      {"edit", "IN OUT OP...",
       "apply OPs in order (blur=R colours=N bw=ordered bw=threshold[:T] enhance[=GAMMA,SATURATION] "
       "hsl=H,S,L rotate=ANGLE[:aa] flip=h flip=v gray invert resize=WxH[:FILTER] canvas=WxH[:ANCHOR] "
       "crop=X,Y,W,H select=X,Y,W,H) and save as OUT",
       RunEdit},
      {"compose", "OUT BASE [FILE[:MODE[:OPACITY[:X,Y]]]]...",
       "stack BASE and the layers (blend mode, opacity 0-255, position) and save them flattened onto white as OUT",
       RunCompose},
      {"stencil",
       "IN OUTDIR [--colours N] [--smoothing R] [--auto-enhance] [--randomize SEED] [--min-area A] "
       "[--layering exact|overlap] [--bridges W] [--registration] [--format svg|png|both] [--speck-size A] "
       "[--corner-threshold T] [--curve-tolerance T] [--no-curve-optimisation]",
       "convert IN as convert does and cut its colours into stencil sheets (SVG and/or PNG) in OUTDIR, "
       "with poster.svg and stencils.json",
       RunStencil},
      {"tile",
       "IN OUT.pdf [--width L | --height L | --pages CxR] [--paper P] [--orientation O] [--margin L] "
       "[--overlap L] [--marks] [--overview] [--no-convert] [conversion options]",
       "print the poster of IN across a grid of sheets (default 2x2 A4, 5mm margin, 10mm overlap) as a PDF"
       MUROLUX_TILE_NOTE,
       RunTile},
  };
  return commands;
}

int PrintUsage(bool toErr) {
  FILE* out = toErr ? stderr : stdout;
  std::fprintf(out, "usage: murolux [FILE]\n       murolux COMMAND ARGS...\n\ncommands:\n");
  for (const TCommand& c : Commands())
    std::fprintf(out, "  %-8s %s\n           %s\n", c.Name, c.Usage, c.Summary);
  return kExitUsage;
}

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef MUROLUX_GUI
  // No subcommand, or one existing file: the editor, when there is a screen to show it on.
  const auto isCommand = [](const std::string& a) {
    for (const TCommand& c : Commands())
      if (a == c.Name) return true;
    return false;
  };
  std::error_code ec;
  if (args.empty() && app::DisplayAvailable()) return app::RunEditor(argc, argv, {});
  if (args.size() == 1 && !isCommand(args[0]) && std::filesystem::is_regular_file(args[0], ec) &&
      app::DisplayAvailable())
    return app::RunEditor(argc, argv, args[0]);
#endif
  if (args.empty()) return PrintUsage(true);
  if (args[0] == "--help" || args[0] == "-h") {
    PrintUsage(false);
    return kExitOk;
  }
  for (const TCommand& c : Commands())
    if (args[0] == c.Name) return c.Run(std::vector<std::string>(args.begin() + 1, args.end()));
  std::fprintf(stderr, "murolux: unknown command '%s'\n", args[0].c_str());
  return PrintUsage(true);
}

}  // namespace murolux::cli
