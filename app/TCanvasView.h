#pragma once
// The image view on screen: a scrolling widget over the core's view object,
// painted by the core's renderer at the display scale.

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <memory>

class QPainter;

#include "image/IETypes.h"

namespace murolux {
class TDocument;
class TIEBitmap;
}  // namespace murolux

namespace murolux::app {

class TCanvasView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TCanvasView(QWidget* parent = nullptr);
  ~TCanvasView() override;

  // The document: layers, zoom, background, events.
  TDocument& Document() { return *fDocument; }
  const TDocument& Document() const { return *fDocument; }

  double Zoom() const;
  void SetZoom(double zoom);
  // Sets the zoom keeping the document point under viewPoint where it is.
  void ZoomAt(double zoom, const QPointF& viewPoint);
  // Sets the zoom keeping the middle of the view where it is.
  void ZoomCentred(double zoom);
  void Fit();
  // ssBoth (scroll bars when the document is larger than the view) or ssNone.
  void SetScrollBars(bool both);
  void SetBackground(TColor color);
  // Repaints the composite at the next frame (the view's Refresh).
  void Refresh();
  // While frozen the widget shows its last picture instead of drawing the
  // layers, so no repaint sees a document half way through a command (or
  // being worked on by another thread); the scroll bars wait too.
  void SetPaintFrozen(bool frozen);
  // A picture drawn over the document in place of its layers, stretched to the
  // document's place on screen (a live preview); a null image shows the layers.
  void SetOverlay(const QImage& picture);
  const QImage& Overlay() const { return fOverlay; }
  // The last painted screen, for tests and screenshots.
  const QImage& Screen() const { return fScreen; }

 signals:
  // Ctrl+wheel or a pinch set the zoom.
  void UserZoomed();
  void Progress(int percent);
  void ImageChange();
  // A rectangle dragged with the left button, in document pixels; a null
  // rectangle for a click that dragged no area.
  void AreaSelected(const QRect& documentArea);
  // The zoom or the visible area changed.
  void DisplayChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The wheel scrolls (sideways with Shift) and zooms with Ctrl.
  void wheelEvent(QWheelEvent* event) override;
  // A touchpad pinch zooms around the fingers.
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SyncScrollBars();
  // Zooms around viewPoint and raises UserZoomed.
  void UserZoom(double zoom, const QPointF& viewPoint);
  void RenderScreen();
  void PaintShadow(QPainter& painter) const;
  void PaintOverlay(QPainter& painter) const;
  static QImage ToDisplayLayout(const QImage& screen);
  // The selection's box, or the rectangle being dragged, drawn with moving dashes.
  void PaintSelection(QPainter& painter);
  // The pixel boundary nearest viewPoint, in document pixels.
  QPoint DocumentPoint(const QPointF& viewPoint) const;
  // The pixels between the two ends of the drag.
  QRect DraggedArea() const;

  std::unique_ptr<TDocument> fDocument;
  QImage fScreen;   // Format_BGR888, the core paints into it through fScreenBitmap
  QImage fDisplay;  // the same picture in the window system's 32-bit layout
  std::unique_ptr<TIEBitmap> fScreenBitmap;
  int fWheelDelta = 0;  // Ctrl+wheel turn not yet amounting to a whole notch
  bool fSyncing = false;
  bool fPaintFrozen = false;
  bool fDragging = false;
  QPoint fDragStart, fDragEnd;  // pixel boundaries in the document
  int fDashOffset = 0;
  QTimer fDashTimer;  // moves the dashes while something is selected
  QImage fOverlay;
  QSize fDisplayedViewport;  // what DisplayChanged was last raised for
  double fDisplayedZoom = 0;
};

}  // namespace murolux::app
