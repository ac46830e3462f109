#include "cli/Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/Usage.h"
#include "product/ProductInfo.h"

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

namespace {

// A lone argument that names a file (a folder in it, or an extension) rather than a command.
bool LooksLikeFileName(const std::string& arg) {
  return !arg.empty() && arg[0] != '-' &&
         (arg.find('/') != std::string::npos || arg.find('.') != std::string::npos);
}

// Why fileName, which is not a regular file, cannot be opened, in the system's words.
std::string OpenFailure(const std::string& fileName) {
  std::error_code ec;
  if (std::filesystem::is_directory(fileName, ec)) return std::strerror(EISDIR);
  if (!std::filesystem::exists(fileName, ec)) return std::strerror(ec ? ec.value() : ENOENT);
  return "not a regular file";
}

}  // namespace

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
  if (args[0] == "--version") {
    std::printf("murolux %s\n", product::kVersion);
    return kExitOk;
  }
  for (const TCommand& c : Commands())
    if (args[0] == c.Name) return c.Run(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args.size() == 1 && LooksLikeFileName(args[0])) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(args[0], ec)) {
      std::fprintf(stderr, "murolux: cannot open '%s': %s\n", args[0].c_str(), OpenFailure(args[0]).c_str());
      return kExitCannotRead;
    }
  }
  std::fprintf(stderr, "murolux: unknown command '%s'\n", args[0].c_str());
  return PrintUsage(true);
}

}  // namespace murolux::cli
