#pragma once
// The subcommands of the murolux executable.

#include <string>
#include <vector>

namespace murolux::cli {

// Exit codes shared by every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitCannotRead = 2;
constexpr int kExitCannotWrite = 3;

// A subcommand and what runs it; cli/Usage.cpp says what each one does.
struct TCommand {
  const char* Name;
  int (*Run)(const std::vector<std::string>& args);  // args exclude the name
};

const std::vector<TCommand>& Commands();

// Prints the usage text: to stdout as --help does, or to stderr under a
// "usage:" line when toErr. Returns kExitUsage.
int PrintUsage(bool toErr);

// Entry point shared by the executable and the tests.
int Main(int argc, char** argv);

}  // namespace murolux::cli
