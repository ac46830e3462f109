// murolux info FILE [--frame N]: what loading FILE reports, as one JSON object.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/Json.h"
#include "cli/OptionValues.h"
#include "image/TIEBitmap.h"
#include "io/FormatRegistry.h"
#include "io/TIOParamsFields.h"
#include "io/TImageIO.h"

namespace murolux::cli {

int RunInfo(const std::vector<std::string>& args) {
  // FILE [--frame N]: what loading frame N reports (its delay, position ...).
  std::optional<int64_t> frame = 0;
  if (args.size() == 3 && args[1] == "--frame") frame = ParseInteger(args[2], 0, INT32_MAX);
  else if (args.size() != 1) frame.reset();
  if (!frame || (args[0].size() > 1 && args[0][0] == '-')) return PrintUsage(true);
  TImageIO io;
  io.Params().SetImageIndex(int32_t(*frame));
  if (!LoadFileArg(io, args[0])) return kExitCannotRead;

  const TIOParamsVals& p = io.Params();
  const TIEBitmap& bitmap = *io.IEBitmap();
  const TIEFileFormatInfo* format = IEFileFormatByType(p.FileType);
  std::vector<std::pair<std::string, std::string>> members = {
      {"file", JsonString(args[0])},
      {"format", JsonString(format != nullptr ? format->FullName : std::string())},
      {"width", std::to_string(p.Width)},
      {"height", std::to_string(p.Height)},
      {"pixel_format", JsonString(PixelFormatName(bitmap.PixelFormat()))},
      {"has_alpha", bitmap.HasAlphaChannel() ? "true" : "false"},
      {"bits_per_sample", std::to_string(p.BitsPerSample)},
      {"samples_per_pixel", std::to_string(p.SamplesPerPixel)},
      {"dpi_x", std::to_string(p.DpiX())},
      {"dpi_y", std::to_string(p.DpiY())},
      {"image_count", std::to_string(p.ImageCount())},
  };
  for (const std::string& name : p.FilledFields())
    if (const TIEParamField* field = IEParamFieldByName(name))
      members.emplace_back(name, JsonValue(field->Get(p)));

  std::string out = "{\n";
  for (size_t i = 0; i < members.size(); ++i)
    out += "  " + JsonString(members[i].first) + ": " + members[i].second +
           (i + 1 < members.size() ? ",\n" : "\n");
  out += "}\n";
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

}  // namespace murolux::cli
