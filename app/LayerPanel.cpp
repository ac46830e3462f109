/*
 * Builds the side panel for the layer stack and connects its buttons, menu actions, visibility
 * box, opacity slider and blend-mode list to the canvas's document. Every change to the stack goes
 * through RunLayerCommand, which makes it one undo step, either through the host's RunUndoable or
 * through a local TUndoGroup, and calls the document's Update. The controls are filled from the
 * document with their signals blocked, so showing a state never records a step. The host callbacks
 * (ShowError, ChooseImportFile, ChooseExportFile, FileNameChange, LayerExported) are optional and
 * are tested before each call.
 */
#include "app/LayerPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "app/DarkStyle.h"
#include "app/LayerNames.h"
#include "app/LayerStrip.h"
#include "app/PictureLoader.h"
#include "app/TCanvasView.h"
#include "app/WaitCursor.h"
#include "document/TDocument.h"
#include "io/TImageIO.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {

// Entry i selects the blend operation of ordinal i; the stereo operations have none.
const char* const kBlendModeNames[] = {"Normal",
                                       "Add (Additive)",
                                       "Sub (Difference)",
                                       "Div",
                                       "Mul",
                                       "OR",
                                       "AND",
                                       "XOR",
                                       "MAX (Lighten)",
                                       "MIN (Darken)",
                                       "Average",
                                       "Screen",
                                       "Negation",
                                       "Exclusion",
                                       "Overlay",
                                       "HardLight",
                                       "SoftLight",
                                       "XFader",
                                       "ColorEdge",
                                       "ColorBurn",
                                       "InverseColorDodge",
                                       "InverseColorBurn",
                                       "SoftDodge",
                                       "SoftBurn",
                                       "Reflect",
                                       "Glow",
                                       "Freeze",
                                       "Eat",
                                       "Subtractive",
                                       "Interpolation",
                                       "Stamp",
                                       "Red",
                                       "Green",
                                       "Blue",
                                       "Hue",
                                       "Saturation",
                                       "Color",
                                       "Luminosity"};

// Reports a click on the view, after which the panel shows the stack afresh.
class TClickFilter : public QObject {
 public:
  TClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), fOnClick(std::move(onClick)) {}

 protected:
  // A release of any mouse button on the watched viewport triggers the callback, and the event
  // always passes on unfiltered, so the canvas still handles it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) fOnClick();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> fOnClick;
};

}  // namespace

TLayerPanel::TLayerPanel(TCanvasView& canvas, QWidget* parent) : QWidget(parent), fCanvas(canvas) {
  setObjectName(QStringLiteral("LayersPanel"));
  setAccessibleName(QStringLiteral("Layer Panel"));
  BuildControls();
  // The filter is parented to the panel, so it is deleted with the panel, but it watches the
  // canvas's viewport and not the panel.
  fCanvas.viewport()->installEventFilter(new TClickFilter(this, [this] { CanvasClick(); }));
}

// Lays out, from top to bottom: the title row, the strip with a two-column button grid beside it,
// then the opacity caption, the visibility box, the opacity slider and the blend-mode list. The
// connections come last, once every widget exists.
void TLayerPanel::BuildControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("LayersPanelTop"));
  auto* title = new QHBoxLayout(top);
  title->setContentsMargins(2, 2, 2, 2);
  auto* icon = new QLabel(top);
  icon->setPixmap(QIcon::fromTheme(QStringLiteral("view-list-details"),
                                   QApplication::style()->standardIcon(QStyle::SP_FileDialogListView))
                      .pixmap(16, 16));
  icon->setAccessibleName(QStringLiteral("Layers"));
  title->addWidget(icon);
  title->addWidget(SilverLabel(QStringLiteral("Layers"), top), 1);
  column->addWidget(top);

  // The strip on the left, the command buttons beside it.
  auto* middle = new QHBoxLayout;
  middle->setSpacing(4);
  LayerStrip = new TLayerStrip(this);
  LayerStrip->setObjectName(QStringLiteral("LayerStrip"));
  LayerStrip->setAccessibleName(QStringLiteral("Layers"));
  // The panel's height, and at least a converted document's three layers.
  LayerStrip->setFixedWidth(128);
  LayerStrip->setMinimumHeight(TLayerStrip::HeightFor(3) + 2);
  middle->addWidget(LayerStrip);

  auto* buttons = new QGridLayout;
  buttons->setSpacing(2);
  int row = 0;
  // Each command is an action for the Layer menu and a button on the panel.
  auto command = [&](QPushButton*& button, QAction*& item, const char* caption, const char* hint,
                     const char* menuText, void (TLayerPanel::*handler)()) {
    // The action and the button are connected to the same handler, so the menu and the panel run
    // the same code. UpdateCommandStates enables or disables both of them together.
    item = new QAction(QString::fromLatin1(menuText), this);
    connect(item, &QAction::triggered, this, handler);
    button = new QPushButton(QString::fromLatin1(caption), this);
    button->setToolTip(QString::fromLatin1(hint));
    // Without a caption the menu's words: the two arrows share their hint.
    button->setAccessibleName(QString::fromLatin1(*caption ? caption : menuText));
    button->setAccessibleDescription(QString::fromLatin1(menuText));
    // The buttons take no focus, so a click leaves keyboard focus where it was, for example on the
    // canvas.
    button->setFocusPolicy(Qt::NoFocus);
    // The column takes the width beside the strip, however narrow the side panel.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, handler);
  };
  command(LayerAddBtn, NewLayerItem, "Add New", "Add Blank Layer", "New Layer", &TLayerPanel::LayerAddBtnClick);
  command(LayerCopyBtn, CopyLayerItem, "Copy", "Copy Layer", "Copy Layer", &TLayerPanel::LayerCopyBtnClick);
  command(LayerImportBtn, ImportLayerItem, "Import", "Import Image Layer", "Import Layer...",
          &TLayerPanel::LayerImportBtnClick);
  command(LayerExportBtn, ExportLayerItem, "Export", "Export Layer", "Export Layer...",
          &TLayerPanel::LayerExportBtnClick);
  command(LayerDeleteBtn, DeleteLayerItem, "Delete", "Delete Layer", "Delete Layer",
          &TLayerPanel::LayerDeleteBtnClick);
  command(LayerUpBtn, MoveUpItem, "", "Move Layer", "Move Up", &TLayerPanel::LayerUpBtnClick);
  command(LayerDownBtn, MoveDownItem, "", "Move Layer", "Move Down", &TLayerPanel::LayerDownBtnClick);
  command(LayerMergeBtn, MergeLayersItem, "Merge",
          "Merge the selected layers, or the current one into the one below", "Merge Layers",
          &TLayerPanel::LayerMergeBtnClick);
  command(LayersFlattenBtn, FlattenImageItem, "Flatten", "Flatten Image", "Flatten Image",
          &TLayerPanel::LayersFlattenBtnClick);
  LayerUpBtn->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowUp));
  LayerDownBtn->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));
  // Five full-width rows, then the two arrows side by side in one row, then Merge and Flatten. The
  // stretch row below them keeps the buttons packed at the top of the column.
  for (QPushButton* b : {LayerAddBtn, LayerCopyBtn, LayerImportBtn, LayerExportBtn, LayerDeleteBtn})
    buttons->addWidget(b, row++, 0, 1, 2);
  buttons->addWidget(LayerUpBtn, row, 0);
  buttons->addWidget(LayerDownBtn, row++, 1);
  buttons->addWidget(LayerMergeBtn, row++, 0, 1, 2);
  buttons->addWidget(LayersFlattenBtn, row++, 0, 1, 2);
  buttons->setRowStretch(row, 1);
  middle->addLayout(buttons, 1);
  column->addLayout(middle, 1);

  OpacityLabel = SilverLabel(QString(), this);
  // The caption starts at 255, which matches the slider's starting value, before any document is
  // shown.
  ShowOpacityCaption(255);
  column->addWidget(OpacityLabel);
  LayerCheckBox = new QCheckBox(QStringLiteral("Layer Visible"), this);
  LayerCheckBox->setAccessibleName(LayerCheckBox->text());
  LayerCheckBox->setChecked(true);
  MakeSilver(LayerCheckBox);
  column->addWidget(LayerCheckBox);
  LayerOpacity = new QSlider(Qt::Horizontal, this);
  LayerOpacity->setRange(0, 255);
  LayerOpacity->setValue(255);
  LayerOpacity->setAccessibleName(QStringLiteral("Layer Opacity"));
  column->addWidget(LayerOpacity);
  BlendModeLabel = SilverLabel(QStringLiteral("Blend Mode"), this);
  BlendModeLabel->setAccessibleName(BlendModeLabel->text());
  column->addWidget(BlendModeLabel);
  LayerModeBox = new QComboBox(this);
  // The entries are added in order, so entry i is operation ordinal i. The 38 names run from
  // Normal at 0 to Luminosity at 37, and the index is cast straight back to the operation on
  // change.
  for (const char* name : kBlendModeNames) LayerModeBox->addItem(QString::fromLatin1(name));
  LayerModeBox->setCurrentIndex(0);
  LayerModeBox->setAccessibleName(QStringLiteral("Blend Mode"));
  LayerModeBox->setStyleSheet(QStringLiteral("QComboBox { background: black; color: silver; }"));
  column->addWidget(LayerModeBox);

  connect(LayerStrip, &TLayerStrip::ImageSelect, this, &TLayerPanel::LayerStripSelect);
  // Queued: the list is rebuilt, and the edited entry must not go while its editor closes.
  connect(LayerStrip, &TLayerStrip::LayerRenamed, this, &TLayerPanel::LayerRename, Qt::QueuedConnection);
  connect(LayerStrip, &QListWidget::itemSelectionChanged, this, &TLayerPanel::UpdateCommandStates);
  connect(LayerCheckBox, &QCheckBox::clicked, this, &TLayerPanel::LayerCheckBoxClick);
  connect(LayerOpacity, &QSlider::valueChanged, this, &TLayerPanel::LayerOpacityChange);
  connect(LayerOpacity, &QSlider::sliderPressed, this, &TLayerPanel::LayerOpacityDragStart);
  connect(LayerOpacity, &QSlider::sliderReleased, this, &TLayerPanel::LayerOpacityDragEnd);
  connect(LayerModeBox, &QComboBox::currentIndexChanged, this, &TLayerPanel::LayerModeBoxChange);
}

// ---------------------------------------------------------------- showing the stack

void TLayerPanel::RefreshLayerViewer() {
  // Layers are named before the thumbnails are built, so the strip shows their final names. The
  // strip's signals stay blocked while it is cleared and refilled, so the document's current layer
  // is not changed along the way.
  TDocument& view = fCanvas.Document();
  NameNewLayers(view);
  {
    const QSignalBlocker quiet(LayerStrip);
    LayerStrip->clear();
    for (int i = 0; i < view.LayersCount(); ++i)
      LayerStrip->AppendThumbnail(*view.Layers(i)->Bitmap(), QString::fromStdString(view.Layers(i)->Name()));
  }
  LayerStrip->SelectOnly(view.LayersCurrent());
  SyncControls();
  UpdateCommandStates();
}

// Adds the nine actions in the same order as the buttons, grouped as single-layer commands, the
// two moves, then merge and flatten.
void TLayerPanel::AddMenuItems(QMenu& menu) const {
  menu.addActions({NewLayerItem, CopyLayerItem, ImportLayerItem, ExportLayerItem, DeleteLayerItem});
  menu.addSeparator();
  menu.addActions({MoveUpItem, MoveDownItem});
  menu.addSeparator();
  menu.addActions({MergeLayersItem, FlattenImageItem});
}

// Blocked so that showing a layer's mode does not reach LayerModeBoxChange and record a Blend Mode
// step.
void TLayerPanel::ShowBlendMode(TIERenderOperation operation) {
  const QSignalBlocker quiet(LayerModeBox);
  LayerModeBox->setCurrentIndex(int(operation));
}

void TLayerPanel::ShowOpacityCaption(int position) {
  OpacityLabel->setText(QStringLiteral("Layer Opacity : %1").arg(position));
  OpacityLabel->setAccessibleName(OpacityLabel->text());
}

void TLayerPanel::SyncControls() {
  const TIELayer* layer = fCanvas.Document().CurrentLayer();
  if (!layer) return;
  // Without a current layer the controls keep what they show. The blockers stop the setters from
  // calling the change handlers, which would otherwise record undo steps.
  const QSignalBlocker quietBar(LayerOpacity), quietBox(LayerCheckBox), quietMode(LayerModeBox);
  LayerOpacity->setValue(layer->Transparency());
  ShowOpacityCaption(layer->Transparency());
  LayerCheckBox->setChecked(layer->Visible());
  // The list has no entry for the stereo operations: it then shows none.
  const int mode = int(layer->Operation());
  // Example: an operation of ordinal 38 or above, past Luminosity at 37, leaves the box with no
  // current entry.
  LayerModeBox->setCurrentIndex(mode < LayerModeBox->count() ? mode : -1);
}

void TLayerPanel::UpdateCommandStates() {
  const TDocument& view = fCanvas.Document();
  // A document counts as present when layer 0's bitmap holds pixels. Add, Copy, Import, Flatten
  // and the three setting controls depend on that alone.
  const bool document = !view.Layers(0)->Bitmap()->IsEmpty();
  const int current = view.LayersCurrent(), top = view.LayersCount() - 1;
  const TIELayer* layer = view.CurrentLayer();
  auto enable = [](QPushButton* button, QAction* item, bool on) {
    button->setEnabled(on);
    item->setEnabled(on);
  };
  enable(LayerAddBtn, NewLayerItem, document);
  enable(LayerCopyBtn, CopyLayerItem, document);
  enable(LayerImportBtn, ImportLayerItem, document);
  enable(LayerExportBtn, ExportLayerItem, layer && !layer->Bitmap()->IsEmpty());
  // Layer 0 is never deleted or moved down: Delete and Down need a current layer above 0, and Up
  // needs a layer above the current one. With three layers and current 2, Up is off and Down is
  // on.
  enable(LayerDeleteBtn, DeleteLayerItem, current > 0);
  // Up and down the list, which shows the top of the stack first.
  enable(LayerUpBtn, MoveUpItem, current >= 0 && current < top);
  enable(LayerDownBtn, MoveDownItem, current > 0);
  // Merge is on for a selection of two or more, or for a current layer with one below it, the same
  // fallback that LayerMergeBtnClick uses.
  enable(LayerMergeBtn, MergeLayersItem, LayerStrip->SelectedIndices().size() >= 2 || current > 0);
  enable(LayersFlattenBtn, FlattenImageItem, document);
  for (QWidget* w : std::initializer_list<QWidget*>{LayerCheckBox, LayerOpacity, LayerModeBox})
    w->setEnabled(document);
}

void TLayerPanel::LayerStripSelect(int idx) {
  fCanvas.Document().SetLayersCurrent(idx);
  SyncControls();
  UpdateCommandStates();
}

void TLayerPanel::CanvasClick() { RefreshLayerViewer(); }

// ---------------------------------------------------------------- layer commands

void TLayerPanel::RunLayerCommand(const char* caption, const std::function<void()>& command) {
  // Update runs after the command, inside the same step, so it sees the command's result before
  // the step closes.
  auto body = [&] {
    command();
    fCanvas.Document().Update();
  };
  // When the host supplies RunUndoable it wraps the step, and the panel does not refresh itself
  // here. Otherwise the TUndoGroup's scope ends first, so the step is closed before the list is
  // rebuilt.
  if (RunUndoable) {
    RunUndoable(QString::fromLatin1(caption), body);
    return;
  }
  {
    TUndoGroup step(fCanvas.Document().Proc(), caption);
    body();
  }
  RefreshLayerViewer();
}

void TLayerPanel::LayerAddBtnClick() {
  RunLayerCommand("Add New", [this] {
    TDocument& view = fCanvas.Document();
    const TIEBitmap& background = *view.Layers(0)->Bitmap();
    const int width = background.Width(), height = background.Height();
    view.LayersAdd();
    TIELayer& layer = *view.CurrentLayer();
    layer.SetLocked(false);
    layer.SetTransparency(255);
    // White, of layer 0's size, and fully transparent until painted.
    TIEBitmap& image = *layer.Bitmap();
    TIEBitmap* alpha = nullptr;
    // If the allocation fails, or no alpha channel is obtained, the layer just added is removed
    // again and an error is shown, still inside the same undo step.
    if (image.Allocate(width, height, TIEPixelFormat::ie24RGB)) {
      image.Fill(double(clWhite));
      image.RemoveAlphaChannel();
      alpha = image.AlphaChannel();
    }
    if (alpha) {
      alpha->Fill(0);
    } else {
      view.LayersRemove(view.LayersCurrent());
      if (ShowError) ShowError(QStringLiteral("Add New"), QStringLiteral("There is no memory for a new layer."));
    }
  });
}

void TLayerPanel::LayerCopyBtnClick() {
  RunLayerCommand("Copy Layer", [this] {
    TDocument& view = fCanvas.Document();
    view.SetSelectionMask(nullptr);  // DeSelect: the whole layer is copied
    view.LayersCreateFromSelection();
  });
}

void TLayerPanel::LayerImportBtnClick() {
  // A cancelled dialog, or a host without a chooser, gives an empty name and nothing happens.
  const QString fileName = ChooseImportFile ? ChooseImportFile() : QString();
  // Like Open, the document takes the file's name only once it was read.
  if (!fileName.isEmpty() && ImportFile(fileName) && FileNameChange) FileNameChange(fileName);
}

bool TLayerPanel::ImportFile(const QString& fileName) {
  // Loaded aside first: a file that cannot be read adds no layer.
  TLoadedPicture picture;
  {
    // The wait cursor covers only the file read and is gone before the undo step and any error
    // box.
    TWaitCursor wait;
    picture = LoadPicture(fileName, false, nullptr);
  }
  // A null bitmap means the read failed; picture.Error holds the reason shown to the user.
  if (!picture.Bitmap) {
    if (ShowError)
      ShowError(QStringLiteral("Import"), QStringLiteral("Cannot open \"%1\": %2").arg(fileName, picture.Error));
    return false;
  }
  RunLayerCommand("Import Layer", [&] {
    TDocument& view = fCanvas.Document();
    // The loaded bitmap is moved into the new layer, which the lines below then set up as the
    // current layer.
    view.LayersAdd(std::move(picture.Bitmap));
    TIELayer& layer = *view.CurrentLayer();
    layer.SetLocked(false);
    layer.SetSelectable(true);
    layer.SetCropped(true);  // clipped to layer 0 when drawn
  });
  return true;
}

void TLayerPanel::LayerExportBtnClick() {
  const TIELayer* layer = fCanvas.Document().CurrentLayer();
  const QString fileName =
      layer && ChooseExportFile ? ChooseExportFile(QString::fromStdString(layer->Name())) : QString();
  if (!fileName.isEmpty()) ExportFile(fileName);
  // Focus goes back to the canvas whether or not a file was chosen or written.
  fCanvas.setFocus();
}

bool TLayerPanel::ExportFile(const QString& fileName) {
  TWaitCursor wait;
  // The main view's front works on the current layer's image: only that is written.
  TImageIO& io = fCanvas.Document().IO();
  const TResult saved = io.SaveToFile(fileName.toStdString());
  // On failure the engine's message is shown and LayerExported is not called.
  if (!saved) {
    if (ShowError)
      ShowError(QStringLiteral("Export"),
                QStringLiteral("Cannot save \"%1\": %2").arg(fileName, QString::fromStdString(saved.Message())));
    return false;
  }
  if (LayerExported) LayerExported(QString::fromStdString(fCanvas.Document().CurrentLayer()->Name()), fileName);
  return true;
}

void TLayerPanel::LayerDeleteBtnClick() {
  RunLayerCommand("Delete Layer", [this] {
    TDocument& view = fCanvas.Document();
    // Layer 0 stays: the guard repeats UpdateCommandStates's rule for calls that reach here
    // without the button.
    if (view.LayersCurrent() > 0) view.LayersRemove(view.LayersCurrent());
  });
}

void TLayerPanel::LayerUpBtnClick() {
  RunLayerCommand("Move Up", [this] {
    TDocument& view = fCanvas.Document();
    // Moves the current layer one index up the stack; for example, current 1 of three layers moves
    // to 2.
    view.LayersMove(view.LayersCurrent(), view.LayersCurrent() + 1);
  });
}

void TLayerPanel::LayerDownBtnClick() {
  RunLayerCommand("Move Down", [this] {
    TDocument& view = fCanvas.Document();
    view.LayersMove(view.LayersCurrent(), view.LayersCurrent() - 1);
  });
}

void TLayerPanel::LayerMergeBtnClick() {
  // The chosen layers; without a choice, the current layer and the one below it.
  std::vector<int> selected = LayerStrip->SelectedIndices();
  const int current = fCanvas.Document().LayersCurrent();
  // Example: with fewer than two entries selected and current 2, the pair {1, 2} is merged. With
  // current 0 there is nothing below it, so the list is only redrawn.
  if (selected.size() < 2 && current > 0) selected = {current - 1, current};
  if (selected.size() < 2) {
    RefreshLayerViewer();
    return;
  }
  RunLayerCommand("Merge Layers", [&] {
    TWaitCursor wait;
    TDocument& view = fCanvas.Document();
    const std::string name = view.Layers(selected.front())->Name();  // the merged layer keeps the lowest's
    // Folds the highest remaining selected layer into the next lower selected one.
    int upper = selected.back();
    // k runs from size minus 2 down to 0. For the selection {0, 2, 3}, layer 3 is merged with 2,
    // then 2 with 0, and the result at index 0 gets the saved name back.
    for (size_t k = selected.size() - 1; k-- > 0;) {
      view.LayersMerge(selected[k], upper, true);
      upper = selected[k];
    }
    view.Layers(selected.front())->SetName(name);
  });
}

void TLayerPanel::LayersFlattenBtnClick() {
  RunLayerCommand("Flatten Image", [this] {
    TWaitCursor wait;
    // The whole stack is merged under one undo step, with the wait cursor shown throughout.
    fCanvas.Document().LayersMergeAll();
  });
}

void TLayerPanel::LayerRename(int index, const QString& name) {
  const TIELayer* layer = fCanvas.Document().Layers(index);
  // A missing layer, an empty name or an unchanged name records no undo step.
  if (!layer || name.isEmpty() || layer->Name() == name.toStdString()) {
    RefreshLayerViewer();  // the list shows the name the layer keeps
    return;
  }
  RunLayerCommand("Rename Layer", [this, index, name] {
    if (TIELayer* renamed = fCanvas.Document().Layers(index)) renamed->SetName(name.toStdString());
  });
}

// ---------------------------------------------------------------- the current layer's settings

void TLayerPanel::LayerCheckBoxClick() {
  // The box's new state is read before the step, so the command sets exactly what the user
  // clicked.
  const bool visible = LayerCheckBox->isChecked();
  RunLayerCommand("Layer Visible", [this, visible] {
    if (TIELayer* layer = fCanvas.Document().CurrentLayer()) layer->SetVisible(visible);
  });
}

void TLayerPanel::LayerOpacityChange(int position) {
  ShowOpacityCaption(position);
  TIELayer* layer = fCanvas.Document().CurrentLayer();
  if (!layer) return;
  // During a drag each value changes the layer directly and only repaints the canvas. A click on
  // the track or a key press arrives with the slider not down, so it records one step per change.
  if (LayerOpacity->isSliderDown()) {
    // Shown live while dragging; the release makes the whole drag one step.
    layer->SetTransparency(position);
    fCanvas.Refresh();
    return;
  }
  RunLayerCommand("Layer Opacity", [this, position] {
    if (TIELayer* current = fCanvas.Document().CurrentLayer()) current->SetTransparency(position);
  });
}

void TLayerPanel::LayerOpacityDragStart() {
  const TIELayer* layer = fCanvas.Document().CurrentLayer();
  // Without a current layer the drag is taken to start from 255, the slider's maximum.
  fDragStartOpacity = layer ? layer->Transparency() : 255;
}

void TLayerPanel::LayerOpacityDragEnd() {
  TIELayer* layer = fCanvas.Document().CurrentLayer();
  if (!layer) return;
  const int position = layer->Transparency();
  // The live drag has already applied the value; a drag that ends where it started records
  // nothing.
  if (position == fDragStartOpacity) return;
  // The step records the layer as it was before the drag.
  layer->SetTransparency(fDragStartOpacity);
  // The layer pointer is captured, so the step applies to the very layer the drag changed.
  RunLayerCommand("Layer Opacity", [layer, position] { layer->SetTransparency(position); });
}

void TLayerPanel::LayerModeBoxChange(int index) {
  // An index of -1, the box showing no entry, changes nothing.
  if (index < 0) return;
  RunLayerCommand("Blend Mode", [this, index] {
    if (TIELayer* layer = fCanvas.Document().CurrentLayer()) layer->SetOperation(TIERenderOperation(index));
  });
}

}  // namespace murolux::app
