// murolux compose OUT BASE [LAYER]...: stacks images as layers and saves the
// picture flattened onto white, as the editor saves a document.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"

namespace murolux::cli {

namespace {

// One LAYER argument: FILE[:MODE[:OPACITY[:X,Y]]].
struct TLayerArg {
  // The file name is the text before the first colon, so a file whose name holds a colon cannot be
  // given as a layer.
  std::string File;
  // These defaults are kept for each part the argument leaves out: normal blend, full opacity 255
  // and no offset.
  TIERenderOperation Operation = TIERenderOperation::ielNormal;
  int Opacity = 255;
  int X = 0, Y = 0;
};

// Keeps every piece between separators, empty ones included, so the result is never empty: "a:b"
// gives {"a","b"}, "a:" gives {"a",""} and "" gives {""}.
std::vector<std::string> SplitOn(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

int BadLayer(const std::string& arg, const char* why) {
  std::fprintf(stderr, "murolux: compose: bad layer '%s': %s\n", arg.c_str(), why);
  return kExitUsage;
}

// Fills layer from arg; on failure prints why and returns the exit code.
std::optional<int> ParseLayer(const std::string& arg, TLayerArg& layer) {
  // For "top.png:multiply:128:10,-5" the four parts are the file, the mode, the opacity and the
  // position; parts[0] always exists.
  const std::vector<std::string> parts = SplitOn(arg, ':');
  if (parts.size() > 4) return BadLayer(arg, "expected FILE[:MODE[:OPACITY[:X,Y]]]");
  layer.File = parts[0];
  if (layer.File.empty()) return BadLayer(arg, "no file name");
  if (parts.size() > 1 && !RenderOperationFromName(parts[1], layer.Operation))
    return BadLayer(arg, "unknown blend mode");
  if (parts.size() > 2) {
    const auto opacity = ParseInteger(parts[2], 0, 255);
    if (!opacity) return BadLayer(arg, "opacity must be an integer from 0 to 255");
    layer.Opacity = int(*opacity);
  }
  if (parts.size() > 3) {
    const std::vector<std::string> xy = SplitOn(parts[3], ',');
    // The full 32-bit range keeps the int casts below exact; a position that does not split into
    // exactly two pieces, such as "10" or "1,2,3", fails here.
    const auto x = xy.size() == 2 ? ParseInteger(xy[0], INT32_MIN, INT32_MAX) : std::nullopt;
    const auto y = xy.size() == 2 ? ParseInteger(xy[1], INT32_MIN, INT32_MAX) : std::nullopt;
    if (!x || !y) return BadLayer(arg, "position must be two integers X,Y");
    layer.X = int(*x);
    layer.Y = int(*y);
  }
  // An empty result means the layer parsed; a value means the exit code to return.
  return std::nullopt;
}

}  // namespace

int RunCompose(const std::vector<std::string>& args) {
  // OUT and BASE are required; with no LAYER the base alone is flattened and saved.
  if (args.size() < 2) return PrintUsage(true);
  const std::string& outName = args[0];
  // Every argument is checked before any file is read.
  std::vector<TLayerArg> layers(args.size() - 2);
  for (size_t i = 2; i < args.size(); ++i)
    if (const auto exitCode = ParseLayer(args[i], layers[i - 2])) return *exitCode;

  TDocument view;
  {
    TImageIO base(view.IEBitmap());
    // BASE goes into the document's own bitmap, the bottom layer, and its loader is scoped to this
    // block.
    if (!LoadFileArg(base, args[1])) return kExitCannotRead;
  }
  for (const TLayerArg& arg : layers) {
    // Each LAYER is added above the ones before it, in argument order, and its loaded bitmap then
    // gets the parsed blend, opacity and offset.
    TIELayer& layer = *view.Layers(view.LayersAdd(std::make_unique<TIEBitmap>()));
    TImageIO io(layer.Bitmap());
    if (!LoadFileArg(io, arg.File)) return kExitCannotRead;
    layer.SetOperation(arg.Operation);
    layer.SetTransparency(arg.Opacity);
    layer.SetPosX(arg.X);
    layer.SetPosY(arg.Y);
  }

  TIEBitmap flat;
  // A false result, reported as a write failure, means the flattened picture would exceed the size
  // limit.
  if (!FlattenOntoWhite(view, flat)) {
    std::fprintf(stderr, "murolux: cannot write '%s': the composed picture would be larger than allowed\n",
                 outName.c_str());
    return kExitCannotWrite;
  }
  view.LayersClear();  // only the flattened picture is needed from here on
  TImageIO output(&flat);
  return SaveFileArg(output, outName) ? kExitOk : kExitCannotWrite;
}

}  // namespace murolux::cli
