// murolux info FILE [--frame N] [--keep-profile]: what loading FILE reports, as one JSON object.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "image/TIEBitmap.h"
#include "io/FormatRegistry.h"
#include "io/Json.h"
#include "io/TIOParamsFields.h"
#include "io/TImageIO.h"

namespace murolux::cli {

int RunInfo(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  TImageIO io;
  // Options and the one file may come in any order.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--keep-profile") {
      io.Params().KeepInputICCProfile = true;
    } else if (a == "--frame") {
      // What loading frame N reports (its delay, position ...).
      const auto frame = i + 1 < args.size() ? ParseInteger(args[++i], 0, INT32_MAX) : std::nullopt;
      if (!frame) return PrintUsage(true);
      io.Params().SetImageIndex(int32_t(*frame));
    } else if (a.size() > 1 && a[0] == '-') {
      return PrintUsage(true);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 1) return PrintUsage(true);
  if (!LoadFileArg(io, files[0])) return kExitCannotRead;

  const TIOParamsVals& p = io.Params();
  const TIEBitmap& bitmap = *io.IEBitmap();
  // A file type with no registry entry gives an empty format name rather than failing.
  const TIEFileFormatInfo* format = IEFileFormatByType(p.FileType);
  // Each value is already JSON text: strings pass through JsonString, numbers and booleans are
  // written bare.
  std::vector<std::pair<std::string, std::string>> members = {
      {"file", JsonString(files[0])},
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
  // The two extra members appear only when the file's content, not its extension, decided the
  // format; "null" means the extension named no known format.
  if (io.FoundByContent()) {
    // The extension named another format, or none: say so.
    const TIEFileFormatInfo* named = IEFileFormatByType(io.ExtensionFileType());
    members.emplace_back("found_by_content", "true");
    members.emplace_back("extension_format", named != nullptr ? JsonString(named->FullName) : "null");
  }
  // Only the fields the load filled and the registry knows are added, each after the fixed
  // members, in the order FilledFields gives.
  for (const std::string& name : p.FilledFields())
    if (const TIEParamField* field = IEParamFieldByName(name))
      members.emplace_back(name, JsonValue(field->Get(p)));

  // One member per line with two spaces of indent and a comma after all but the last, so two
  // members give "{\n  "a": 1,\n  "b": 2\n}\n".
  std::string out = "{\n";
  for (size_t i = 0; i < members.size(); ++i)
    out +=
        "  " + JsonString(members[i].first) + ": " + members[i].second + (i + 1 < members.size() ? ",\n" : "\n");
  out += "}\n";
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

}  // namespace murolux::cli
