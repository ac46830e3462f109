// Conformance with the public PCX and TGA suites: every file listed in a
// suite folder's expected.tsv decodes to its reference image, every file
// listed as "fail" is refused with a reason, by the codec and by the command
// line (exit 2), and a file listed as "either" may load or be refused. The
// manifest has to list every file of the folder. Inputs the fuzzers once
// crashed on must now load (and save again) or fail with a reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "CodecFileSupport.h"
#include "io/TIECodec.h"
#include "io/pcx/PcxCodec.h"
#include "io/png/PngReader.h"
#include "io/tga/TgaCodec.h"
#include "tests/cli/RunMurolux.h"

namespace murolux {
namespace {

using namespace murolux::testing;
namespace fs = std::filesystem;

struct TSuite {
  const char* Folder;     // under tests/data
  const char* Extension;  // for the command line, which picks the codec by name
  TIEReadFunction Read;
  TIEWriteFunction Write;
};

const TSuite kSuites[] = {
    {"pcx", ".pcx", IEReadPCX, IEWritePCX},
    {"tga", ".tga", IEReadTGA, IEWriteTGA},
};

struct TEntry {
  std::string File;
  std::string Expected;  // a reference image, "fail" or "either"
  std::string Check;     // "", "near" or "rgb"
};

std::vector<TEntry> ReadManifest(const TSuite& suite) {
  std::ifstream in(DataPath(std::string(suite.Folder) + "/expected.tsv"));
  std::vector<TEntry> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TEntry e;
    std::getline(fields, e.File, '\t');
    std::getline(fields, e.Expected, '\t');
    std::getline(fields, e.Check, '\t');
    entries.push_back(e);
  }
  return entries;
}

void Decode(const TSuite& suite, const std::string& relative, TDecodedFile& out) {
  const std::vector<uint8_t> data = ReadBytes(DataPath(std::string(suite.Folder) + "/" + relative));
  DecodeFile(suite.Read, std::string(data.begin(), data.end()), out);
}

// Pixels that differ from the reference by more than tolerance in a channel;
// a missing alpha channel counts as 255 on both sides.
int Mismatches(const TIEBitmap& got, const TIEBitmap& ref, int tolerance, bool compareAlpha) {
  const TIEBitmap* ga = got.AlphaChannelIfAny();
  const TIEBitmap* ra = ref.AlphaChannelIfAny();
  int bad = 0;
  for (int y = 0; y < ref.Height(); ++y)
    for (int x = 0; x < ref.Width(); ++x) {
      const TRGB g = got.PixelRGB(x, y), r = ref.PixelRGB(x, y);
      const int dg = std::max({std::abs(g.r - r.r), std::abs(g.g - r.g), std::abs(g.b - r.b)});
      const int da = compareAlpha ? std::abs((ga ? ga->Pixel8(x, y) : 255) - (ra ? ra->Pixel8(x, y) : 255)) : 0;
      if (dg > tolerance || da > 0) ++bad;
    }
  return bad;
}

class SuiteConformance : public ::testing::TestWithParam<TSuite> {};

TEST_P(SuiteConformance, ManifestListsEveryFile) {
  const TSuite& suite = GetParam();
  std::set<std::string> listed;
  for (const TEntry& e : ReadManifest(suite)) listed.insert(e.File);
  const fs::path root = DataPath(suite.Folder);
  for (const auto& f : fs::recursive_directory_iterator(root)) {
    std::string ext = f.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext != suite.Extension && ext != ".bin") continue;
    EXPECT_TRUE(listed.count(fs::relative(f.path(), root).string())) << f.path();
  }
}

TEST_P(SuiteConformance, ValidFilesMatchTheirReference) {
  const TSuite& suite = GetParam();
  int checked = 0;
  for (const TEntry& e : ReadManifest(suite)) {
    if (e.Expected == "fail" || e.Expected == "either") continue;
    TDecodedFile got;
    Decode(suite, e.File, got);
    ASSERT_FALSE(got.Failed) << e.File << ": " << got.Reason;
    const std::vector<uint8_t> png = ReadBytes(DataPath(std::string(suite.Folder) + "/" + e.Expected));
    TIEBitmap ref;
    TIOParamsVals refParams;
    TTestProgress rp;
    ReadPng(png.data(), png.size(), ref, refParams, rp.rec);
    ASSERT_FALSE(rp.aborting) << e.Expected;
    ASSERT_EQ(got.Bitmap.Width(), ref.Width()) << e.File;
    ASSERT_EQ(got.Bitmap.Height(), ref.Height()) << e.File;
    if (e.Check == "rgb") {
      EXPECT_FALSE(got.Bitmap.HasAlphaChannel()) << e.File;
    }
    EXPECT_EQ(Mismatches(got.Bitmap, ref, e.Check == "near" ? 1 : 0, e.Check != "rgb"), 0) << e.File;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_P(SuiteConformance, InvalidFilesFailWithAReasonAlsoOnTheCommandLine) {
  const TSuite& suite = GetParam();
  TTempDir dir;
  for (const TEntry& e : ReadManifest(suite)) {
    if (e.Expected != "fail" && e.Expected != "either") continue;
    const bool mustFail = e.Expected == "fail";
    TDecodedFile got;
    Decode(suite, e.File, got);
    if (mustFail) {
      EXPECT_TRUE(got.Failed) << e.File;
    }
    if (got.Failed) {
      EXPECT_FALSE(got.Reason.empty()) << e.File;
    }

    // Named with the format's extension, so the command line reaches the codec.
    const std::string name = "in" + std::string(suite.Extension);
    fs::copy_file(DataPath(std::string(suite.Folder) + "/" + e.File), dir.File(name),
                  fs::copy_options::overwrite_existing);
    const TRunResult r = RunMurolux(dir, "info " + name);
    EXPECT_EQ(r.ExitCode, got.Failed ? 2 : 0) << e.File;
    if (got.Failed) {
      EXPECT_EQ(r.Err.rfind("murolux: cannot read '" + name + "': ", 0), 0u) << e.File << ": " << r.Err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SuiteConformance, ::testing::ValuesIn(kSuites),
                         [](const auto& info) { return std::string(info.param.Folder); });

TEST(SuiteFuzzInputs, LoadAndSaveOrFailWithAReason) {
  int checked = 0;
  for (const TSuite& suite : kSuites) {
    const fs::path dir = DataPath(std::string("fuzz-regressions/") + suite.Folder);
    if (!fs::exists(dir)) continue;
    for (const auto& f : fs::directory_iterator(dir)) {
      const std::vector<uint8_t> data = ReadBytes(f.path().string());
      TDecodedFile got;
      DecodeFile(suite.Read, std::string(data.begin(), data.end()), got);
      ++checked;
      if (got.Failed) {
        EXPECT_FALSE(got.Reason.empty()) << f.path();
        continue;
      }
      EncodeFile(suite.Write, got.Bitmap, got.Params);
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace murolux
