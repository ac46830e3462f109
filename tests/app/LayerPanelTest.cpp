/*
 * Tests the layer panel of the main window: its buttons, its thumbnail strip, and its opacity,
 * visibility and blend-mode controls, each reached through the fixture by its accessible name.
 * Most tests convert a small photo into three layers (photo, reduced copy, stamp). They then act
 * through panel handlers, menu items or synthetic mouse events, and check the document's layers,
 * the strip's captions and selection, and the controls' values. LayerUndoTest records every
 * layer's identity, settings and pixels, so that each command can be shown to undo and redo as
 * exactly one step.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QLineEdit>
#include <QTest>

#include "MainWindowFixture.h"
#include "app/LayerPanel.h"
#include "app/LayerStrip.h"
#include "app/PictureLoader.h"
#include "image/TIEBitmap.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

// Panel and Strip are looked up again by accessible name on every call.
class LayerPanelTest : public MainWindowTest {
 protected:
  TLayerPanel& Panel() { return Control<TLayerPanel>("Layer Panel"); }
  TLayerStrip& Strip() { return Control<TLayerStrip>("Layers"); }

  // The photograph, its reduced copy and the stamp copy at this Contrast.
  void Convert(int contrast) {
    // Six colours and then the given Contrast, which lands on the stamp layer (index 2) because
    // the conversion leaves that layer current.
    ASSERT_TRUE(Window->OpenFile(MakePicture("photo.ppm", 40, 30)));
    Control<QSlider>("Colours").setValue(6);
    Window->StartButtonClick();
    Control<QSlider>("Contrast").setValue(contrast);
    ASSERT_EQ(Document().LayersCount(), 3);
  }

  // The names as the list shows them, top to bottom.
  std::string Captions() {
    std::string s;
    // Row 0 is the top of the stack, so a three-layer document reads "Layer 2;Layer 1;Layer 0;".
    for (int i = 0; i < Strip().count(); ++i) s += Strip().item(i)->text().toStdString() + ";";
    return s;
  }

  // These are layer indices, not rows: the top layer of three reports as 2 even though it sits in
  // row 0.
  std::vector<int> StripSelection() { return Strip().SelectedIndices(); }

  // The panel's three controls as one string: opacity, visible, blend mode, label.
  std::string Controls() {
    return std::to_string(Control<QSlider>("Layer Opacity").value()) + "/" +
           (Control<QCheckBox>("Layer Visible").isChecked() ? "visible" : "hidden") + "/" +
           Control<QComboBox>("Blend Mode").currentText().toStdString() + "/" +
           ValueLabel("Layer Opacity").text().toStdString();
  }

  // A click on a layer's thumbnail with the given keys held, as the user makes it.
  void ClickThumbnail(int index, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // The events go straight to the viewport at the item's centre, press then release. The strip's
    // own click handling, modifiers included, therefore decides the selection.
    QWidget* viewport = Strip().viewport();
    const QPointF at = Strip().visualItemRect(Strip().LayerItem(index)).center();
    const QPointF global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, keys);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, keys);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
  }

  // Raw bytes, so every pixel comparison is exact.
  std::vector<uint8_t> Pixels(int layer) { return Document().Layers(layer)->Bitmap()->SaveRAWToBuffer(); }

  // The document as the screen shows it, drawn out at 100 %.
  std::vector<uint8_t> Composite() {
    TIEBitmap out;
    EXPECT_TRUE(Document().LayersDrawTo(out));
    return out.SaveRAWToBuffer();
  }
};

// The arrow buttons have no caption and carry an icon instead, and both take the menu's Move Layer
// as their tooltip.
TEST_F(LayerPanelTest, ControlsCarryTheirCaptionsHintsAndBlendModes) {
  TLayerPanel& p = Panel();
  // Each button by its accessible name: the caption, or the menu's words for the arrows.
  const std::vector<std::tuple<const char*, const char*, const char*>> buttons = {
      {"Add New", "Add New", "Add Blank Layer"},
      {"Copy", "Copy", "Copy Layer"},
      {"Import", "Import", "Import Image Layer"},
      {"Export", "Export", "Export Layer"},
      {"Delete", "Delete", "Delete Layer"},
      {"Move Up", "", "Move Layer"},
      {"Move Down", "", "Move Layer"},
      {"Merge", "Merge", "Merge the selected layers, or the current one into the one below"},
      {"Flatten", "Flatten", "Flatten Image"}};
  for (const auto& [name, caption, hint] : buttons) {
    const QPushButton& button = Control<QPushButton>(name);
    EXPECT_EQ(button.text(), caption);
    EXPECT_EQ(button.toolTip(), hint);
  }
  EXPECT_FALSE(Control<QPushButton>("Move Up").icon().isNull());
  EXPECT_EQ(ValueLabel("Layer Opacity").text(), "Layer Opacity : 255");
  QCheckBox& visible = Control<QCheckBox>("Layer Visible");
  EXPECT_EQ(visible.text(), "Layer Visible");
  EXPECT_TRUE(visible.isChecked());
  EXPECT_EQ(Control<QSlider>("Layer Opacity").minimum(), 0);
  EXPECT_EQ(Control<QSlider>("Layer Opacity").maximum(), 255);
  EXPECT_EQ(Control<QLabel>("Blend Mode").text(), "Blend Mode");
  const QComboBox& modes = Control<QComboBox>("Blend Mode");
  // The combo holds 38 modes and its index equals the TIERenderOperation value, so
  // setCurrentIndex(int(op)) selects op.
  ASSERT_EQ(modes.count(), 38);
  EXPECT_EQ(modes.itemText(0), "Normal");
  EXPECT_EQ(modes.itemText(2), "Sub (Difference)");
  EXPECT_EQ(modes.itemText(int(TIERenderOperation::ielStamp)), "Stamp");
  EXPECT_EQ(modes.itemText(37), "Luminosity");
  // The side panel holds the layer panel and shows it; the list fills its height.
  EXPECT_TRUE(Control<QWidget>("Side Panel").isAncestorOf(&p));
  // The sidebar must be shown for the sizes to be real. The strip keeps a fixed width of 128 and
  // takes all of an extra 200 pixels of window height.
  MenuItem("Window", "View Sidebar").trigger();
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(Strip().width(), 128);
  const int before = Strip().height();
  Window->resize(Window->width(), Window->height() + 200);
  QApplication::processEvents();
  EXPECT_EQ(Strip().height(), before + 200);
}

// The new layer matches the picture's size and is 24-bit white with alpha 0 everywhere, so the
// composite stays the same byte for byte. It goes on top as layer 1, becomes current, and shows
// 255, visible, Normal.
TEST_F(LayerPanelTest, AddNewGivesAWhiteTransparentLayerThatChangesNothingOnScreen) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("vga.ppm", 640, 480)));
  const auto before = Composite();
  Panel().LayerAddBtnClick();
  ASSERT_EQ(Document().LayersCount(), 2);
  const TIEBitmap& added = *Document().Layers(1)->Bitmap();
  EXPECT_EQ(added.Width(), 640);
  EXPECT_EQ(added.Height(), 480);
  EXPECT_EQ(added.PixelFormat(), TIEPixelFormat::ie24RGB);
  EXPECT_EQ(added.PixelRGB(17, 300), (TRGB{255, 255, 255}));
  ASSERT_TRUE(added.HasAlphaChannel());
  bool allClear = true;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) allClear &= added.AlphaChannelIfAny()->Pixel8(x, y) == 0;
  EXPECT_TRUE(allClear);
  EXPECT_EQ(Composite(), before);
  EXPECT_EQ(Captions(), "Layer 1;Layer 0;");
  EXPECT_EQ(StripSelection(), std::vector<int>{1});
  EXPECT_EQ(Controls(), "255/visible/Normal/Layer Opacity : 255");
}

TEST_F(LayerPanelTest, StripShowsReducedCopiesAndFollowsClicks) {
  Convert(90);
  MenuItem("Window", "View Sidebar").trigger();
  EXPECT_EQ(Captions(), "Layer 2;Layer 1;Layer 0;");
  // The top of the stack first, current and highlighted; all three in view.
  EXPECT_EQ(Strip().currentRow(), 0);
  // All three items lie wholly inside the viewport, so none of them needs scrolling.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Strip().viewport()->rect().contains(Strip().visualItemRect(Strip().LayerItem(i)))) << i;
  // The highlight is checked as drawn: the pixel 2 in from the top-left of the current stamp item
  // must be the palette's highlight colour, and the reduced copy's must not.
  const QImage shown = Strip().viewport()->grab().toImage();
  const QColor highlight = Strip().palette().color(QPalette::Highlight);
  EXPECT_EQ(shown.pixelColor(Strip().visualItemRect(Strip().LayerItem(2)).topLeft() + QPoint(2, 2)), highlight);
  EXPECT_NE(shown.pixelColor(Strip().visualItemRect(Strip().LayerItem(1)).topLeft() + QPoint(2, 2)), highlight);
  EXPECT_EQ(StripSelection(), std::vector<int>{2});
  EXPECT_EQ(Controls(), "90/visible/Stamp/Layer Opacity : 90");
  // The photograph is smaller than the box: its thumbnail is its own pixels.
  const QImage thumb = Strip().LayerItem(0)->data(Qt::DecorationRole).value<QPixmap>().toImage();
  // 40 x 30 fits inside the thumbnail box, so it is not scaled and its corner pixel (39, 29)
  // matches the layer's.
  ASSERT_EQ(thumb.size(), QSize(40, 30));
  const TRGB corner = Document().Layers(0)->Bitmap()->PixelRGB(39, 29);
  EXPECT_EQ(thumb.pixelColor(39, 29), QColor(corner.r, corner.g, corner.b));

  // A plain click selects one layer and shows its settings. Ctrl then adds layer 2 and makes it
  // current. Shift from there extends the selection over layers 0 to 2.
  ClickThumbnail(1);
  EXPECT_EQ(Document().LayersCurrent(), 1);
  EXPECT_EQ(Controls(), "255/visible/Normal/Layer Opacity : 255");
  ClickThumbnail(2, Qt::ControlModifier);
  EXPECT_EQ(Document().LayersCurrent(), 2);
  EXPECT_EQ(StripSelection(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Controls(), "90/visible/Stamp/Layer Opacity : 90");
  ClickThumbnail(0, Qt::ShiftModifier);
  EXPECT_EQ(StripSelection(), (std::vector<int>{0, 1, 2}));
  // A click on the view rebuilds the strip: one thumbnail selected again.
  QWidget* viewport = Canvas().viewport();
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &release);
  EXPECT_EQ(StripSelection(), std::vector<int>{0});
}

// The copy goes on top as layer 3 and becomes current. It has the stamp's pixels but is drawn
// Normal at 255, so over the rest it alone makes the picture.
TEST_F(LayerPanelTest, CopyOfTheStampLayerIsNormalAndOpaque) {
  Convert(60);
  const auto stamp = Pixels(2);
  Panel().LayerCopyBtnClick();
  ASSERT_EQ(Document().LayersCount(), 4);
  EXPECT_EQ(Pixels(3), stamp);
  const TIELayer& copy = *Document().Layers(3);
  EXPECT_EQ(copy.Operation(), TIERenderOperation::ielNormal);
  EXPECT_EQ(copy.Transparency(), 255);
  EXPECT_EQ(Document().LayersCurrent(), 3);
  EXPECT_EQ(Captions(), "Layer 3;Layer 2;Layer 1;Layer 0;");
  EXPECT_EQ(Controls(), "255/visible/Normal/Layer Opacity : 255");
  // The copy covers everything: the picture is its pixels.
  EXPECT_EQ(Composite(), stamp);
}

// Deleting the top, current layer makes the new top current. Layer 0 cannot be deleted: its button
// greys, and a direct call of the handler leaves both the count and the pixels unchanged.
TEST_F(LayerPanelTest, DeleteSparesLayerZeroAndMovesStayInTheStack) {
  Convert(60);
  const auto l0 = Pixels(0), l1 = Pixels(1);
  Panel().LayerDeleteBtnClick();  // the top layer
  EXPECT_EQ(Document().LayersCount(), 2);
  EXPECT_EQ(Document().LayersCurrent(), 1);
  EXPECT_EQ(StripSelection(), std::vector<int>{1});
  EXPECT_EQ(Controls(), "255/visible/Normal/Layer Opacity : 255");

  ClickThumbnail(0);
  EXPECT_FALSE(Control<QPushButton>("Delete").isEnabled());
  Panel().LayerDeleteBtnClick();
  EXPECT_EQ(Document().LayersCount(), 2);
  EXPECT_EQ(Pixels(0), l0);

  // Up and down the list, which shows the top of the stack first; a layer keeps its name.
  Panel().LayerDownBtnClick();  // layer 0 cannot go further
  EXPECT_EQ(Pixels(0), l0);
  // Up swaps pixels and name with the layer above, and the moved layer stays current, now shown in
  // row 0 at the top.
  Panel().LayerUpBtnClick();
  EXPECT_EQ(Pixels(1), l0);
  EXPECT_EQ(Pixels(0), l1);
  EXPECT_EQ(Document().LayersCurrent(), 1);
  EXPECT_EQ(Captions(), "Layer 0;Layer 1;");
  EXPECT_EQ(Strip().currentRow(), 0);
  EXPECT_FALSE(MenuItem("Layer", "Move Up").isEnabled());
  Panel().LayerUpBtnClick();  // the top cannot go further
  EXPECT_EQ(Pixels(1), l0);
  Panel().LayerDownBtnClick();
  EXPECT_EQ(Pixels(0), l0);
  EXPECT_EQ(Document().LayersCurrent(), 0);
  EXPECT_EQ(StripSelection(), std::vector<int>{0});
  EXPECT_EQ(Captions(), "Layer 1;Layer 0;");
}

// Add and Copy take numbers 3 and 4. After Layer 1 is deleted the next layer still gets 5, one
// above the highest in use; 1 is not reused.
TEST_F(LayerPanelTest, NamesAreGivenOnceAndRenamedByDoubleClick) {
  Convert(60);
  Panel().LayerAddBtnClick();
  Panel().LayerCopyBtnClick();
  EXPECT_EQ(Captions(), "Layer 4;Layer 3;Layer 2;Layer 1;Layer 0;");
  ClickThumbnail(1);
  Panel().LayerDeleteBtnClick();
  Panel().LayerAddBtnClick();  // the highest number in use, plus one
  EXPECT_EQ(Captions(), "Layer 5;Layer 4;Layer 3;Layer 2;Layer 0;");

  // A double click edits the name; the new one is a step of its own.
  MenuItem("Window", "View Sidebar").trigger();
  QApplication::processEvents();
  QWidget* viewport = Strip().viewport();
  const QPoint on = Strip().visualItemRect(Strip().LayerItem(1)).center();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, on);  // a double click's first half
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, on);
  // The only line edit inside the strip is the item editor that the double click opened.
  auto* editor = Strip().findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Shadows");
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor commits through the event queue, and the rename follows through it.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(Document().Layers(1)->Name(), "Shadows");
  EXPECT_EQ(Captions(), "Layer 5;Layer 4;Layer 3;Shadows;Layer 0;");
  EXPECT_EQ(Document().Proc().UndoCaptions(0), "Rename Layer");
  Window->UndoBtnClick();
  EXPECT_EQ(Captions(), "Layer 5;Layer 4;Layer 3;Layer 2;Layer 0;");
  Window->RedoBtnClick();
  EXPECT_EQ(Document().Layers(1)->Name(), "Shadows");

  // An empty name keeps the old one and makes no step.
  const int steps = Document().Proc().UndoCount();
  // A name of only spaces counts as empty: the item gets its old text back and the undo count
  // stays where it was.
  Strip().LayerItem(2)->setText("  ");
  QApplication::processEvents();
  EXPECT_EQ(Document().Layers(2)->Name(), "Layer 3");
  EXPECT_EQ(Strip().LayerItem(2)->text(), "Layer 3");
  EXPECT_EQ(Document().Proc().UndoCount(), steps);
}

// The expected result is first made by merging layers 1 and 2 into a separate bitmap. The panel's
// merge must match it, leave a Normal layer at 255, leave layer 0 untouched, and select the merged
// layer.
TEST_F(LayerPanelTest, MergeTakesTheCurrentLayerDownOrTheChosenSet) {
  Convert(100);
  TIEBitmap expected;
  Document().LayersMergeTo(1, 2, expected);
  const auto l0 = Pixels(0);
  // Layer 2 current, no other chosen: it merges into the one below.
  EXPECT_TRUE(MenuItem("Layer", "Merge Layers").isEnabled());
  Panel().LayerMergeBtnClick();
  ASSERT_EQ(Document().LayersCount(), 2);
  EXPECT_EQ(Pixels(1), expected.SaveRAWToBuffer());
  EXPECT_EQ(Pixels(0), l0);
  EXPECT_EQ(Document().Layers(1)->Operation(), TIERenderOperation::ielNormal);
  EXPECT_EQ(Document().Layers(1)->Transparency(), 255);
  EXPECT_EQ(Captions(), "Layer 1;Layer 0;");
  EXPECT_EQ(StripSelection(), std::vector<int>{1});
  ClickThumbnail(0);
  EXPECT_FALSE(MenuItem("Layer", "Merge Layers").isEnabled());  // nothing below the bottom

  // A set chosen with Ctrl: layers 0 and 2 of four, the one between kept.
  Window->UndoBtnClick();
  Panel().LayerAddBtnClick();
  ASSERT_EQ(Document().LayersCount(), 4);
  const auto l1 = Pixels(1);
  ClickThumbnail(0);
  ClickThumbnail(2, Qt::ControlModifier);
  // Merging the chosen layers 0 and 2 leaves layer 1 at its index and drops the name Layer 2; the
  // result sits at the bottom as Layer 0.
  MenuItem("Layer", "Merge Layers").trigger();
  ASSERT_EQ(Document().LayersCount(), 3);
  EXPECT_EQ(Pixels(1), l1);
  EXPECT_EQ(Captions(), "Layer 3;Layer 1;Layer 0;");
}

// At Contrast 0 the stamp layer adds nothing, so the single flattened layer equals layer 1's
// pixels byte for byte, and the controls show a plain opaque layer.
TEST_F(LayerPanelTest, FlattenWithContrastZeroShowsLayerOne) {
  Convert(0);
  const auto l1 = Pixels(1);
  Panel().LayersFlattenBtnClick();
  ASSERT_EQ(Document().LayersCount(), 1);
  EXPECT_EQ(Pixels(0), l1);
  EXPECT_EQ(Captions(), "Layer 0;");
  EXPECT_EQ(Controls(), "255/visible/Normal/Layer Opacity : 255");
}

// Each control writes to the current layer at once. Selecting another layer and coming back shows
// values read from the layer itself: 100, hidden, Mul.
TEST_F(LayerPanelTest, TheThreeControlsEditTheCurrentLayer) {
  Convert(60);
  Control<QSlider>("Layer Opacity").setValue(100);
  EXPECT_EQ(ValueLabel("Layer Opacity").text(), "Layer Opacity : 100");
  EXPECT_EQ(Document().Layers(2)->Transparency(), 100);
  Control<QCheckBox>("Layer Visible").click();
  EXPECT_FALSE(Document().Layers(2)->Visible());
  Control<QComboBox>("Blend Mode").setCurrentIndex(int(TIERenderOperation::ielMul));
  EXPECT_EQ(Document().Layers(2)->Operation(), TIERenderOperation::ielMul);
  // Another layer's settings show when it is selected, and come back after.
  ClickThumbnail(1);
  EXPECT_EQ(Controls(), "255/visible/Normal/Layer Opacity : 255");
  ClickThumbnail(2);
  EXPECT_EQ(Controls(), "100/hidden/Mul/Layer Opacity : 100");
  EXPECT_EQ(Document().Layers(1)->Transparency(), 255);
}

// Import adds the other file as a 12 x 9 layer that is cropped, unlocked and at x 0, and it takes
// over the current file name. An unreadable file adds nothing, keeps the old name and reports one
// error naming the file. An empty path, as from a cancelled chooser, adds nothing.
TEST_F(LayerPanelTest, ImportAddsACroppedLayerOrSaysWhyItCannot) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("base.ppm", 40, 30)));
  const QString other = MakePicture("other.ppm", 12, 9);
  Panel().ChooseImportFile = [&] { return other; };
  MenuItem("Layer", "Import Layer...").trigger();
  ASSERT_EQ(Document().LayersCount(), 2);
  const TIELayer& layer = *Document().Layers(1);
  EXPECT_EQ(layer.Bitmap()->Width(), 12);
  EXPECT_TRUE(layer.Cropped());
  EXPECT_FALSE(layer.Locked());
  EXPECT_EQ(layer.PosX(), 0);
  EXPECT_EQ(Window->CurrentFileName(), other);
  EXPECT_EQ(Captions(), "Layer 1;Layer 0;");

  QFile broken(Dir.filePath("broken.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  Panel().ChooseImportFile = [&] { return broken.fileName(); };
  Panel().LayerImportBtnClick();
  EXPECT_EQ(Document().LayersCount(), 2);
  EXPECT_EQ(Window->CurrentFileName(), other);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors.front().contains("broken.png")) << Errors.front().toStdString();

  Panel().ChooseImportFile = [] { return QString(); };  // cancelled
  Panel().LayerImportBtnClick();
  EXPECT_EQ(Document().LayersCount(), 2);
}

TEST_F(LayerPanelTest, ExportWritesOnlyTheCurrentLayerWithItsAlpha) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("base.ppm", 40, 30)));
  Panel().LayerAddBtnClick();
  // The added layer is white with alpha 0. The rectangle from (0,0) to (19,29) gets a colour and
  // alpha 200, so (5,5) is filled while (30,5) stays white at alpha 0.
  TIEBitmap& layer = *Document().CurrentLayer()->Bitmap();
  layer.FillRect(0, 0, 19, 29, double(0x204060));
  layer.AlphaChannel()->FillRect(0, 0, 19, 29, 200);
  for (const char* name : {"layer.png", "layer.tga"}) {
    SCOPED_TRACE(name);
    const QString file = Dir.filePath(QString::fromLatin1(name));
    Panel().ChooseExportFile = [&](const QString&) { return file; };
    Panel().LayerExportBtnClick();
    // Reading each file back shows the export kept the alpha channel and wrote this layer alone,
    // since the base photo does not appear where the layer is clear.
    TLoadedPicture back = LoadPicture(file, false, nullptr);
    ASSERT_TRUE(back.Bitmap) << back.Error.toStdString();
    ASSERT_TRUE(back.Bitmap->HasAlphaChannel());
    EXPECT_EQ(back.Bitmap->AlphaChannelIfAny()->Pixel8(5, 5), 200);
    EXPECT_EQ(back.Bitmap->AlphaChannelIfAny()->Pixel8(30, 5), 0);
    EXPECT_EQ(back.Bitmap->PixelRGB(5, 5), layer.PixelRGB(5, 5));
    EXPECT_EQ(back.Bitmap->PixelRGB(30, 5), (TRGB{255, 255, 255}));
  }

  // A path into a folder that does not exist must report exactly one error.
  Panel().ChooseExportFile = [&](const QString&) { return Dir.filePath("no/such/folder/x.png"); };
  Panel().LayerExportBtnClick();
  EXPECT_EQ(Errors.size(), 1);
}

// enabled() gives one character per non-separator action of the Layer menu, in menu order; with no
// document all nine are off.
TEST_F(LayerPanelTest, LayerMenuRunsTheCommandsAndGreysWhatCannotAct) {
  QMenu* layerMenu = nullptr;
  for (QAction* a : Window->menuBar()->actions())
    if (a->text() == "Layer") layerMenu = a->menu();
  ASSERT_NE(layerMenu, nullptr);
  auto enabled = [&] {
    std::string s;
    for (QAction* a : layerMenu->actions())
      if (!a->isSeparator()) s += a->isEnabled() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(enabled(), "000000000");  // no document yet
  Convert(60);
  EXPECT_EQ(enabled(), "111110111");        // top layer current: it goes down, or merges down
  layerMenu->actions().front()->trigger();  // New Layer
  EXPECT_EQ(Document().LayersCount(), 4);
  MenuItem("Layer", "Flatten Image").trigger();
  EXPECT_EQ(Document().LayersCount(), 1);
  // With one layer left after flattening, only the first four items and the last one stay enabled.
  EXPECT_EQ(enabled(), "111100001");
}

// Everything undo must give back of the document: each layer's identity,
// settings and pixels, and the current layer.
struct TLayerRecord {
  // Comparing the GUID requires undo to restore each layer's identity, not only its pixels and
  // settings.
  TIEGUID Id;
  bool Visible;
  int Transparency, PosX, PosY;
  TIERenderOperation Operation;
  bool Cropped;
  std::vector<uint8_t> Pixels;
  bool operator==(const TLayerRecord&) const = default;
};
struct TDocRecord {
  std::vector<TLayerRecord> Layers;
  int Current;
  bool operator==(const TDocRecord&) const = default;
};

class LayerUndoTest : public LayerPanelTest {
 protected:
  TDocRecord Record() {
    TDocRecord doc{{}, Document().LayersCurrent()};
    for (int i = 0; i < Document().LayersCount(); ++i) {
      const TIELayer& l = *Document().Layers(i);
      doc.Layers.push_back({l.GUID(), l.Visible(), l.Transparency(), l.PosX(), l.PosY(), l.Operation(),
                            l.Cropped(), l.Bitmap()->SaveRAWToBuffer()});
    }
    return doc;
  }
};

// Each command runs on a fresh three-layer conversion at Contrast 70, with the first listed
// thumbnail clicked plainly and the rest with Ctrl. After undo, the record, the strip's length and
// a single selected thumbnail at the old current layer must all match. When that layer was the
// stamp, the controls must show its 70 and Stamp again.
TEST_F(LayerUndoTest, EveryLayerCommandIsOneStepBackAndForth) {
  const QString other = MakePicture("other.ppm", 12, 9);
  Panel().ChooseImportFile = [&] { return other; };
  // Each command with the thumbnails it wants selected first (the top one when none).
  const std::vector<std::tuple<const char*, std::vector<int>, std::function<void()>>> commands = {
      {"Add New", {}, [&] { Panel().LayerAddBtnClick(); }},
      {"Copy", {}, [&] { Panel().LayerCopyBtnClick(); }},
      {"Import", {}, [&] { Panel().LayerImportBtnClick(); }},
      {"Delete", {}, [&] { Panel().LayerDeleteBtnClick(); }},
      {"Move Up", {1}, [&] { Panel().LayerUpBtnClick(); }},
      {"Move Down", {}, [&] { Panel().LayerDownBtnClick(); }},
      {"Merge", {1, 2}, [&] { Panel().LayerMergeBtnClick(); }},
      {"Flatten", {}, [&] { Panel().LayersFlattenBtnClick(); }},
      {"Visible", {}, [&] { Control<QCheckBox>("Layer Visible").click(); }},
      {"Opacity", {}, [&] { Control<QSlider>("Layer Opacity").setValue(33); }},
      {"Blend Mode", {}, [&] {
         Control<QComboBox>("Blend Mode").setCurrentIndex(int(TIERenderOperation::ielScreen));
       }}};
  for (const auto& [name, selection, command] : commands) {
    SCOPED_TRACE(name);
    Convert(70);
    for (size_t i = 0; i < selection.size(); ++i)
      ClickThumbnail(selection[i], i ? Qt::ControlModifier : Qt::NoModifier);
    const TDocRecord before = Record();
    const int steps = Document().Proc().UndoCount();
    command();
    const TDocRecord after = Record();
    ASSERT_NE(after, before);
    EXPECT_EQ(Document().Proc().UndoCount(), steps + 1);
    Window->UndoBtnClick();
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(Strip().count(), int(before.Layers.size()));
    EXPECT_EQ(StripSelection(), std::vector<int>{before.Current});
    if (before.Current == 2) {
      EXPECT_EQ(Controls(), "70/visible/Stamp/Layer Opacity : 70");
    }
    Window->RedoBtnClick();
    EXPECT_EQ(Record(), after);
    EXPECT_EQ(Strip().count(), int(after.Layers.size()));
  }
}

// Choosing a layer makes no step, so that choice is part of the state recorded after Add. The drag
// runs 200, 170 down to 20, shows 20 while held, and makes one step on release. Undo then walks
// the recorded states back to the first, and redo walks them forward again.
TEST_F(LayerUndoTest, StepsComeBackInOrderAndADragIsOneStep) {
  Convert(70);
  std::vector<TDocRecord> states{Record()};
  Panel().LayerAddBtnClick();
  ClickThumbnail(2);  // choosing a layer is no step of its own
  states.push_back(Record());
  // A drag from press to release, through many positions.
  Control<QSlider>("Layer Opacity").setSliderDown(true);
  for (int v = 200; v >= 20; v -= 30) Control<QSlider>("Layer Opacity").setValue(v);
  EXPECT_EQ(Document().Layers(2)->Transparency(), 20);  // shown while dragging
  Control<QSlider>("Layer Opacity").setSliderDown(false);
  states.push_back(Record());
  Panel().LayerDeleteBtnClick();
  states.push_back(Record());
  Panel().LayersFlattenBtnClick();
  states.push_back(Record());
  ASSERT_EQ(Document().LayersCount(), 1);

  // states.size() - 1 undos are needed; i counts down so that states[i - 1] is the state expected
  // after each one.
  for (size_t i = states.size() - 1; i > 0; --i) {
    Window->UndoBtnClick();
    EXPECT_EQ(Record(), states[i - 1]) << "undo to state " << i - 1;
  }
  for (size_t i = 1; i < states.size(); ++i) {
    Window->RedoBtnClick();
    EXPECT_EQ(Record(), states[i]) << "redo to state " << i;
  }
}

}  // namespace
}  // namespace murolux::app
