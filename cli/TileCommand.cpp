// murolux tile IN OUT.pdf [options]: the poster printed across a grid of
// sheets, as a PDF with one page per sheet.

#ifdef MUROLUX_GUI

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/BitmapImage.h"
#include "app/PosterPages.h"
#include "cli/Commands.h"
#include "cli/FileArgs.h"
#include "cli/OptionValues.h"
#include "cli/PosterArgs.h"
#include "cli/ProgressBar.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "io/TImageIO.h"
#include "layers/Flatten.h"
#include "tiling/PosterTiling.h"

namespace murolux::cli {

namespace {

// The lengths are in millimetres. The lower bound that --width and --height pass next to this one
// is 10, which matches the "1cm" in their message.
constexpr double kMaxPosterLength = 100000;  // mm: 100 m, far beyond 400 sheets anyway

// Returns kExitUsage, so each option branch can return Bad(...) directly.
int Bad(const std::string& option, const char* expected) {
  std::fprintf(stderr, "murolux: tile: %s needs %s\n", option.c_str(), expected);
  return kExitUsage;
}

// Fonts and the PDF engine need a GUI application; pages need no screen.
std::unique_ptr<QGuiApplication> GuiWithoutScreen() {
  // When an application already exists, it is used as it is and nothing is made. Otherwise the
  // returned pointer owns a new application, which lasts as long as the caller keeps it.
  if (QCoreApplication::instance()) return nullptr;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // These are static because QGuiApplication keeps references to argc and argv, which must outlive
  // it.
  static int argc = 1;
  static char name[] = "murolux";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

const char* OrientationName(const TTilingLayout& l) { return l.Landscape ? "landscape" : "portrait"; }

}  // namespace

int RunTile(const std::vector<std::string>& args) {
  TPosterArgs poster;
  TTilingRequest request;
  // The defaults give 2 x 2 sheets of A4, which the usage text also states.
  request.Paper = *PaperByName("A4");
  request.Size = {TPosterSize::Pages, 0, 2, 2};
  std::string paperName = "A4";
  bool convert = true;
  app::TPosterPageOptions pages;
  pages.Marks = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const TOptionParse parsed = ParsePosterOption("tile", args, i, poster);
    if (parsed == TOptionParse::Bad) return kExitUsage;
    if (parsed == TOptionParse::Taken) continue;
    // The next word is read ahead for every option, and is empty when nothing follows. Only the
    // options that take a value step i past it. Flags leave i alone.
    const bool hasValue = i + 1 < args.size();
    const std::string value = hasValue ? args[i + 1] : "";
    if (a == "--no-convert") {
      convert = false;
    } else if (a == "--marks") {
      pages.Marks = true;
    } else if (a == "--overview") {
      pages.Overview = true;
    } else if (a == "--width" || a == "--height") {
      const auto length = ParseLength(value, 10, kMaxPosterLength);
      if (!length) return Bad(a, "a length from 1cm to 100m, such as 120cm, 900mm or 40in");
      // --width, --height and --pages each replace the whole request.Size, so the last of them
      // given wins.
      request.Size = {a == "--width" ? TPosterSize::Width : TPosterSize::Height, *length, 0, 0};
      ++i;
    } else if (a == "--pages") {
      int c = 0, r = 0, used = 0;
      // %n counts the characters consumed, so trailing text is rejected. For example, "3x2cm"
      // scans c=3 and r=2 but used=3, which is not 5.
      if (std::sscanf(value.c_str(), "%dx%d%n", &c, &r, &used) != 2 || used != int(value.size()) || c < 1 ||
          r < 1 || c > kMaxSheets || r > kMaxSheets)
        return Bad(a, "a grid of columns x rows such as 3x2, each from 1 to 400");
      request.Size = {TPosterSize::Pages, 0, c, r};
      ++i;
    } else if (a == "--paper") {
      const auto paper = PaperByName(value);
      if (!paper) return Bad(a, "A4, A3, Letter, Legal or a size WxH in mm from 50 to 2000, such as 300x400");
      request.Paper = *paper;
      // The name is kept as typed, for the summary line at the end.
      paperName = value;
      ++i;
    } else if (a == "--orientation") {
      if (value == "portrait") request.Orientation = TPaperOrientation::Portrait;
      else if (value == "landscape") request.Orientation = TPaperOrientation::Landscape;
      else if (value == "auto") request.Orientation = TPaperOrientation::Auto;
      else return Bad(a, "portrait, landscape or auto");
      ++i;
    } else if (a == "--margin") {
      const auto length = ParseLength(value, 0, 50);
      if (!length) return Bad(a, "a length from 0mm to 50mm, such as 5mm");
      request.Margin = *length;
      ++i;
    } else if (a == "--overlap") {
      const auto length = ParseLength(value, 0, 100);
      if (!length) return Bad(a, "a length from 0mm to 100mm, such as 10mm");
      request.Overlap = *length;
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "murolux: tile: unknown option '%s'\n", a.c_str());
      return PrintUsage(true);
    } else {
      files.push_back(a);
    }
  }
  // Exactly two plain arguments are needed: the input picture and the PDF to write.
  if (files.size() != 2) return PrintUsage(true);

  TDocument view;
  {
    TImageIO input(view.IEBitmap());
    if (!LoadFileArg(input, files[0])) return kExitCannotRead;
  }
  TProgressBar bar("tile");
  // With --no-convert the loaded picture is flattened as it is, and the poster options have no
  // effect.
  if (convert) MakePoster(view, poster, bar);
  TIEBitmap flat;
  if (!FlattenOntoWhite(view, flat)) {
    std::fprintf(stderr, "murolux: tile: '%s' holds no picture to print\n", files[0].c_str());
    return kExitCannotRead;
  }
  // Once flat holds the picture, the document's layers are not needed for the layout or the PDF.
  view.LayersClear();
  request.PictureWidth = flat.Width();
  request.PictureHeight = flat.Height();
  // The layout is worked out from the picture's pixel size and the options. Its Error is reported
  // as a usage error, and its Warning only as a note.
  const TTilingLayout layout = LayOutPoster(request);
  if (!layout.Valid) {
    std::fprintf(stderr, "murolux: tile: %s\n", layout.Error.c_str());
    return kExitUsage;
  }
  if (!layout.Warning.empty()) std::fprintf(stderr, "murolux: tile: warning: %s\n", layout.Warning.c_str());

  // The application must exist before the picture is turned into a QImage and the PDF is drawn. It
  // lasts until RunTile returns.
  const auto gui = GuiWithoutScreen();
  QImage picture = app::ToQImage(flat);
  flat.FreeImage(true);
  bar.SetStep("pages");
  QString error;
  if (!app::WritePosterPdf(QString::fromStdString(files[1]), picture, layout, pages, error,
                           [&](int done, int total) {
                             // Maps pages done to a percentage, rounded down. For example, 3 of 8
                             // pages shows 300 / 8 = 37%.
                             bar.Show(done * 100 / total);
                             return true;
                           })) {
    std::fprintf(stderr, "murolux: cannot write '%s': %s\n", files[1].c_str(), error.toLocal8Bit().constData());
    return kExitCannotWrite;
  }
  // The poster sizes are in millimetres and are divided by 10 for centimetres, so 1200 prints as
  // 120.0 cm.
  std::printf("%d x %d sheets of %s %s, poster %.1f x %.1f cm at %.0f dpi\n", layout.Columns, layout.Rows,
              paperName.c_str(), OrientationName(layout), layout.PosterWidth / 10, layout.PosterHeight / 10,
              layout.EffectiveDpi);
  return kExitOk;
}

}  // namespace murolux::cli

#else  // MUROLUX_GUI

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"

namespace murolux::cli {

// The PDF pages are drawn with Qt: a build without the GUI cannot tile.
int RunTile(const std::vector<std::string>& /*args*/) {
  // A tile request in this build is reported as a usage error.
  std::fprintf(stderr, "murolux: tile needs the GUI build: this murolux was built without Qt (MUROLUX_GUI=OFF)\n");
  return kExitUsage;
}

}  // namespace murolux::cli

#endif  // MUROLUX_GUI
