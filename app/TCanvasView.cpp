#include "app/TCanvasView.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "app/ZoomStops.h"
#include "document/TDocument.h"
#include "image/TIEBitmap.h"
#include "image/TIEMask.h"

namespace murolux::app {

namespace {
constexpr int kScrollStep = 20;  // view pixels
}  // namespace

TCanvasView::TCanvasView(QWidget* parent)
    : QAbstractScrollArea(parent),
      fDocument(std::make_unique<TDocument>()),
      fScreenBitmap(std::make_unique<TIEBitmap>()) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  SetScrollBars(false);
  fDocument->SetCheckerboard(true);
  fDocument->SetOnRepaint([this] {
    SyncScrollBars();
    viewport()->update();
  });
  fDocument->SetOnProgress([this](int percent) { emit Progress(percent); });
  fDocument->SetOnImageChange([this] { emit ImageChange(); });
  fDashTimer.setInterval(150);
  connect(&fDashTimer, &QTimer::timeout, this, [this] {
    fDashOffset = (fDashOffset + 1) % 8;
    viewport()->update();
  });
}

TCanvasView::~TCanvasView() {
  fDocument->SetOnRepaint({});
  fDocument->SetOnProgress({});
  fDocument->SetOnImageChange({});
}

double TCanvasView::Zoom() const { return fDocument->Zoom(); }

void TCanvasView::SetZoom(double zoom) {
  fDocument->SetZoom(zoom);
  SyncScrollBars();
  viewport()->update();
}

void TCanvasView::ZoomAt(double zoom, const QPointF& viewPoint) {
  const double before = fDocument->Zoom() / 100;
  const QPointF documentPoint = (viewPoint - QPointF(fDocument->OffsetX(), fDocument->OffsetY())) / before;
  fDocument->SetZoom(zoom);
  const double after = fDocument->Zoom() / 100;
  // Scrolled so that the point lands where it was; the core keeps the position in range.
  fDocument->SetViewXY(int(std::lround(documentPoint.x() * after - viewPoint.x())),
                       int(std::lround(documentPoint.y() * after - viewPoint.y())));
  SyncScrollBars();
  viewport()->update();
}

void TCanvasView::ZoomCentred(double zoom) { ZoomAt(zoom, QRectF(viewport()->rect()).center()); }

void TCanvasView::Fit() {
  fDocument->Fit();
  SyncScrollBars();
  viewport()->update();
}

void TCanvasView::SetScrollBars(bool both) {
  const Qt::ScrollBarPolicy policy = both ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
  SyncScrollBars();
}

void TCanvasView::SetBackground(TColor color) { fDocument->SetBackground(color); }

void TCanvasView::SetPaintFrozen(bool frozen) {
  fPaintFrozen = frozen;
  if (frozen) return;
  SyncScrollBars();
  viewport()->update();
}

void TCanvasView::SetOverlay(const QImage& picture) {
  fOverlay = picture;
  viewport()->update();
}

void TCanvasView::Refresh() {
  SyncScrollBars();
  viewport()->update();  // coalesced: a dragged slider paints once per frame
}

// The scroll range is the zoomed document less the view; the core keeps the
// position within it.
void TCanvasView::SyncScrollBars() {
  // While frozen the document may be at work on another thread: leave it alone.
  if (fSyncing || fPaintFrozen) return;
  fSyncing = true;
  fDocument->SetViewSize(viewport()->width(), viewport()->height());
  const double scale = fDocument->Zoom() / 100.0;
  const auto extent = [scale](int size) { return int(std::min(std::ceil(size * scale), 2e9)); };
  const int docW = extent(fDocument->MaxLayerWidth()), docH = extent(fDocument->MaxLayerHeight());
  horizontalScrollBar()->setRange(0, std::max(0, docW - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, docH - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
  // A wheel notch moves the picture by a few of these, as in a document.
  horizontalScrollBar()->setSingleStep(kScrollStep);
  verticalScrollBar()->setSingleStep(kScrollStep);
  // The core decides where a zoom leaves the scroll position; the bars follow.
  horizontalScrollBar()->setValue(fDocument->ViewX());
  verticalScrollBar()->setValue(fDocument->ViewY());
  fDocument->SetViewSize(viewport()->width(), viewport()->height());
  fDocument->SetViewXY(horizontalScrollBar()->value(), verticalScrollBar()->value());
  fSyncing = false;
  if (viewport()->size() != fDisplayedViewport || fDocument->Zoom() != fDisplayedZoom) {
    fDisplayedViewport = viewport()->size();
    fDisplayedZoom = fDocument->Zoom();
    emit DisplayChanged();
  }
}

void TCanvasView::scrollContentsBy(int, int) {
  if (fSyncing || fPaintFrozen) return;
  fDocument->SetViewXY(horizontalScrollBar()->value(), verticalScrollBar()->value());
  viewport()->update();
}

void TCanvasView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  SyncScrollBars();
}

void TCanvasView::UserZoom(double zoom, const QPointF& viewPoint) {
  ZoomAt(zoom, viewPoint);
  emit UserZoomed();  // at the last stop too, where the zoom stays
}

void TCanvasView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // Fine-grained wheels and touchpads send parts of a notch: they add up.
    fWheelDelta += event->angleDelta().y();
    const int notches = fWheelDelta / 120;
    fWheelDelta -= notches * 120;
    // Turned away from the user zooms in, one stop a notch.
    double zoom = fDocument->Zoom();
    for (int i = 0; i < std::abs(notches); ++i) zoom = notches > 0 ? ZoomStepIn(zoom) : ZoomStepOut(zoom);
    if (notches != 0) UserZoom(zoom, event->position());
    event->accept();
    return;
  }
  if ((event->modifiers() & Qt::ShiftModifier) && event->angleDelta().x() == 0) {
    // Sideways, by the steps of a plain turn (the slider pages with Shift held).
    QWheelEvent sideways(event->position(), event->globalPosition(), event->pixelDelta().transposed(),
                         event->angleDelta().transposed(), event->buttons(),
                         event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
                         event->source());
    QAbstractScrollArea::wheelEvent(&sideways);
    event->setAccepted(sideways.isAccepted());
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

bool TCanvasView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The value is the change of scale since the last event: a smooth zoom, not by stops.
      UserZoom(fDocument->Zoom() * (1 + gesture->value()), gesture->position());
      return true;
    }
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// The core paints straight into the image's memory: the QImage's 4-byte row
// padding is the bitmap's 32-bit row alignment.
void TCanvasView::RenderScreen() {
  const QSize size = viewport()->size();
  if (fScreen.size() != size) {
    fScreenBitmap = std::make_unique<TIEBitmap>();  // let go of the old memory first
    fScreen = QImage(size, QImage::Format_BGR888);
    if (!fScreen.isNull())
      fScreenBitmap->EncapsulateMemory(fScreen.bits(), size.width(), size.height(), TIEPixelFormat::ie24RGB, true,
                                       TIEBitmapOrigin::ieboTOPLEFT);
  }
  if (fScreen.isNull()) return;
  fDocument->SetViewSize(size.width(), size.height());
  fDocument->PaintTo(*fScreenBitmap);
  // Should the core have reallocated its target, copy its rows across.
  if (fScreenBitmap->Width() == size.width() && fScreenBitmap->Height() == size.height() &&
      fScreenBitmap->Scanline(0) != fScreen.bits()) {
    for (int y = 0; y < size.height(); ++y)
      std::memcpy(fScreen.scanLine(y), fScreenBitmap->Scanline(y), size_t(size.width()) * 3);
  }
  fDisplay = ToDisplayLayout(fScreen);
}

// Qt blits blue-green-red rows slowly but widens red-green-blue rows fast.
// Read as RGB888, our bytes widen to blue, green, red, 0xFF, which is exactly
// RGB32 in memory on a little-endian machine: no channel is ever swapped.
QImage TCanvasView::ToDisplayLayout(const QImage& screen) {
  static_assert(std::endian::native == std::endian::little);
  const QImage asRgb(screen.constBits(), screen.width(), screen.height(), screen.bytesPerLine(),
                     QImage::Format_RGB888);
  QImage widened = asRgb.convertToFormat(QImage::Format_RGBX8888);
  widened.reinterpretAsFormat(QImage::Format_RGB32);
  return widened;
}

void TCanvasView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  if (fPaintFrozen) painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
  else RenderScreen();
  if (fDisplay.isNull()) return;
  painter.drawImage(event->rect(), fDisplay, event->rect());
  if (!fPaintFrozen && !fOverlay.isNull()) PaintOverlay(painter);
  if (!fPaintFrozen && fDocument->BackgroundStyle() == TIEBackgroundStyle::iebsSoftShadow) PaintShadow(painter);
  if (!fPaintFrozen) PaintSelection(painter);
}

void TCanvasView::PaintOverlay(QPainter& painter) const {
  const double scale = fDocument->Zoom() / 100.0;
  const QRectF document(fDocument->OffsetX(), fDocument->OffsetY(), fDocument->MaxLayerWidth() * scale,
                        fDocument->MaxLayerHeight() * scale);
  // A picture made at another size (the zoom just changed) is smoothed until its successor comes.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, fOverlay.size() != document.size().toSize());
  painter.drawImage(document, fOverlay);
}

QPoint TCanvasView::DocumentPoint(const QPointF& viewPoint) const {
  const double scale = fDocument->Zoom() / 100.0;
  return {int(std::lround((viewPoint.x() - fDocument->OffsetX()) / scale)),
          int(std::lround((viewPoint.y() - fDocument->OffsetY()) / scale))};
}

QRect TCanvasView::DraggedArea() const {
  return QRect(QPoint(std::min(fDragStart.x(), fDragEnd.x()), std::min(fDragStart.y(), fDragEnd.y())),
               QSize(std::abs(fDragEnd.x() - fDragStart.x()), std::abs(fDragEnd.y() - fDragStart.y())));
}

void TCanvasView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  fDragging = true;
  fDragStart = fDragEnd = DocumentPoint(event->position());
  fDashTimer.start();
}

void TCanvasView::mouseMoveEvent(QMouseEvent* event) {
  if (!fDragging) return QAbstractScrollArea::mouseMoveEvent(event);
  fDragEnd = DocumentPoint(event->position());
  viewport()->update();
}

void TCanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (!fDragging || event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  fDragging = false;
  fDragEnd = DocumentPoint(event->position());
  // A click without a drag selects nothing, which clears the selection.
  const QRect area = DraggedArea().isEmpty() ? QRect() : DraggedArea();
  emit AreaSelected(area);
  viewport()->update();
}

void TCanvasView::PaintSelection(QPainter& painter) {
  QRect area;  // document pixels
  if (fDragging) {
    area = DraggedArea();
  } else if (fDocument->Selected() && fDocument->CurrentLayer()) {
    const TIEMask& mask = *fDocument->SelectionMask();
    const TIELayer& layer = *fDocument->CurrentLayer();
    area = QRect(QPoint(mask.X1() + layer.PosX(), mask.Y1() + layer.PosY()),
                 QPoint(mask.X2() + layer.PosX(), mask.Y2() + layer.PosY()));
  }
  if (area.isNull()) {
    fDashTimer.stop();
    return;
  }
  if (!fDashTimer.isActive()) fDashTimer.start();
  const double scale = fDocument->Zoom() / 100.0;
  const QRectF onScreen(fDocument->OffsetX() + area.x() * scale, fDocument->OffsetY() + area.y() * scale,
                        area.width() * scale, area.height() * scale);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(onScreen);
  QPen dashes(Qt::black, 1, Qt::DashLine);
  dashes.setDashOffset(fDashOffset);
  painter.setPen(dashes);
  painter.drawRect(onScreen);
}

// A soft shadow along the right and bottom edges of the document, fading out.
void TCanvasView::PaintShadow(QPainter& painter) const {
  const double scale = fDocument->Zoom() / 100.0;
  const QRectF document(fDocument->OffsetX(), fDocument->OffsetY(), fDocument->MaxLayerWidth() * scale,
                        fDocument->MaxLayerHeight() * scale);
  if (document.isEmpty()) return;
  constexpr int kDepth = 6;
  painter.setPen(Qt::NoPen);
  for (int i = 1; i <= kDepth; ++i) {
    painter.setBrush(QColor(0, 0, 0, 70 - i * 10));
    painter.drawRect(QRectF(document.right() + i - 1, document.top() + i + 2, 1, document.height()));
    painter.drawRect(QRectF(document.left() + i + 2, document.bottom() + i - 1, document.width() - 2, 1));
  }
}

}  // namespace murolux::app
