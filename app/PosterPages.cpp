/*
 * Draws a tiled poster in millimetres scaled by u, the device's units per millimetre.
 * PaintPosterPages draws the optional overview first, then one PaintSheet page per sheet. Each
 * sheet page holds the sheet's clipped piece of the picture, plus marks and its label. Pages are
 * started only between drawings. SetPosterPageLayout must shape the device before the painter
 * begins. WritePosterPdf wraps all of this around a save file, which replaces the target only when
 * every page was drawn.
 */
#include "app/PosterPages.h"

#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace murolux::app {

namespace {

constexpr double kMarkGap = 1;        // mm between the image area and a cut mark
constexpr double kMarkLength = 4;     // mm, at most; shorter when the margin is narrow
constexpr double kLabelHeight = 3;    // mm of margin a label needs above the image area
constexpr int kPdfResolution = 1200;  // device units per inch on the PDF's pages

QRectF Mm(double x, double y, double w, double h, double u) { return QRectF(x * u, y * u, w * u, h * u); }

void PaintLabel(QPainter& painter, double u, const TTilingLayout& layout, const QString& text) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setPointSizeF(7);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetricsF metrics(font, painter.device());
  const QRectF box = metrics.boundingRect(text).adjusted(-0.5 * u, 0, 0.5 * u, 0);
  // With a margin of at least 3 mm, the label sits 1 mm above the image area. It starts 6 mm right
  // of the area's left edge, past the vertical cut mark that rises from that corner.
  if (layout.Margin >= kLabelHeight) {
    painter.drawText(QPointF((layout.Margin + kMarkLength + 2 * kMarkGap) * u, (layout.Margin - kMarkGap) * u),
                     text);
  } else {
    // No margin to write in: a small white tag inside the image area's corner.
    const QPointF at((layout.Margin + 1) * u, (layout.Margin + 1) * u + metrics.ascent());
    painter.fillRect(box.translated(at), Qt::white);
    painter.drawText(at, text);
  }
}

void PaintCutMarks(QPainter& painter, double u, const TTilingLayout& layout, const QRectF& area) {
  // Marks shrink to fit the margin after the 1 mm gap: a 3 mm margin gives 2 mm marks, and a
  // margin of 1 mm or less gives none.
  const double length = std::min(kMarkLength, layout.Margin - kMarkGap);
  if (length <= 0) return;
  painter.setPen(QPen(Qt::black, 0.15 * u));
  const double g = kMarkGap * u, l = length * u;
  for (const QPointF& corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
    // The signs point each mark outward from its corner: left corners extend left, and top corners
    // extend up.
    const double sx = corner.x() == area.left() ? -1 : 1, sy = corner.y() == area.top() ? -1 : 1;
    painter.drawLine(QPointF(corner.x() + sx * g, corner.y()), QPointF(corner.x() + sx * (g + l), corner.y()));
    painter.drawLine(QPointF(corner.x(), corner.y() + sy * g), QPointF(corner.x(), corner.y() + sy * (g + l)));
  }
}

void PaintOverlapStrips(QPainter& painter, double u, const TTilingLayout& layout, const TSheet& sheet,
                        const QRectF& area) {
  QPen pen(QColor(160, 160, 160), 0.2 * u, Qt::DashLine);
  painter.setPen(pen);
  if (sheet.HasRightNeighbour) {
    // The dashed line marks where the overlap begins, on sheets that a neighbour overlaps. For
    // example, a printable width of 190 mm with a 10 mm overlap puts it 180 mm from the area's
    // left edge.
    const double x = area.left() + (layout.PrintableWidth - layout.Overlap) * u;
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  }
  if (sheet.HasBottomNeighbour) {
    const double y = area.top() + (layout.PrintableHeight - layout.Overlap) * u;
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
  }
}

// The whole poster fitted on one page with the sheets' outlines and labels.
void PaintOverview(QPainter& painter, double u, const QImage& picture, const TTilingLayout& layout) {
  // At least 10 mm is kept on each side of the overview, even when the margin is smaller.
  const double room = layout.SheetWidth - 2 * std::max(layout.Margin, 10.0);
  const double roomH = layout.SheetHeight - 2 * std::max(layout.Margin, 10.0);
  // One scale fits both sides. For example, on a 210 x 297 mm page with a 5 mm margin and an 800 x
  // 600 mm poster, scale = min(190/800, 277/600) = 0.2375, giving a 190 x 142.5 mm picture.
  const double scale = std::min(room / layout.PosterWidth, roomH / layout.PosterHeight);
  const double w = layout.PosterWidth * scale, h = layout.PosterHeight * scale;
  // Centres the picture on the page; in the example above, x = 10 and y = 77.25 mm.
  const double x = (layout.SheetWidth - w) / 2, y = (layout.SheetHeight - h) / 2;
  painter.drawImage(Mm(x, y, w, h, u), picture);
  QFont font(QStringLiteral("Sans Serif"));
  font.setPointSizeF(9);
  painter.setFont(font);
  for (const TSheet& s : layout.Sheets) {
    const QRectF cell = Mm(x + layout.ColumnStart(s.Column) * scale, y + layout.RowStart(s.Row) * scale,
                           s.ImageWidth * scale, s.ImageHeight * scale, u);
    // A wide white line under a thin black one keeps each sheet's outline visible over both dark
    // and light parts of the picture.
    painter.setPen(QPen(Qt::white, 0.6 * u));
    painter.drawRect(cell);
    painter.setPen(QPen(Qt::black, 0.25 * u));
    painter.drawRect(cell);
    painter.setPen(Qt::black);
    const QString label = QString::fromStdString(s.Label);
    const QRectF tag = painter.fontMetrics().boundingRect(label).adjusted(-3, -1, 3, 1);
    const QRectF centred(cell.center() - tag.center(), tag.size());
    painter.fillRect(centred, Qt::white);
    painter.drawText(centred, Qt::AlignCenter, label);
  }
  painter.setPen(Qt::black);
  // Poster sizes are in millimetres, so dividing by 10 gives centimetres. The caption sits 3 mm
  // above the picture.
  const QString caption = QStringLiteral("%1 x %2 sheets, poster %3 x %4 cm at %5 dpi")
                              .arg(layout.Columns)
                              .arg(layout.Rows)
                              .arg(layout.PosterWidth / 10, 0, 'f', 1)
                              .arg(layout.PosterHeight / 10, 0, 'f', 1)
                              .arg(layout.EffectiveDpi, 0, 'f', 0);
  painter.drawText(QPointF(x * u, (y - 3) * u), caption);
}

}  // namespace

void PaintSheet(QPainter& painter, double u, const QImage& picture, const TTilingLayout& layout,
                const TSheet& sheet, const TPosterPageOptions& options) {
  const QRectF area = Mm(layout.Margin, layout.Margin, sheet.ImageWidth, sheet.ImageHeight, u);
  const double scale = layout.MillimetresPerPixel;
  // Positions the whole source rectangle so that the column's and row's start falls on the area's
  // corner. Any part before that start lands left of or above the area, where the clip cuts it
  // off.
  const QRectF target = Mm(layout.Margin + sheet.SourceX * scale - layout.ColumnStart(sheet.Column),
                           layout.Margin + sheet.SourceY * scale - layout.RowStart(sheet.Row),
                           sheet.SourceWidth * scale, sheet.SourceHeight * scale, u);
  // The clip is saved and restored, so that the marks and the label can be drawn into the margin
  // afterwards.
  painter.save();
  painter.setClipRect(area);
  painter.drawImage(target, picture, QRectF(sheet.SourceX, sheet.SourceY, sheet.SourceWidth, sheet.SourceHeight));
  painter.restore();
  if (options.Marks) {
    PaintCutMarks(painter, u, layout, area);
    PaintOverlapStrips(painter, u, layout, sheet, area);
  }
  PaintLabel(painter, u, layout, QString::fromStdString(sheet.Label));
}

int PosterPageCount(const TTilingLayout& layout, const TPosterPageOptions& options) {
  // For example, 6 sheets with the overview give 7 pages.
  return layout.SheetCount() + (options.Overview ? 1 : 0);
}

void SetPosterPageLayout(QPagedPaintDevice& device, const TTilingLayout& layout) {
  // The page size is always given upright, and the orientation turns it: a 297 x 210 mm sheet
  // becomes a 210 x 297 mm page in landscape. ExactMatch keeps a custom size from being snapped to
  // a standard one.
  const QSizeF portrait(std::min(layout.SheetWidth, layout.SheetHeight),
                        std::max(layout.SheetWidth, layout.SheetHeight));
  const bool landscape = layout.SheetWidth > layout.SheetHeight;
  device.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                   landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

bool PaintPosterPages(QPagedPaintDevice& device, QPainter& painter, const QImage& picture,
                      const TTilingLayout& layout, const TPosterPageOptions& options,
                      const std::function<bool(int, int)>& onPage) {
  // For the PDF writer set to 1200 units per inch, u is about 47.2 units per millimetre.
  const double u = device.logicalDpiX() / 25.4;
  // The poster's pixels go to paper as they are: no lossy compression.
  painter.setRenderHint(QPainter::LosslessImageRendering);
  const int total = PosterPageCount(layout, options);
  int done = 0;
  // Each finished page is counted and reported before the next one is started. No new page follows
  // the last page, which would otherwise leave a blank page at the end.
  const auto next = [&] {
    ++done;
    if (onPage && !onPage(done, total)) return false;
    if (done < total) device.newPage();
    return true;
  };
  if (options.Overview) {
    PaintOverview(painter, u, picture, layout);
    if (!next()) return false;
  }
  for (const TSheet& sheet : layout.Sheets) {
    PaintSheet(painter, u, picture, layout, sheet, options);
    if (!next()) return false;
  }
  return true;
}

bool WritePosterPdf(const QString& fileName, const QImage& picture, const TTilingLayout& layout,
                    const TPosterPageOptions& options, QString& error,
                    const std::function<bool(int, int)>& onPage) {
  // The save file writes aside, and cancelWriting drops that copy, so an existing file is kept
  // whenever the PDF is not finished.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString();
    return false;
  }
  {
    QPdfWriter writer(&file);
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("Murolux"));
    writer.setTitle(QStringLiteral("Poster"));
    SetPosterPageLayout(writer, layout);
    QPainter painter;
    if (!painter.begin(&writer)) {
      error = QStringLiteral("cannot start the PDF");
      file.cancelWriting();
      return false;
    }
    const bool complete = PaintPosterPages(writer, painter, picture, layout, options, onPage);
    painter.end();
    if (!complete) {
      error = QStringLiteral("cancelled");
      file.cancelWriting();
      return false;
    }
  }
  if (!file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace murolux::app
