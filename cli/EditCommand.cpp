// murolux edit IN OUT OP...: engine operations applied in order to IN, then saved as OUT.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "cli/ProgressBar.h"
#include "io/TImageIO.h"
#include "proc/TImageProc.h"

namespace murolux::cli {

namespace {

using TStep = std::function<void(TImageProc&)>;

// Splits "a,b,c" at commas.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The step an OP names, or none after printing why it is not one.
std::optional<TStep> ParseOp(const std::string& op) {
  const size_t eq = op.find('=');
  const std::string name = op.substr(0, eq);
  const bool hasValue = eq != std::string::npos;
  const std::string value = hasValue ? op.substr(eq + 1) : "";
  auto fail = [&](const char* expected) -> std::optional<TStep> {
    std::fprintf(stderr, "murolux: edit: '%s': %s\n", op.c_str(), expected);
    return std::nullopt;
  };

  if (name == "blur") {
    const auto r = ParseNumber(value, 0, 1000);
    if (!r) return fail("blur=R needs a radius from 0 to 1000");
    return [r = *r](TImageProc& p) { p.Blur(r); };
  }
  if (name == "colours") {
    const auto n = ParseInteger(value, 1, 1024);
    if (!n) return fail("colours=N needs an integer from 1 to 1024");
    return [n = int(*n)](TImageProc& p) { p.ConvertTo(n, TIEDitherMethod::ieOrdered); };
  }
  if (name == "bw") {
    if (value == "ordered") return [](TImageProc& p) { p.ConvertToBWOrdered(); };
    if (value == "threshold") return [](TImageProc& p) { p.ConvertToBWThreshold(-1); };
    if (value.rfind("threshold:", 0) == 0) {
      const auto t = ParseInteger(value.substr(10), 0, 256);
      if (!t) return fail("bw=threshold:T needs a gray level T from 0 to 256");
      return [t = int(*t)](TImageProc& p) { p.ConvertToBWThreshold(t); };
    }
    return fail("bw= takes ordered, threshold or threshold:T");
  }
  if (name == "enhance") {
    double gamma = 0.35;
    int saturation = 80;
    if (hasValue) {
      const std::vector<std::string> parts = SplitList(value);
      const auto g = parts.size() == 2 ? ParseNumber(parts[0], 0.01, 100) : std::nullopt;
      const auto s = parts.size() == 2 ? ParseInteger(parts[1], 0, 1000) : std::nullopt;
      if (!g || !s) return fail("enhance=GAMMA,SATURATION needs GAMMA from 0.01 to 100 and SATURATION from 0 to 1000");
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
    const bool aa = colon != std::string::npos && value.substr(colon + 1) == "aa";
    const auto angle = ParseNumber(value.substr(0, colon), -36000, 36000);
    if (!angle || (colon != std::string::npos && !aa)) return fail("rotate=ANGLE[:aa] needs an angle from -36000 to 36000");
    return [a = *angle, aa](TImageProc& p) { p.Rotate(a, aa, TIEAntialiasMode::ierBilinear); };
  }
  if (name == "flip") {
    if (value == "h") return [](TImageProc& p) { p.Flip(TFlipDir::fdHorizontal); };
    if (value == "v") return [](TImageProc& p) { p.Flip(TFlipDir::fdVertical); };
    return fail("flip= takes h or v");
  }
  return fail("unknown operation (blur=, colours=, bw=, enhance, hsl=, rotate=, flip=)");
}

}  // namespace

int RunEdit(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::vector<std::pair<std::string, TStep>> steps;
  for (const std::string& a : args) {
    if (files.size() < 2) {
      if (a.size() > 1 && a[0] == '-') {
        std::fprintf(stderr, "murolux: edit: unknown option '%s'\n", a.c_str());
        return PrintUsage(true);
      }
      files.push_back(a);
      continue;
    }
    auto step = ParseOp(a);
    if (!step) return kExitUsage;
    steps.emplace_back(a.substr(0, a.find('=')), std::move(*step));
  }
  if (files.size() != 2 || steps.empty()) return PrintUsage(true);

  TImageIO io;
  if (!LoadFileArg(io, files[0])) return kExitCannotRead;
  TImageProc proc(*io.IEBitmap());
  TProgressBar bar("edit");
  proc.SetOnProgress([&](int percent) { bar.Show(percent); });
  for (auto& [name, step] : steps) {
    bar.SetStep(name);
    step(proc);
  }
  return SaveFileArg(io, files[1]) ? kExitOk : kExitCannotWrite;
}

}  // namespace murolux::cli
