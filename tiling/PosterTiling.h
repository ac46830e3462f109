#pragma once
// Printing a picture as a wall poster across a grid of sheets: which part of
// the picture each sheet carries, at what size, and whether the picture has
// enough pixels for it. Lengths are in millimetres.

#include <optional>
#include <string>
#include <vector>

namespace murolux {

enum class TPaperOrientation { Portrait, Landscape, Auto };

struct TPaperSize {
  double Width = 210, Height = 297;  // as named, portrait
};

// "A4", "A3", "Letter", "Legal" (any case), or a custom "WxH" in mm.
std::optional<TPaperSize> PaperByName(const std::string& name);

// How big the poster should be: one of these.
struct TPosterSize {
  enum TKind { Width, Height, Pages } Kind = Pages;
  double Length = 0;          // Width or Height: the poster's total width or height
  int Columns = 1, Rows = 1;  // Pages: the grid the poster should fill
};

struct TTilingRequest {
  int PictureWidth = 0, PictureHeight = 0;  // pixels
  TPosterSize Size;
  TPaperSize Paper;
  TPaperOrientation Orientation = TPaperOrientation::Auto;
  double Margin = 5;    // unprinted border of every sheet
  double Overlap = 10;  // picture repeated on neighbouring sheets, for gluing
};

// One sheet: the grid cell, the picture's pixels it carries, and where they go.
struct TSheet {
  int Column = 0, Row = 0;
  // The picture's pixels drawn on this sheet (whole pixels, clipped to the
  // sheet's image area when printed).
  int SourceX = 0, SourceY = 0, SourceWidth = 0, SourceHeight = 0;
  // Where the poster's part begins on the sheet, relative to the image area's
  // top-left corner, and the size of the image area actually used.
  double ImageWidth = 0, ImageHeight = 0;
  bool HasRightNeighbour = false, HasBottomNeighbour = false;
  std::string Label;  // column letter and row number: "B2"
};

constexpr int kMaxSheets = 400;
constexpr double kLowResolution = 100;  // dpi below which the print looks coarse

struct TTilingLayout {
  bool Valid = false;
  std::string Error;                       // why the request cannot be laid out
  double SheetWidth = 0, SheetHeight = 0;  // the paper as it lies (oriented)
  bool Landscape = false;
  double Margin = 0, Overlap = 0;
  double PrintableWidth = 0, PrintableHeight = 0;  // image area of one sheet
  int Columns = 0, Rows = 0;
  double PosterWidth = 0, PosterHeight = 0;  // on the wall
  double MillimetresPerPixel = 0;
  double EffectiveDpi = 0;
  std::string Warning;         // empty unless the picture is too small for the size
  std::vector<TSheet> Sheets;  // row by row, left to right

  int SheetCount() const { return Columns * Rows; }
  // Where picture pixel x (or y) lands, in mm from the poster's left (top) edge.
  double ToPoster(double pixels) const { return pixels * MillimetresPerPixel; }
  // The poster's left (top) edge of column c (row r), in mm.
  double ColumnStart(int c) const { return c * (PrintableWidth - Overlap); }
  double RowStart(int r) const { return r * (PrintableHeight - Overlap); }
};

TTilingLayout LayOutPoster(const TTilingRequest& request);

// Spreadsheet-style column letters: 0 -> "A", 25 -> "Z", 26 -> "AA".
std::string ColumnLetters(int column);

}  // namespace murolux
