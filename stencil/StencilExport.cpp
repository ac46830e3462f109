/*
 * Splits a picture's colours into stencil sheets and writes the whole set. Small regions are
 * merged first, then one mask is made per colour. Each sheet's islands are counted and bridged.
 * Every sheet is then written as PNG and/or traced to SVG, while the poster's coloured layers are
 * traced alongside. Work per sheet runs through ForEachOnAllCores, where TFirstError holds the
 * first failure so the remaining items stop and the export returns that reason. Every target is
 * opened in a TFileSet before any work starts and is replaced only by CommitAll at the very end.
 * SavePosterSvg reuses the same tracing to write the stacked poster alone.
 */
#include "stencil/StencilExport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "image/TIEBitmap.h"
#include "io/Json.h"
#include "io/TIEAtomicFile.h"
#include "io/TImageIO.h"
#include "proc/ParallelChunks.h"
#include "stencil/SmallRegions.h"
#include "stencil/Islands.h"
#include "stencil/Separations.h"
#include "stencil/StencilSvg.h"
#include "stencil/TraceOutlines.h"

namespace murolux {

namespace {

// The first failure of work running on several threads.
class TFirstError {
 public:
  // Only the first message is kept, so the reason reported is the one that stopped the work; later
  // failures from other threads are dropped.
  void Set(const std::string& message) {
    std::lock_guard lock(fLock);
    if (fMessage.empty()) fMessage = message;
  }
  bool Failed() {
    std::lock_guard lock(fLock);
    return !fMessage.empty();
  }
  std::string Message() {
    std::lock_guard lock(fLock);
    return fMessage;
  }

 private:
  // Guards fMessage, which worker threads set and poll concurrently.
  std::mutex fLock;
  std::string fMessage;
};

// Runs job(i) for i in [0, count) on every core, one item per chunk.
void ForEachOnAllCores(int count, TFirstError& error, const std::function<void(int)>& job,
                       const std::function<void(int done, int count)>& onProgress) {
  ParallelChunks(
      count, count,
      [&](int begin, int end) {
        // Failed is checked before each item, so a chunk stops taking new items once any item
        // anywhere has failed; items already running still finish.
        for (int i = begin; i < end && !error.Failed(); ++i) {
          try {
            job(i);
          } catch (const std::bad_alloc&) {
            error.Set("out of memory");
          } catch (const std::exception& e) {
            error.Set(e.what());
          }
        }
      },
      onProgress);
}

// The sheets' files, written aside until every one is complete.
class TFileSet {
 public:
  // False with Error naming the file when it cannot be created.
  TIEAtomicFile* Add(const std::string& path, std::string& error) {
    // Each file gets its own TIEAtomicFile, kept alive in fFiles until CommitAll.
    auto file = std::make_unique<TIEAtomicFile>();
    if (!file->Open(path)) {
      error = "cannot write '" + path + "': " + file->ErrorMessage();
      return nullptr;
    }
    // fPaths stays index-aligned with fFiles so CommitAll can name the file that failed.
    fPaths.push_back(path);
    fFiles.push_back(std::move(file));
    return fFiles.back().get();
  }
  // Replaces the targets once every file was written whole.
  TResult CommitAll() {
    // Every file is flushed before any is committed, so a write error in any one returns before a
    // single target is replaced.
    for (size_t i = 0; i < fFiles.size(); ++i)
      if (!fFiles[i]->Stream().flush()) return TResult::Failure("cannot write '" + fPaths[i] + "': write error");
    for (size_t i = 0; i < fFiles.size(); ++i)
      if (!fFiles[i]->Commit())
        return TResult::Failure("cannot write '" + fPaths[i] + "': " + fFiles[i]->ErrorMessage());
    return TResult::Ok();
  }

 private:
  std::vector<std::string> fPaths;
  std::vector<std::unique_ptr<TIEAtomicFile>> fFiles;
};

// The sheet as a one-bit picture: black where it is cut, white elsewhere.
TResult WriteMaskPng(const TBitMask& mask, int dpiX, int dpiY, std::ostream& out) {
  TIEBitmap bits(mask.Width(), mask.Height(), TIEPixelFormat::ie1g);
  // Only the bytes the width needs are copied into each scanline: a width of 100 takes 13 bytes,
  // whatever padding the mask's words carry.
  const size_t bytes = size_t(mask.Width() + 7) / 8;
  std::vector<uint8_t> row(size_t(mask.WordsPerRow()) * 8);
  for (int y = 0; y < mask.Height(); ++y) {
    const uint64_t* words = mask.Row(y);
    for (int k = 0; k < mask.WordsPerRow(); ++k) {
      const uint64_t white = ~words[k];  // in ie1g a set bit is white
      // Each word is split most significant byte first, so its top bits become the scanline's
      // first pixels.
      for (int b = 0; b < 8; ++b) row[size_t(k) * 8 + size_t(b)] = uint8_t(white >> (56 - 8 * b));
    }
    std::memcpy(bits.Scanline(y), row.data(), bytes);
  }
  // One bit per sample and one sample per pixel keep the PNG bilevel; the DPI carries the sheet's
  // physical size.
  TImageIO io(&bits);
  io.Params().BitsPerSample = 1;
  io.Params().SamplesPerPixel = 1;
  io.Params().SetDpiX(dpiX);
  io.Params().SetDpiY(dpiY);
  return io.SaveToStreamPNG(out);
}

// Each sheet's overlap shape for the poster: its colour and every darker one.
std::vector<TBitMask> OverlapFromExact(const std::vector<TBitMask>& exact) {
  std::vector<TBitMask> overlap(exact);
  // Walks from the darkest sheet down, so overlap[i] already holds every darker colour when it is
  // ORed into overlap[i - 1]. Exact sheets e0, e1, e2 give e0|e1|e2, e1|e2 and e2. With fewer than
  // two sheets nothing changes.
  for (size_t i = overlap.size(); i-- > 1;) {
    const TBitMask& darker = overlap[i];
    TBitMask& m = overlap[i - 1];
    // Requires both masks to have the same height and words per row.
    for (int y = 0; y < m.Height(); ++y)
      for (int k = 0; k < m.WordsPerRow(); ++k) m.Row(y)[k] |= darker.Row(y)[k];
  }
  return overlap;
}

// Traces the poster's shapes (every colour but the lightest, which is the
// whole picture) into layers.
bool TracePosterLayers(const std::vector<TBitMask>& overlap, const TTraceOptions& trace,
                       std::vector<std::string>& layers, TFirstError& error,
                       const std::function<void(int, int)>& onProgress) {
  const int n = int(overlap.size());
  // Layer i holds overlap[i + 1], because the lightest colour is drawn as a full rectangle. max
  // keeps n = 0 from asking for a negative size.
  layers.assign(size_t(std::max(0, n - 1)), std::string());
  ForEachOnAllCores(
      n - 1, error,
      [&](int i) {
        TTracedOutlines traced;
        // On a failed trace the reason is recorded, and the empty result is still stored; callers
        // learn of the failure through error.
        if (const TResult done = TraceOutlines(overlap[size_t(i) + 1], trace, traced); !done)
          error.Set(done.Message());
        layers[size_t(i)] = std::move(traced.PathElements);
      },
      onProgress);
  return !error.Failed();
}

}  // namespace

std::string StencilSheetName(int Index, TRGB Colour) {
  char name[32];
  // The index is shown one-based and two digits wide: index 0 with colour (255, 128, 0) gives
  // "stencil-01-FF8000".
  std::snprintf(name, sizeof name, "stencil-%02d-%02X%02X%02X", Index + 1, Colour.r, Colour.g, Colour.b);
  return name;
}

std::string StencilsJson(const std::vector<TStencilSheet>& Sheets, int64_t PicturePixels) {
  std::string json = "{\"sheets\": [";
  for (size_t i = 0; i < Sheets.size(); ++i) {
    const TStencilSheet& s = Sheets[i];
    // Every sheet starts on its own line; no comma precedes the first.
    json += i ? ",\n  " : "\n  ";
    // share is the sheet's fraction of the picture, so 1500 of 6000 pixels gives 0.25 and an empty
    // picture gives 0. paths becomes null when Paths is -1.
    json += "{\"colour\": " + JsonString(HexColour(s.Colour)) + ", \"pixels\": " + std::to_string(s.Pixels) +
            ", \"share\": " + JsonNumber(PicturePixels > 0 ? double(s.Pixels) / double(PicturePixels) : 0.0) +
            ", \"paths\": " + (s.Paths < 0 ? std::string("null") : std::to_string(s.Paths)) +
            ", \"islands\": " + std::to_string(s.Islands) + ", \"bridges\": " + std::to_string(s.Bridges) + "}";
  }
  return json + (Sheets.empty() ? "]}\n" : "\n]}\n");
}

TResult ExportStencils(TSeparations&& Separations, int DpiX, int DpiY, const std::string& OutDir,
                       const TStencilOptions& Options, std::vector<TStencilSheet>& Sheets,
                       const TStencilProgress& OnProgress) {
  auto tell = [&](const char* step, int percent) {
    if (OnProgress) OnProgress(step, percent);
  };
  auto stepProgress = [&](const char* step) {
    // step is kept by pointer, so only string literals are passed. A count of 0 reports 100
    // percent.
    return [&tell, step](int done, int count) { tell(step, count > 0 ? done * 100 / count : 100); };
  };
  // Both sets svg and png; Svg or Png sets only its own flag.
  const bool svg = Options.Format != TStencilFormat::Png, png = Options.Format != TStencilFormat::Svg;

  tell("separate", 0);
  TSeparations separations = std::move(Separations);
  if (Options.MinArea > 0) MergeSmallRegions(separations, Options.MinArea);
  const int n = int(separations.Colours.size());
  const TSvgPage page{separations.Width, separations.Height, DpiX, DpiY};
  std::vector<TBitMask> sheets = SheetMasks(separations, Options.Layering);
  // Traced overlap sheets without bridges are the poster's shapes already;
  // otherwise the poster's shapes are taken before any bridge is laid.
  const bool posterFromSheets = svg && Options.Layering == TStencilLayering::Overlap && Options.BridgeWidth == 0;
  std::vector<TBitMask> overlap;
  // The overlap copies are taken here, before AddBridges alters sheets below, so the poster never
  // shows bridges. Exact sheets are first widened to include every darker colour.
  if (!posterFromSheets) overlap = Options.Layering == TStencilLayering::Exact ? OverlapFromExact(sheets) : sheets;
  const std::vector<TRGB> colours = separations.Colours;
  // Colours are copied out first so the separations can be freed before tracing.
  separations = TSeparations{};
  tell("separate", 100);

  Sheets.assign(size_t(n), TStencilSheet{});
  TFirstError error;
  // Each job touches only its own Sheets entry and mask, so the jobs need no locking.
  ForEachOnAllCores(
      n, error,
      [&](int i) {
        TStencilSheet& sheet = Sheets[size_t(i)];
        sheet.Colour = colours[size_t(i)];
        // Islands are found before bridging, so the count is of pieces that would fall out.
        // AddBridges then changes the mask in place and returns how many bars it laid.
        const TIslands islands = FindIslands(sheets[size_t(i)], Options.Trace.SpeckSize);
        sheet.Islands = islands.Count;
        sheet.Bridges = AddBridges(sheets[size_t(i)], islands, Options.BridgeWidth);
        // Counted after bridging, so Pixels is what the cut sheet opens.
        sheet.Pixels = sheets[size_t(i)].CountSet();
      },
      stepProgress("islands"));
  if (error.Failed()) return TResult::Failure(error.Message());

  std::error_code ec;
  std::filesystem::create_directories(OutDir, ec);
  if (ec) return TResult::Failure("cannot create '" + OutDir + "': " + ec.message());
  // A slash is appended unless present; an empty OutDir leaves the names relative.
  const std::string folder = OutDir.empty() || OutDir.back() == '/' ? OutDir : OutDir + "/";
  TFileSet files;
  std::string reason;
  // Every target is opened before any writing, so a name that cannot be created fails the export
  // before tracing starts.
  TIEAtomicFile* poster = files.Add(folder + "poster.svg", reason);
  if (!poster) return TResult::Failure(reason);
  std::vector<TIEAtomicFile*> sheetSvg(size_t(n), nullptr), sheetPng(size_t(n), nullptr);
  for (int i = 0; i < n; ++i) {
    const std::string name = folder + StencilSheetName(i, colours[size_t(i)]);
    if (svg && !(sheetSvg[size_t(i)] = files.Add(name + ".svg", reason))) return TResult::Failure(reason);
    if (png && !(sheetPng[size_t(i)] = files.Add(name + ".png", reason))) return TResult::Failure(reason);
  }
  TIEAtomicFile* summary = files.Add(folder + "stencils.json", reason);
  if (!summary) return TResult::Failure(reason);

  // The sheets written and traced, and the poster's shapes traced, on every core.
  std::vector<std::string> posterLayers(size_t(std::max(0, n - 1)));
  // Jobs 0 to n-1 are sheets; jobs n to 2n-2 trace poster layers, and job n + k takes overlap[k +
  // 1]. With posterFromSheets there are no poster jobs; the sheet jobs fill the layers instead.
  const int posterJobs = posterFromSheets ? 0 : n - 1;
  ForEachOnAllCores(
      n + posterJobs, error,
      [&](int job) {
        TTracedOutlines traced;
        if (job >= n) {
          const TResult done = TraceOutlines(overlap[size_t(job - n) + 1], Options.Trace, traced);
          if (!done) error.Set(done.Message());
          posterLayers[size_t(job - n)] = std::move(traced.PathElements);
          return;
        }
        const int i = job;
        TStencilSheet& sheet = Sheets[size_t(i)];
        if (png) {
          const TResult written = WriteMaskPng(sheets[size_t(i)], DpiX, DpiY, sheetPng[size_t(i)]->Stream());
          if (!written)
            error.Set("cannot write the sheet " + StencilSheetName(i, sheet.Colour) +
                      ".png: " + written.Message());
        }
        // PNG-only sets stop here, leaving Paths at -1.
        if (!svg) return;
        if (const TResult done = TraceOutlines(sheets[size_t(i)], Options.Trace, traced); !done) {
          error.Set(done.Message());
          return;
        }
        sheet.Paths = traced.PathCount;
        WriteSheetSvg(sheetSvg[size_t(i)]->Stream(), page, traced.PathElements, Options.Registration);
        // Moved only after the sheet SVG is written, since the move empties the string. Sheet 0 is
        // skipped because the poster draws the lightest colour as a rectangle.
        if (posterFromSheets && i > 0) posterLayers[size_t(i) - 1] = std::move(traced.PathElements);
      },
      stepProgress("trace"));
  // Returning before CommitAll leaves every target as it was.
  if (error.Failed()) return TResult::Failure(error.Message());
  tell("write", 0);
  // Written only now, because layers come from both kinds of job.
  WritePosterSvg(poster->Stream(), page, colours, posterLayers);
  summary->Stream() << StencilsJson(Sheets, int64_t(page.Width) * page.Height);
  if (TResult committed = files.CommitAll(); !committed) return committed;
  tell("write", 100);
  return TResult::Ok();
}

TResult SavePosterSvg(const TIEBitmap& Reduced, int DpiX, int DpiY, const std::string& FileName,
                      const TStencilProgress& OnProgress) {
  TSeparations separations;
  // The reduced picture is separated here, and a failure returns the separation's own result.
  if (TResult separated = SeparateColours(Reduced, separations); !separated) return separated;
  const std::vector<TBitMask> overlap = SheetMasks(separations, TStencilLayering::Overlap);
  TFirstError error;
  std::vector<std::string> layers;
  // Uses the default trace options. A count of 0 reports 0 percent through max(1, count).
  if (!TracePosterLayers(overlap, TTraceOptions{}, layers, error, [&](int done, int count) {
        if (OnProgress) OnProgress("trace", done * 100 / std::max(1, count));
      }))
    return TResult::Failure(error.Message());
  // The single target goes through TIEAtomicFile and is committed only after the whole poster is
  // written.
  TIEAtomicFile file;
  if (!file.Open(FileName)) return TResult::Failure(file.ErrorMessage());
  WritePosterSvg(file.Stream(), TSvgPage{separations.Width, separations.Height, DpiX, DpiY}, separations.Colours,
                 layers);
  if (!file.Commit()) return TResult::Failure(file.ErrorMessage());
  return TResult::Ok();
}

}  // namespace murolux
