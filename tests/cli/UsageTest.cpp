// The usage text: one table behind --help, the commands murolux runs and the
// README's "Command line" block.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "cli/Commands.h"
#include "cli/Usage.h"
#include "tests/cli/RunMurolux.h"

namespace murolux {
namespace {

using testing::RunMurolux;
using testing::TRunResult;
using testing::TTempDir;

// The README sits two folders above the test data, at the top of the source tree.
const char kReadme[] = MUROLUX_TEST_DATA "/../../README.md";

// The indented lines that first follow the "## Command line" heading, without
// their indentation; empty when there are none.
std::string CommandLineBlock(const std::string& readme) {
  const size_t heading = readme.find("\n## Command line\n");
  if (heading == std::string::npos) return {};
  std::string block;
  for (size_t start = heading + 1, end; start < readme.size(); start = end + 1) {
    end = std::min(readme.find('\n', start), readme.size());
    const std::string_view line(readme.data() + start, end - start);
    if (line.starts_with("    ")) block.append(line.substr(4)).append("\n");
    else if (!block.empty()) break;
  }
  return block;
}

TEST(Usage, HelpPrintsTheReadmesCommandBlock) {
#ifndef MUROLUX_GUI
  GTEST_SKIP() << "the README lists the commands of the build with the editor";
#endif
  const std::string block = CommandLineBlock(testing::ReadFileText(kReadme));
  ASSERT_FALSE(block.empty()) << kReadme << " has no indented block under \"## Command line\"";
  TTempDir dir;
  const TRunResult help = RunMurolux(dir, "--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Err, "");
  EXPECT_EQ(block, help.Out);
}

TEST(Usage, EveryCommandHasOneEntryAndEveryEntryRuns) {
  std::set<std::string_view> documented;
  for (const cli::TUsageEntry& entry : cli::UsageEntries()) {
    if (entry.Command.empty() || entry.Command.starts_with("--")) continue;  // the editor and options
    EXPECT_TRUE(documented.insert(entry.Command).second) << entry.Command << " documented twice";
  }
  std::set<std::string_view> runnable;
  for (const cli::TCommand& command : cli::Commands()) runnable.insert(command.Name);
  EXPECT_EQ(documented, runnable);
}

// A lone file name that cannot be opened is a read failure; an unknown word stays bad usage.
TEST(Usage, LoneArgumentsThatAreNotCommands) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("folder.d"));
  const struct {
    const char* Args;
    int ExitCode;
    const char* Err;
  } cases[] = {
      {"missing.jpg", 2, "murolux: cannot open 'missing.jpg': No such file or directory\n"},
      {"nowhere/photo", 2, "murolux: cannot open 'nowhere/photo': No such file or directory\n"},
      {"folder.d", 2, "murolux: cannot open 'folder.d': Is a directory\n"},
      {"frobnicate", 1, "murolux: unknown command 'frobnicate'\n"},
  };
  for (const auto& c : cases) {
    const TRunResult run = RunMurolux(dir, c.Args, "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args;
    EXPECT_EQ(run.Err.substr(0, std::string(c.Err).size()), c.Err) << c.Args;
  }
}

TEST(Usage, VersionIsTheProjectsVersion) {
  TTempDir dir;
  const TRunResult run = RunMurolux(dir, "--version");
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, std::string("murolux ") + MUROLUX_VERSION + "\n");
}

}  // namespace
}  // namespace murolux
