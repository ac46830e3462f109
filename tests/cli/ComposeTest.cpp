// The compose command, run as a separate process.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/io/TempDir.h"

namespace murolux {
namespace {

using testing::TTempDir;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary PPM of w x h pixels, all of one gray level.
void WriteGrayPpm(const std::string& path, int w, int h, int level) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n" << std::string(size_t(w) * h * 3, char(level));
}

struct TRun {
  int ExitCode = -1;
  std::string Err;
};

TRun Compose(const TTempDir& dir, const std::string& args) {
  const std::string err = dir.File(".stderr");
  const std::string command =
      "cd '" + dir.Path().string() + "' && '" MUROLUX_BINARY "' compose " + args + " >/dev/null 2>'" + err + "'";
  const int status = std::system(command.c_str());
  TRun r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Err = ReadFile(err);
  std::filesystem::remove(err);
  return r;
}

TEST(Compose, UsageErrorsNameTheBadArgument) {
  TTempDir dir;
  WriteGrayPpm(dir.File("base.ppm"), 4, 2, 100);
  WriteGrayPpm(dir.File("top.ppm"), 2, 2, 200);
  const char* bad[] = {
      "top.ppm:bogus",       "top.ppm:stamp:256",    "top.ppm:stamp:-1",
      "top.ppm:stamp:12x",   "top.ppm:stamp:9:1",    "top.ppm:stamp:9:1,2,3",
      "top.ppm:stamp:9:a,2", "top.ppm:a:1:2,3:more", ":stamp",
  };
  for (const char* layer : bad) {
    const TRun r = Compose(dir, "out.ppm base.ppm '" + std::string(layer) + "'");
    EXPECT_EQ(r.ExitCode, 1) << layer;
    EXPECT_NE(r.Err.find(std::string("'") + layer + "'"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(Compose(dir, "out.ppm").ExitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.ppm")));
}

TEST(Compose, FailuresLeaveNoOutput) {
  TTempDir dir;
  WriteGrayPpm(dir.File("base.ppm"), 4, 2, 100);
  TRun r = Compose(dir, "out.ppm base.ppm gone.ppm:normal");
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("cannot read 'gone.ppm'"), std::string::npos) << r.Err;
  // A layer placed this far away would make a picture beyond the size limit.
  r = Compose(dir, "out.ppm base.ppm base.ppm:normal:255:2000000000,0");
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_NE(r.Err.find("cannot write 'out.ppm'"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.ppm")));
}

TEST(Compose, StacksBlendsAndFlattensOntoWhite) {
  TTempDir dir;
  WriteGrayPpm(dir.File("base.ppm"), 4, 2, 100);
  WriteGrayPpm(dir.File("top.ppm"), 2, 2, 200);
  WriteGrayPpm(dir.File("hidden.ppm"), 4, 2, 7);
  // Mode names are case-insensitive; opacity 0 changes nothing; the stamp
  // layer sticks out one column to the left.
  const TRun r = Compose(dir, "out.ppm base.ppm hidden.ppm:Normal:0 top.ppm:STAMP:128:-1,0");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  const std::string ppm = ReadFile(dir.File("out.ppm"));
  const std::string header = "P6\n5 2\n255\n";
  ASSERT_EQ(ppm.substr(0, header.size()), header);
  const std::string pixels = ppm.substr(header.size());
  ASSERT_EQ(pixels.size(), 5u * 2 * 3);
  auto level = [&](int x, int y) { return uint8_t(pixels[size_t(y * 5 + x) * 3]); };
  EXPECT_EQ(level(0, 0), 255);                    // stamp over the white margin stays white
  EXPECT_EQ(level(1, 1), 100 + 144 * 128 / 256);  // stamp of 200 over 100 at opacity 128
  EXPECT_EQ(level(2, 0), 100);
  EXPECT_EQ(level(4, 1), 100);
}

}  // namespace
}  // namespace murolux
