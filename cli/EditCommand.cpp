// murolux edit IN OUT OP...: engine operations applied in order to IN, then saved as OUT.

#include <array>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "cli/ProgressBar.h"
#include "document/TDocument.h"
#include "image/GccFalsePositive.h"
#include "io/TImageIO.h"
#include "layers/ViewSelection.h"
#include "proc/CanvasSize.h"
#include "proc/Crop.h"
#include "proc/ImageResize.h"
#include "proc/TImageProc.h"

namespace murolux::cli {

namespace {

using TStep = std::function<void(TImageProc&)>;

// Declared ahead because ParseRect, above its definition, uses it.
std::vector<std::string> SplitList(const std::string& text);

// The filters resize= names.
const std::pair<const char*, TResampleFilter> kFilters[] = {
    {"nearest", TResampleFilter::rfNearest},   {"triangle", TResampleFilter::rfTriangle},
    {"hermite", TResampleFilter::rfHermite},   {"bell", TResampleFilter::rfBell},
    {"bspline", TResampleFilter::rfBSpline},   {"lanczos3", TResampleFilter::rfLanczos3},
    {"mitchell", TResampleFilter::rfMitchell}, {"linear", TResampleFilter::rfLinear},
    {"bilinear", TResampleFilter::rfBilinear}, {"bicubic", TResampleFilter::rfBicubic}};

// The anchors canvas= names, in the order of TCanvasAnchor.
const char* const kAnchors[] = {"tl", "t", "tr", "l", "c", "r", "bl", "b", "br"};

// "WxH" with both from 1 to 65535.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
  // The first 'x' splits the text: "800x600" gives 800 and 600, while "800x" and "1x2x3" fail
  // because "" and "2x3" are not whole integers.
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = ParseInteger(text.substr(0, x), 1, 65535), h = ParseInteger(text.substr(x + 1), 1, 65535);
  if (!w || !h) return std::nullopt;
  return std::pair{int(*w), int(*h)};
}

// "X,Y,W,H": a rectangle with X, Y from 0 and W, H from 1.
std::optional<std::array<int, 4>> ParseRect(const std::string& text) {
  const std::vector<std::string> parts = SplitList(text);
  if (parts.size() != 4) return std::nullopt;
  std::array<int, 4> r{};
  for (size_t i = 0; i < 4; ++i) {
    // The first two values are the position, which may be 0; the last two are the size, which must
    // be at least 1.
    const auto v = ParseInteger(parts[i], i < 2 ? 0 : 1, 65535);
    if (!v) return std::nullopt;
    r[i] = int(*v);
  }
  return r;
}

// Splits "a,b,c" at commas.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty pieces are kept, so "1,,2" gives three parts and "" gives one empty part, which then
  // fails the callers' count checks.
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The step an OP names, or none after printing why it is not one.
std::optional<TStep> ParseOp(const std::string& op) {
  // Without '=' the whole OP is the name and the value is empty; with it, "blur=2.5" gives name
  // "blur" and value "2.5".
  const size_t eq = op.find('=');
  const std::string name = op.substr(0, eq);
  const bool hasValue = eq != std::string::npos;
  const std::string value = hasValue ? op.substr(eq + 1) : "";
  // Every parse failure goes through here, printing the OP as written with what the operation
  // expects, and yields no step.
  auto fail = [&](const char* expected) -> std::optional<TStep> {
    std::fprintf(stderr, "murolux: edit: '%s': %s\n", op.c_str(), expected);
    return std::nullopt;
  };

  if (name == "blur") {
    // A bare "blur" or "blur=" has an empty value, which ParseNumber rejects.
    const auto r = ParseNumber(value, 0, 1000);
    if (!r) return fail("blur=R needs a radius from 0 to 1000");
    return [r = *r](TImageProc& p) { p.Blur(r); };
  }
  if (name == "colours") {
    const auto n = ParseInteger(value, 1, 1024);
    if (!n) return fail("colours=N needs an integer from 1 to 1024");
    // The colour count is captured by value, so the step can run long after the argument text is
    // gone.
    return [n = int(*n)](TImageProc& p) { p.ConvertTo(n, TIEDitherMethod::ieOrdered); };
  }
  if (name == "bw") {
    if (value == "ordered") return [](TImageProc& p) { p.ConvertToBWOrdered(); };
    // Plain "threshold" passes -1 to the engine, while "threshold:T" passes the given level.
    if (value == "threshold") return [](TImageProc& p) { p.ConvertToBWThreshold(-1); };
    if (value.rfind("threshold:", 0) == 0) {
      // The substring skips the 10 characters of "threshold:", so "threshold:128" parses 128.
      const auto t = ParseInteger(value.substr(10), 0, 256);
      if (!t) return fail("bw=threshold:T needs a gray level T from 0 to 256");
      return [t = int(*t)](TImageProc& p) { p.ConvertToBWThreshold(t); };
    }
    return fail("bw= takes ordered, threshold or threshold:T");
  }
  if (name == "enhance") {
    double gamma = 0.35;
    int saturation = 80;
    // A bare "enhance" uses gamma 0.35 and saturation 80; "enhance=" has a value, which splits to
    // one empty part and fails.
    if (hasValue) {
      const std::vector<std::string> parts = SplitList(value);
      const auto g = parts.size() == 2 ? ParseNumber(parts[0], 0.01, 100) : std::nullopt;
      const auto s = parts.size() == 2 ? ParseInteger(parts[1], 0, 1000) : std::nullopt;
      if (!g || !s)
        return fail("enhance=GAMMA,SATURATION needs GAMMA from 0.01 to 100 and SATURATION from 0 to 1000");
      gamma = *g;
      saturation = int(*s);
    }
    return [gamma, saturation](TImageProc& p) { p.AutoImageEnhance3(gamma, saturation); };
  }
  if (name == "hsl") {
    const std::vector<std::string> parts = SplitList(value);
    const auto h = parts.size() == 3 ? ParseInteger(parts[0], -360, 360) : std::nullopt;
    const auto s = parts.size() == 3 ? ParseInteger(parts[1], -100, 100) : std::nullopt;
    const auto l = parts.size() == 3 ? ParseInteger(parts[2], -100, 100) : std::nullopt;
    if (!h || !s || !l) return fail("hsl=H,S,L needs H from -360 to 360, S and L from -100 to 100");
    return [h = int(*h), s = int(*s), l = int(*l)](TImageProc& p) { p.HSLvar(h, s, l); };
  }
  if (name == "rotate") {
    const size_t colon = value.find(':');
    // Only the exact suffix ":aa" turns antialiasing on; "rotate=90:aa" gives angle 90 with aa,
    // and "rotate=90:x" fails below.
    const bool aa = colon != std::string::npos && value.substr(colon + 1) == "aa";
    // With no colon, substr(0, npos) takes the whole value as the angle.
    const auto angle = ParseNumber(value.substr(0, colon), -36000, 36000);
    if (!angle || (colon != std::string::npos && !aa))
      return fail("rotate=ANGLE[:aa] needs an angle from -36000 to 36000");
    return [a = *angle, aa](TImageProc& p) { p.Rotate(a, aa, TIEAntialiasMode::ierBilinear); };
  }
  if (name == "flip") {
    if (value == "h") return [](TImageProc& p) { p.Flip(TFlipDir::fdHorizontal); };
    if (value == "v") return [](TImageProc& p) { p.Flip(TFlipDir::fdVertical); };
    return fail("flip= takes h or v");
  }
  // These take no value: "gray=1" does not match here and falls through to the unknown-operation
  // message.
  if (name == "gray" && !hasValue) return [](TImageProc& p) { p.Grayscale(); };
  if (name == "invert" && !hasValue) return [](TImageProc& p) { p.Invert(); };
  if (name == "resize") {
    const size_t colon = value.find(':');
    const auto size = ParseSize(value.substr(0, colon));
    // Triangle is used when no filter is named; once a colon is present the name must match
    // kFilters exactly, so "resize=100x50:" fails.
    std::optional<TResampleFilter> filter = TResampleFilter::rfTriangle;
    if (colon != std::string::npos) {
      filter.reset();
      for (const auto& [filterName, f] : kFilters)
        if (value.substr(colon + 1) == filterName) filter = f;
    }
    if (!size || !filter)
      return fail(
          "resize=WxH[:FILTER] needs W and H from 1 to 65535 and a filter: nearest, triangle, hermite, "
          "bell, bspline, lanczos3, mitchell, linear, bilinear, bicubic");
    // GCC 12 takes the optional for possibly empty here; the check above has returned when it is.
    MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
    return [size = *size, filter = *filter](TImageProc& p) {
      // The step reports a refused size by throwing, which RunEdit turns into a message and the
      // usage exit code.
      if (!ResizeImage(*p.AttachedIEBitmap(), size.first, size.second, filter))
        throw std::runtime_error("resize: the new size is beyond the size limit");
    };
    MUROLUX_GCC_FALSE_POSITIVE_END
  }
  if (name == "canvas") {
    const size_t colon = value.find(':');
    const auto size = ParseSize(value.substr(0, colon));
    std::optional<TCanvasAnchor> anchor = TCanvasAnchor::Center;
    if (colon != std::string::npos) {
      anchor.reset();
      // The anchor is the index into kAnchors, so the array must stay in the order of
      // TCanvasAnchor: "c" at index 4 gives TCanvasAnchor(4).
      for (size_t i = 0; i < std::size(kAnchors); ++i)
        if (value.substr(colon + 1) == kAnchors[i]) anchor = TCanvasAnchor(i);
    }
    if (!size || !anchor)
      return fail(
          "canvas=WxH[:ANCHOR] needs W and H from 1 to 65535 and an anchor: tl, t, tr, l, c, r, bl, b, br");
    // The new area takes the background, white, as on the editor's bottom layer.
    // GCC 12 takes the optional for possibly empty here; the check above has returned when it is.
    MUROLUX_GCC_FALSE_POSITIVE_BEGIN("-Wmaybe-uninitialized")
    return [size = *size, anchor = *anchor](TImageProc& p) {
      // p.Background() is read when the step runs, so it is the white RunEdit sets before running
      // any step.
      if (!ResizeCanvas(*p.AttachedIEBitmap(), size.first, size.second, anchor, p.Background()))
        throw std::runtime_error("canvas: the new size is beyond the size limit");
    };
    MUROLUX_GCC_FALSE_POSITIVE_END
  }
  if (name == "crop") {
    const auto r = ParseRect(value);
    if (!r) return fail("crop=X,Y,W,H needs X and Y from 0, W and H from 1");
    return [r = *r](TImageProc& p) {
      if (!Crop(*p.AttachedIEBitmap(), r[0], r[1], r[2], r[3]))
        throw std::runtime_error("crop: the rectangle is not inside the image");
      // After a successful crop the selection is cleared, so no selection made before the crop
      // carries into later steps.
      SelectNone(*p.AttachedLayerStack());
    };
  }
  if (name == "select") {
    const auto r = ParseRect(value);
    if (!r) return fail("select=X,Y,W,H needs X and Y from 0, W and H from 1");
    return [r = *r](TImageProc& p) {
      // The rectangle must lie inside the image; a crop= after it clears it again.
      if (!SelectRect(*p.AttachedLayerStack(), r[0], r[1], r[2], r[3]))
        throw std::runtime_error("select: the rectangle is not inside the image");
    };
  }
  // Reached for every name not matched above.
  return fail(
      "unknown operation (blur=, colours=, bw=, enhance, hsl=, rotate=, flip=, gray, invert, resize=, "
      "canvas=, crop=, select=)");
}

}  // namespace

int RunEdit(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, TStep>> steps;
  // The first two arguments are IN and OUT; a dash among them is an unknown option, but every
  // later argument is an OP, so a dash there fails as an unknown operation.
  for (const std::string& a : args) {
    if (files.size() < 2) {
      if (a.size() > 1 && a[0] == '-') {
        std::fprintf(stderr, "murolux: edit: unknown option '%s'\n", a.c_str());
        return PrintUsage(true);
      }
      files.push_back(a);
      continue;
    }
    // Every OP is parsed before any file is read, so a bad one exits without loading IN.
    auto step = ParseOp(a);
    if (!step) return kExitUsage;
    // The progress bar shows an operation by its name, the text before '='.
    steps.emplace_back(a.substr(0, a.find('=')), std::move(*step));
  }
  // An edit needs both files and at least one operation.
  if (files.size() != 2 || steps.empty()) return PrintUsage(true);

  TImageIO io;
  if (!LoadFileArg(io, files[0])) return kExitCannotRead;
  // The picture works inside a view, which holds the selection select= sets.
  TDocument view;
  // An 8-bit selection mask is set before any step runs, so select= has a mask to fill.
  view.SetSelectionMaskDepth(8);
  // The loaded picture is handed to the view's bitmap so that every step works on the view's image
  // and selection.
  io.IEBitmap()->SwitchTo(*view.IEBitmap());
  TImageProc& proc = view.Proc();
  proc.SetAutoUndo(false);
  proc.SetUndoLimit(0);
  // This is the fill canvas= gives to new area.
  proc.SetBackground(clWhite);
  TProgressBar bar("edit");
  proc.SetOnProgress([&](int percent) { bar.Show(percent); });
  for (auto& [name, step] : steps) {
    bar.SetStep(name);
    try {
      step(proc);
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "murolux: edit: %s\n", e.what());
      return kExitUsage;
    }
  }
  // Handing the picture back lets io, which still holds the parameters the load reported, save the
  // edited image.
  view.IEBitmap()->SwitchTo(*io.IEBitmap());
  return SaveFileArg(io, files[1]) ? kExitOk : kExitCannotWrite;
}

}  // namespace murolux::cli
