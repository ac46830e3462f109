#pragma once
// Runs the built murolux executable as a separate process, in a test's
// temporary directory, and captures its exit code and both outputs.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/io/TempDir.h"

namespace murolux::testing {

struct TRunResult {
  int ExitCode = -1;  // -1 when the process did not exit normally
  std::string Out, Err;
};

// Runs "shellPrefix murolux args" through the shell with dir as the working
// directory. args is shell text: quote file names that need it.
inline TRunResult RunMurolux(const TTempDir& dir, const std::string& args, const std::string& shellPrefix = "") {
  const std::string out = dir.File(".stdout"), err = dir.File(".stderr");
  const std::string command = "cd '" + dir.Path().string() + "' && " + shellPrefix + "'" MUROLUX_BINARY "' " +
                              args + " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  TRunResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadFileText(out);
  r.Err = ReadFileText(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

}  // namespace murolux::testing
