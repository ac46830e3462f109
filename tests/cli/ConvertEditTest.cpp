// The convert and edit commands, run as a separate process.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/io/TempDir.h"

namespace murolux {
namespace {

using testing::TTempDir;

const std::string kPhoto = MUROLUX_TEST_DATA "/photos/coffee.ppm";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TResult {
  int ExitCode = -1;
  std::string Err;
};

TResult RunMurolux(const TTempDir& dir, const std::string& args) {
  const std::string err = dir.File(".stderr");
  const std::string command = "'" MUROLUX_BINARY "' " + args + " >/dev/null 2>'" + err + "'";
  const int status = std::system(command.c_str());
  return TResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err)};
}

TEST(CliConvertEdit, BadValuesAreUsageErrorsNamingTheOptionAndItsRange) {
  TTempDir dir;
  const std::string io = "'" + kPhoto + "' '" + dir.File("out.ppm") + "' ";
  struct TCase {
    std::string Args, Message;
  } cases[] = {
      {"convert " + io + "--colours 2", "--colours needs an integer from 3 to 16"},
      {"convert " + io + "--colours 17", "--colours needs an integer from 3 to 16"},
      {"convert " + io + "--smoothing 4.5", "--smoothing needs an integer from 0 to 16"},
      {"convert " + io + "--contrast 256", "--contrast needs an integer from 0 to 255"},
      {"convert " + io + "--randomize -1", "--randomize needs an integer from 0 to 4294967295"},
      {"convert " + io + "--colours", "--colours needs an integer from 3 to 16"},
      {"edit " + io + "blur=x", "blur=R needs a radius from 0 to 1000"},
      {"edit " + io + "colours=0", "colours=N needs an integer from 1 to 1024"},
      {"edit " + io + "hsl=400,0,0", "hsl=H,S,L needs H from -360 to 360"},
      {"edit " + io + "rotate=nan", "rotate=ANGLE[:aa] needs an angle"},
      {"edit " + io + "flip=d", "flip= takes h or v"},
  };
  for (const TCase& c : cases) {
    const TResult r = RunMurolux(dir, c.Args);
    EXPECT_EQ(r.ExitCode, 1) << c.Args;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Args << "\n" << r.Err;
  }
  EXPECT_FALSE(std::ifstream(dir.File("out.ppm")).good());
}

TEST(CliConvertEdit, RandomizeIsDeterministicPerSeed) {
  TTempDir dir;
  auto convert = [&](const std::string& out, const std::string& extra) {
    return RunMurolux(dir, "convert '" + kPhoto + "' '" + dir.File(out) + "' --colours 5 --smoothing 2 --contrast 90 " + extra)
        .ExitCode;
  };
  ASSERT_EQ(convert("a.ppm", "--randomize 7"), 0);
  ASSERT_EQ(convert("b.ppm", "--randomize 7"), 0);
  ASSERT_EQ(convert("c.ppm", "--randomize 8"), 0);
  ASSERT_EQ(convert("plain.ppm", ""), 0);
  const std::string a = ReadFile(dir.File("a.ppm"));
  EXPECT_GT(a.size(), 600u * 400u * 3u);
  EXPECT_EQ(a, ReadFile(dir.File("b.ppm")));
  EXPECT_NE(a, ReadFile(dir.File("c.ppm")));
  EXPECT_NE(a, ReadFile(dir.File("plain.ppm")));
}

TEST(CliConvertEdit, EditAppliesOperationsInOrder) {
  TTempDir dir;
  const std::string in = "'" + kPhoto + "' ";
  // Two horizontal flips and a full turn give the photograph back.
  ASSERT_EQ(RunMurolux(dir, "edit " + in + "'" + dir.File("same.ppm") + "' flip=h rotate=360 flip=h").ExitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("same.ppm")), ReadFile(kPhoto));
  ASSERT_EQ(RunMurolux(dir, "edit " + in + "'" + dir.File("turned.ppm") + "' rotate=90").ExitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("turned.ppm")).substr(0, 11), "P6\n400 600\n");
  ASSERT_EQ(RunMurolux(dir, "edit " + in + "'" + dir.File("bw.pbm") + "' blur=1.5 bw=ordered").ExitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("bw.pbm")).substr(0, 11), "P4\n600 400\n");
}

}  // namespace
}  // namespace murolux
