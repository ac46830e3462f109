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

struct TCommand {
  const char* Name;
  const char* Usage;    // arguments after the name, for the usage text
  const char* Summary;  // one line for --help
  int (*Run)(const std::vector<std::string>& args);  // args exclude the name
};

const std::vector<TCommand>& Commands();

// Prints the usage of every subcommand (to stderr when toErr) and returns kExitUsage.
int PrintUsage(bool toErr);

// Entry point shared by the executable and the tests.
int Main(int argc, char** argv);

}  // namespace murolux::cli
