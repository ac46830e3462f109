// The murolux executable's info and copy commands, run as a separate process.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/RunMurolux.h"

namespace murolux {
namespace {

using testing::ReadFileText;
using testing::RunMurolux;
using testing::TRunResult;
using testing::TTempDir;
using testing::WriteFileText;

// A 3 x 1 RGB image with alpha and a comment.
const std::string kPam =
    std::string("P7\n# fixture\nWIDTH 3\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n") +
    std::string("\x01\x02\x03\xff\x04\x05\x06\x80\x07\x08\x09\x00", 12);

// Exit code 1 is a usage error, 2 a read failure, 3 a write failure and 0 success.
TEST(Cli, ExitCodesAndMessages) {
  TTempDir dir;
  WriteFileText(dir.File("in.pam"), kPam);
  WriteFileText(dir.File("in.xyz"), "no picture");
  struct TCase {
    const char* Args;
    int ExitCode;
    // Compared as a prefix of stderr; the empty string of the success case matches any stderr.
    const char* ErrStart;  // the start of stderr
  } cases[] = {
      {"", 1, "usage: murolux"},
      {"info", 1, "usage: murolux"},
      {"info a b", 1, "usage: murolux"},
      {"copy in.pam", 1, "usage: murolux"},
      {"copy --fast in.pam out.ppm", 1, "murolux: copy: unknown option '--fast'"},
      {"frobnicate", 1, "murolux: unknown command 'frobnicate'"},
      {"info missing.ppm", 2, "murolux: cannot read 'missing.ppm': No such file or directory\n"},
      {"info in.xyz", 2, "murolux: cannot read 'in.xyz': format not supported"},
      {"copy in.pam out.xyz", 3, "murolux: cannot write 'out.xyz': format not supported"},
      {"copy in.pam no/dir/out.ppm", 3, "murolux: cannot write 'no/dir/out.ppm': No such file or directory\n"},
      {"copy in.pam ''", 3, "murolux: cannot write '': no file name\n"},
      {"copy in.pam out.ppm", 0, ""},
  };
  for (const TCase& c : cases) {
    TRunResult r = RunMurolux(dir, c.Args);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Args;
    // Messages that end in a newline must match the whole first line, not just its start.
    EXPECT_EQ(r.Err.substr(0, std::string(c.ErrStart).size()), c.ErrStart) << c.Args << "\n" << r.Err;
  }
}

TEST(Cli, InfoPrintsWhatTheLoadReported) {
  TTempDir dir;
  WriteFileText(dir.File("in.pam"), kPam);
  TRunResult r = RunMurolux(dir, "info in.pam");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out.front(), '{');
  EXPECT_EQ(r.Out.substr(r.Out.size() - 2), "}\n");
  // The PAM header carries no resolution, yet 300 is expected on both axes; its comment line comes
  // back under PXM_Comments.
  for (const char* member : {R"("format": "Portable Pixmap, GrayMap, BitMap",)", R"("width": 3,)",
                             R"("height": 1,)", R"("pixel_format": "ie24RGB",)", R"("has_alpha": true,)",
                             R"("bits_per_sample": 8,)", R"("samples_per_pixel": 4,)", R"("dpi_x": 300,)",
                             R"("dpi_y": 300,)", R"("image_count": 1,)", R"("PXM_Comments": ["fixture"])"}) {
    EXPECT_NE(r.Out.find(member), std::string::npos) << member << "\n" << r.Out;
  }
}

// A 16-bit gray PGM: --native must keep its bytes, while a plain copy keeps each sample's high
// byte, so 0x1234 becomes 0x12 and 0xabcd becomes 0xab in all three channels.
TEST(Cli, CopyKeepsPixelsAndNativeKeepsSixteenBits) {
  TTempDir dir;
  const std::string gray16 = std::string("P5\n2 1\n65535\n") + std::string("\x12\x34\xab\xcd", 4);
  WriteFileText(dir.File("in.pgm"), gray16);

  ASSERT_EQ(RunMurolux(dir, "copy in.pgm native.pgm --native").ExitCode, 0);
  EXPECT_EQ(ReadFileText(dir.File("native.pgm")), gray16);

  ASSERT_EQ(RunMurolux(dir, "copy in.pgm plain.ppm").ExitCode, 0);
  // The explicit length of 17 (an 11-byte header and 6 sample bytes) keeps embedded bytes from
  // ending the string.
  EXPECT_EQ(ReadFileText(dir.File("plain.ppm")), std::string("P6\n2 1\n255\n\x12\x12\x12\xab\xab\xab", 17));

  ASSERT_EQ(RunMurolux(dir, "copy in.pgm twice.pgm --native").ExitCode, 0);
  // Writing over the input must still give the same file, so the input has to be fully read before
  // it is replaced.
  ASSERT_EQ(RunMurolux(dir, "copy twice.pgm twice.pgm --native").ExitCode, 0);  // over itself
  EXPECT_EQ(ReadFileText(dir.File("twice.pgm")), gray16);
}

TEST(Cli, FailedWriteLeavesTheExistingOutputUntouched) {
  TTempDir dir;
  // 200 x 200 RGB: 120 kB, more than the 4 kB the file size limit below allows.
  WriteFileText(dir.File("big.ppm"), "P6\n200 200\n255\n" + std::string(200 * 200 * 3, '\x5a'));
  WriteFileText(dir.File("out.ppm"), "precious");
  // The write fails half way with EFBIG (the signal is ignored so the write reports it).
  TRunResult r = RunMurolux(dir, "copy big.ppm out.ppm", "trap '' XFSZ; ulimit -f 4; ");
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_EQ(r.Err, "murolux: cannot write 'out.ppm': File too large\n");
  EXPECT_EQ(ReadFileText(dir.File("out.ppm")), "precious");
  // Only big.ppm and out.ppm may remain; the helper deletes its own .stdout and .stderr.
  EXPECT_EQ(dir.EntryCount(), 2);  // no temporary file left behind
}

TEST(Cli, PhoneAndWebFormatsOpenByContentAndDamagedOnesFail) {
  TTempDir dir;
  const std::string data = std::string(MUROLUX_TEST_DATA) + "/";
  // The extension says PNG, so info must report both the format found by content and the one the
  // extension implies.
  WriteFileText(dir.File("photo.png"), ReadFileText(data + "jpeg/hopper.jpg"));  // a JPEG, misnamed
  TRunResult r = RunMurolux(dir, "info photo.png");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  for (const char* member : {R"("format": "JPEG Bitmap",)", R"("found_by_content": true,)",
                             R"("extension_format": "Portable Network Graphics")"})
    EXPECT_NE(r.Out.find(member), std::string::npos) << member << "\n" << r.Out;

  r = RunMurolux(dir, "info --keep-profile '" + data + "icc/p3.png'");
  EXPECT_NE(r.Out.find(R"("InputICCDescription": "Display P3")"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(R"("InputICCProfile": )"), std::string::npos) << r.Out;

  // Each file is cut in half and keeps its extension, as cut.webp, cut.heic or cut.avif; each must
  // fail to read with exit code 2.
  for (const char* file : {"webp/lossless.webp", "heif/photo.heic", "heif/photo.avif"}) {
    const std::string bytes = ReadFileText(data + file);
    const std::string name = "cut" + std::string(file).substr(std::string(file).find('.'));
    WriteFileText(dir.File(name), bytes.substr(0, bytes.size() / 2));
    r = RunMurolux(dir, "copy " + name + " out.png");
    EXPECT_EQ(r.ExitCode, 2) << file;
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(r.Err.rfind("murolux: cannot read '" + name + "': ", 0), 0u) << r.Err;
  }
}

// A four-frame animation: the frame and its delay picked on the command line.
TEST(Cli, GifFramesByNumber) {
  TTempDir dir;
  const std::string gif = "'" MUROLUX_TEST_DATA "/gif/pygif/animation-speed.gif'";
  // Frame numbers start at 0: frame 3 is the last of four, and frame 4 must be reported as
  // missing.
  TRunResult info = RunMurolux(dir, "info " + gif + " --frame 2");
  ASSERT_EQ(info.ExitCode, 0) << info.Err;
  for (const char* member : {R"("image_count": 4,)", R"("GIF_DelayTime": 100,)", R"("GIF_ImageIndex": 2,)"})
    EXPECT_NE(info.Out.find(member), std::string::npos) << member << "\n" << info.Out;

  // The last frame lights the bottom-left pixel only: gray and alpha per pixel.
  ASSERT_EQ(RunMurolux(dir, "copy " + gif + " last.pam --frame 3").ExitCode, 0);
  const std::string pam = ReadFileText(dir.File("last.pam"));
  EXPECT_EQ(pam.substr(pam.size() - 8), std::string("\x00\xff\x00\xff\xff\xff\x00\xff", 8));

  TRunResult past = RunMurolux(dir, "copy " + gif + " past.pam --frame 4");
  EXPECT_EQ(past.ExitCode, 2);
  EXPECT_NE(past.Err.find("has no frame 4"), std::string::npos) << past.Err;
  // A negative frame number or a --frame with no value is a usage error, while a damaged GIF is a
  // read failure.
  EXPECT_EQ(RunMurolux(dir, "copy " + gif + " x.pam --frame -1").ExitCode, 1);
  EXPECT_EQ(RunMurolux(dir, "info " + gif + " --frame").ExitCode, 1);
  EXPECT_EQ(RunMurolux(dir, "info '" MUROLUX_TEST_DATA "/gif/pygif/invalid-code.gif'").ExitCode, 2);
}

}  // namespace
}  // namespace murolux
