#include "cli/Commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/Usage.h"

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

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"info", RunInfo},       {"copy", RunCopy},       {"convert", RunConvert}, {"edit", RunEdit},
      {"compose", RunCompose}, {"stencil", RunStencil}, {"tile", RunTile},
  };
  return commands;
}

int PrintUsage(bool toErr) {
  if (toErr) std::fprintf(stderr, "usage: murolux [FILE]\n       murolux COMMAND ARGS...\n\n");
  std::fputs(UsageText().c_str(), toErr ? stderr : stdout);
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
