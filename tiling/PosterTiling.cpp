/*
 * Works out how a picture of given pixel size is split across a grid of sheets for a wanted width,
 * height or page count. LayOutPoster builds a TOrientedGrid with GridFor for each orientation the
 * request allows and lets Better pick one. It then checks the sheet limit, fills the
 * TTilingLayout, warns below 100 dpi, and gives every sheet its rectangle of whole source pixels.
 * PaperByName turns paper names into sizes, and ColumnLetters gives the letters of sheet labels.
 */
#include "tiling/PosterTiling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace murolux {

namespace {

// Layout arithmetic runs on millimetre values read from text; a hair of
// tolerance keeps a poster that exactly fills its grid from asking for one
// more sheet.
constexpr double kTolerance = 1e-6;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// n sheets with step printable - overlap cover n x step + overlap mm, so n = ceil((length -
// overlap) / step). For 390 mm on 200 mm printable with 10 mm overlap, 380 / 190 = 2 exactly; the
// tolerance keeps a rounding error just above 2 from giving 3.
int CellsFor(double length, double printable, double overlap) {
  if (length <= printable + kTolerance) return 1;
  return int(std::ceil((length - overlap) / (printable - overlap) - kTolerance));
}

struct TOrientedGrid {
  bool Landscape = false;
  double SheetWidth = 0, SheetHeight = 0, PrintableWidth = 0, PrintableHeight = 0;
  double Scale = 0;  // mm per pixel
  int Columns = 0, Rows = 0;
  long long Sheets() const { return (long long)Columns * Rows; }
};

// Fails, leaving a message in error, when the margins use up the sheet or the overlap is not below
// both printable sides. Otherwise it sets the scale from the request kind and counts the cells.
// For Pages, c columns hold c x step + overlap mm, and the smaller of the two axis scales lets
// both the columns and the rows fit.
std::optional<TOrientedGrid> GridFor(const TTilingRequest& r, bool landscape, std::string& error) {
  TOrientedGrid g;
  g.Landscape = landscape;
  g.SheetWidth = landscape ? r.Paper.Height : r.Paper.Width;
  g.SheetHeight = landscape ? r.Paper.Width : r.Paper.Height;
  g.PrintableWidth = g.SheetWidth - 2 * r.Margin;
  g.PrintableHeight = g.SheetHeight - 2 * r.Margin;
  if (g.PrintableWidth <= 0 || g.PrintableHeight <= 0) {
    error = "the margins leave no room on the paper";
    return std::nullopt;
  }
  if (r.Overlap >= std::min(g.PrintableWidth, g.PrintableHeight)) {
    error = "the overlap must be smaller than the printable part of a sheet";
    return std::nullopt;
  }
  const double stepX = g.PrintableWidth - r.Overlap, stepY = g.PrintableHeight - r.Overlap;
  switch (r.Size.Kind) {
    case TPosterSize::Width:
      g.Scale = r.Size.Length / r.PictureWidth;
      break;
    case TPosterSize::Height:
      g.Scale = r.Size.Length / r.PictureHeight;
      break;
    case TPosterSize::Pages:
      g.Scale = std::min((r.Size.Columns * stepX + r.Overlap) / r.PictureWidth,
                         (r.Size.Rows * stepY + r.Overlap) / r.PictureHeight);
      break;
  }
  g.Columns = CellsFor(r.PictureWidth * g.Scale, g.PrintableWidth, r.Overlap);
  g.Rows = CellsFor(r.PictureHeight * g.Scale, g.PrintableHeight, r.Overlap);
  return g;
}

// Portrait wins a tie, as paper comes that way.
bool Better(const TOrientedGrid& landscape, const TOrientedGrid& portrait, TPosterSize::TKind kind) {
  // For Pages the larger scale wins only by more than a relative 1e-6, so equal results stay
  // portrait; for Width and Height the scale is fixed and fewer sheets win.
  if (kind == TPosterSize::Pages) return landscape.Scale > portrait.Scale * (1 + kTolerance);
  return landscape.Sheets() < portrait.Sheets();
}

// Fills a printf pattern taking up to three doubles; text past 255 characters is cut off.
std::string Format(const char* pattern, double a, double b = 0, double c = 0) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

}  // namespace

std::optional<TPaperSize> PaperByName(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "a4") return TPaperSize{210, 297};
  if (n == "a3") return TPaperSize{297, 420};
  if (n == "letter") return TPaperSize{215.9, 279.4};
  if (n == "legal") return TPaperSize{215.9, 355.6};
  double w = 0, h = 0;
  int used = 0;
  std::string custom = n;
  if (custom.size() > 2 && custom.ends_with("mm")) custom.resize(custom.size() - 2);
  // %n counts the characters read, so trailing text such as cm is refused; sides must be finite
  // and from 50 to 2000 mm.
  if (std::sscanf(custom.c_str(), "%lfx%lf%n", &w, &h, &used) == 2 && used == int(custom.size()) &&
      std::isfinite(w) && std::isfinite(h) && w >= 50 && h >= 50 && w <= 2000 && h <= 2000)
    return TPaperSize{w, h};
  return std::nullopt;
}

std::string ColumnLetters(int column) {
  std::string letters;
  // Bijective base 26: c counts from 1, and each step prepends the letter for (c - 1) % 26 and
  // moves to (c - 1) / 26. For 26: c = 27 gives A, then c = 1 gives A, so AA.
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters;
}

TTilingLayout LayOutPoster(const TTilingRequest& r) {
  TTilingLayout layout;
  if (r.PictureWidth <= 0 || r.PictureHeight <= 0) {
    layout.Error = "the picture is empty";
    return layout;
  }
  const auto tooMany = [&](long long sheets, int columns, int rows) {
    layout.Error = "the poster would take " + std::to_string(sheets) + " sheets (" + std::to_string(columns) +
                   " x " + std::to_string(rows) + "); at most " + std::to_string(kMaxSheets) + " are printed";
    return layout;
  };
  // A requested page grid over the limit is refused before any scale is computed; Width and Height
  // grids are checked once known.
  if (r.Size.Kind == TPosterSize::Pages && (long long)r.Size.Columns * r.Size.Rows > kMaxSheets)
    return tooMany((long long)r.Size.Columns * r.Size.Rows, r.Size.Columns, r.Size.Rows);
  std::string error;
  std::optional<TOrientedGrid> chosen;
  // A fixed orientation skips the other grid. Both calls write the same error string, so when both
  // fail the landscape message is the one reported.
  const auto portrait = r.Orientation == TPaperOrientation::Landscape ? std::nullopt : GridFor(r, false, error);
  const auto landscape = r.Orientation == TPaperOrientation::Portrait ? std::nullopt : GridFor(r, true, error);
  if (portrait && landscape) chosen = Better(*landscape, *portrait, r.Size.Kind) ? landscape : portrait;
  else chosen = portrait ? portrait : landscape;
  if (!chosen) {
    layout.Error = error;
    return layout;
  }
  const TOrientedGrid& g = *chosen;
  if (g.Sheets() > kMaxSheets) return tooMany(g.Sheets(), g.Columns, g.Rows);

  layout.Valid = true;
  layout.SheetWidth = g.SheetWidth;
  layout.SheetHeight = g.SheetHeight;
  layout.Landscape = g.Landscape;
  layout.Margin = r.Margin;
  layout.Overlap = r.Overlap;
  layout.PrintableWidth = g.PrintableWidth;
  layout.PrintableHeight = g.PrintableHeight;
  layout.Columns = g.Columns;
  layout.Rows = g.Rows;
  layout.MillimetresPerPixel = g.Scale;
  layout.PosterWidth = r.PictureWidth * g.Scale;
  layout.PosterHeight = r.PictureHeight * g.Scale;
  layout.EffectiveDpi = 25.4 / g.Scale;
  if (layout.EffectiveDpi < kLowResolution) {
    // factor is how many times the pixels across must grow to reach 100 dpi, and dividing the
    // poster width by it gives the widest poster at 100 dpi: 50 dpi on 508 mm gives 2.0 and 254
    // mm.
    const double factor = kLowResolution / layout.EffectiveDpi;
    layout.Warning = Format(
        "The picture prints at only %.0f dpi at this size (below 100 dpi): it would need %.1f "
        "times as many pixels across, or a poster at most %.0f mm wide.",
        layout.EffectiveDpi, factor, layout.PosterWidth / factor);
  }

  for (int row = 0; row < g.Rows; ++row)
    for (int column = 0; column < g.Columns; ++column) {
      TSheet s;
      s.Column = column;
      s.Row = row;
      // Columns start one step apart, so neighbours share Overlap mm; the last column and row are
      // clipped at the poster's edge.
      const double x0 = layout.ColumnStart(column), y0 = layout.RowStart(row);
      const double x1 = std::min(x0 + g.PrintableWidth, layout.PosterWidth);
      const double y1 = std::min(y0 + g.PrintableHeight, layout.PosterHeight);
      s.ImageWidth = std::max(0.0, x1 - x0);
      s.ImageHeight = std::max(0.0, y1 - y0);
      // Whole pixels covering the sheet's part; the print clips the edges.
      s.SourceX = std::clamp(int(std::floor(x0 / g.Scale + kTolerance)), 0, r.PictureWidth);
      s.SourceY = std::clamp(int(std::floor(y0 / g.Scale + kTolerance)), 0, r.PictureHeight);
      s.SourceWidth = std::clamp(int(std::ceil(x1 / g.Scale - kTolerance)), s.SourceX, r.PictureWidth) - s.SourceX;
      s.SourceHeight =
          std::clamp(int(std::ceil(y1 / g.Scale - kTolerance)), s.SourceY, r.PictureHeight) - s.SourceY;
      s.HasRightNeighbour = column + 1 < g.Columns;
      s.HasBottomNeighbour = row + 1 < g.Rows;
      s.Label = ColumnLetters(column) + std::to_string(row + 1);
      layout.Sheets.push_back(s);
    }
  return layout;
}

}  // namespace murolux
