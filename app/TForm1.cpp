/*
 * The main window builds its parts in a fixed order: toolbar, then options panel, image view,
 * hidden layer side panel, status line and hidden progress panel, then the menus and the view's
 * context menu. FormCreate runs last; it puts the window in the empty state and configures undo,
 * the live preview and the contrast timer. The order matters, because the Layer menu reuses
 * actions owned by LayersPanel, and the Window menu toggles TopBar, ScrollPanel and StatusBar, so
 * all of these must exist first. The constructor also assigns the ShowError, AskSaveChanges and
 * AskSaveFileName callbacks. The window's own event handlers cover file drops, closing while work
 * runs, and menu status tips.
 */
#include "app/TForm1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <tuple>

#include "app/DarkStyle.h"
#include "app/LayerPanel.h"
#include "app/LivePreview.h"
#include "app/OpenDialog.h"
#include "app/SaveDialog.h"
#include "app/TImageViewWidget.h"
#include "app/WindowPlacement.h"
#include "io/TImageIO.h"
#include "layers/TImageView.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {

// Takes the named icon from the desktop theme, or the style's standard pixmap when the theme lacks
// it.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

// A small drawn icon for desktops whose theme lacks one: a framed glyph.
QIcon ThemeIcon(const char* name, const QString& glyph) {
  // A theme icon wins; only otherwise is the 24 by 24 framed glyph drawn on a transparent pixmap.
  if (QIcon::hasThemeIcon(QString::fromLatin1(name))) return QIcon::fromTheme(QString::fromLatin1(name));
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(220, 220, 220), 1.5));
  painter.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
  QFont font = painter.font();
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(2, 4, 20, 16), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

// The value is set to the minimum before any handler is connected, so building a slider never
// triggers a change handler.
QSlider* MakeSlider(int min, int max, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(min, max);
  slider->setValue(min);
  slider->setTickPosition(QSlider::NoTicks);
  return slider;
}

}  // namespace

TForm1::TForm1(const QString& iniPath, QWidget* parent)
    : QMainWindow(parent),
      fIniPath(iniPath),
      fImageView2(std::make_unique<TImageView>()),
      fRandom(unsigned(std::chrono::steady_clock::now().time_since_epoch().count())) {
  ShowError = [this](const QString& title, const QString& text) {
    QMessageBox::critical(this, title, text);
  };
  AskSaveChanges = [this](const QString& name) { return AskSaveChangesBox(this, name); };
  // The save dialog offers SVG as an extra type only when HasConversion is true; otherwise the
  // list is empty.
  AskSaveFileName = [this] {
    const QStringList vector = HasConversion() ? QStringList{QStringLiteral("Scalable Vector Graphics (*.svg)")}
                                               : QStringList();
    return RunSaveDialog(this, fImageView2->IO().Params(), vector);
  };
  setWindowTitle(QStringLiteral("Murolux"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  setAcceptDrops(true);

  BuildToolBar();
  BuildCentralArea();
  BuildMainMenu();
  BuildPopupMenu();
  // The starting size is that of the client area, which lies under the menu bar.
  resize(642, 462 + menuBar()->sizeHint().height());
  // The minimum applies to the whole window, so at the minimum the client area is smaller than at
  // start by the menu bar's height.
  setMinimumSize(642, 462);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::BuildToolBar() {
  TopBar = new QToolBar(QStringLiteral("TopBar"), this);
  TopBar->setObjectName(QStringLiteral("TopBar"));
  TopBar->setFixedHeight(55);
  TopBar->setMovable(false);
  TopBar->setFloatable(false);
  TopBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  TopBar->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, TopBar);

  // Each button is connected to a member-function handler of this window and is added to TopBar in
  // call order, which is the order the buttons appear.
  auto add = [this](const char* caption, const char* hint, const QIcon& icon,
                    void (TForm1::*handler)()) {
    auto* button = new QToolButton(TopBar);
    button->setText(QString::fromLatin1(caption));
    button->setToolTip(QString::fromLatin1(hint));
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TopBar->addWidget(button);
    connect(button, &QToolButton::clicked, this, handler);
    return button;
  };
  using Style = QStyle;
  OpenButton = add("Open", "Open Image", ThemeIcon("document-open", Style::SP_DialogOpenButton),
                   &TForm1::OpenBtnClick);
  // The Save button and both the Save and Save As menu items all run SaveAsBtnClick.
  SaveButton = add("Save", "Save Image", ThemeIcon("document-save", Style::SP_DialogSaveButton),
                   &TForm1::SaveAsBtnClick);
  PrintButton = add("Print", "Print Image", ThemeIcon("document-print", Style::SP_FileDialogDetailedView),
                    &TForm1::Print1Click);
  CopyButton = add("Copy", "Copy to Clipboard", ThemeIcon("edit-copy", Style::SP_FileDialogContentsView),
                   &TForm1::CopyBtnClick);
  // The zoom buttons fall back to drawn text glyphs instead of standard pixmaps.
  ZoomInButton = add("In", "Zoom In", ThemeIcon("zoom-in", QStringLiteral("+")), &TForm1::ZoomInButtonClick);
  ZoomOutButton = add("Out", "Zoom Out", ThemeIcon("zoom-out", QStringLiteral("-")), &TForm1::ZoomOutButtonClick);
  Zoom100Button = add("100%", "Zoom 100%", ThemeIcon("zoom-original", QStringLiteral("1:1")),
                      &TForm1::Zoom100ButtonClick);
  ZoomFitButton = add("Fit", "Fit to Window", ThemeIcon("zoom-fit-best", QStringLiteral("[ ]")),
                      &TForm1::ZoomFitButtonClick);
  RevertButton = add("Revert", "Revert", ThemeIcon("document-revert", Style::SP_BrowserReload),
                     &TForm1::RevertButtonClick);
  StartButton = add("Start Conversion", "Start Conversion", ThemeIcon("media-playback-start", Style::SP_MediaPlay),
                    &TForm1::StartButtonClick);
}

void TForm1::BuildOptionsPanel() {
  OptionsPanel = new QWidget(this);
  OptionsPanel->setObjectName(QStringLiteral("OptionsPanel"));
  OptionsPanel->setFixedHeight(31);
  auto* row = new QHBoxLayout(OptionsPanel);
  row->setContentsMargins(6, 0, 6, 0);
  row->setSpacing(6);

  AutoEnhance = new QCheckBox(QStringLiteral("Auto Enhance"), OptionsPanel);
  AutoEnhance->setFocusPolicy(Qt::ClickFocus);
  MakeSilver(AutoEnhance);
  PreviewBox = new QCheckBox(QStringLiteral("Preview"), OptionsPanel);
  PreviewBox->setFocusPolicy(Qt::ClickFocus);
  PreviewBox->setAccessibleName(PreviewBox->text());
  MakeSilver(PreviewBox);
  ColoursText = SilverLabel(QStringLiteral("Colours :"), OptionsPanel);
  // The tooltips "3" and "0" match the starting values that MakeSlider gives these two sliders.
  ColoursTrackBar = MakeSlider(3, 16, OptionsPanel);
  ColoursTrackBar->setToolTip(QStringLiteral("3"));
  SmoothingText = SilverLabel(QStringLiteral("Smoothing :"), OptionsPanel);
  SmoothingTrackbar = MakeSlider(0, 16, OptionsPanel);
  SmoothingTrackbar->setToolTip(QStringLiteral("0"));
  OpacityText = SilverLabel(QStringLiteral("Contrast :"), OptionsPanel);
  OpacityTrackBar = MakeSlider(0, 255, OptionsPanel);
  // The three value labels start empty; ShowSliderValues, connected in the loop below, fills them
  // when a slider changes.
  ColoursValue = SilverLabel(QString(), OptionsPanel);
  SmoothingValue = SilverLabel(QString(), OptionsPanel);
  OpacityValue = SilverLabel(QString(), OptionsPanel);
  RandomText = SilverLabel(QStringLiteral("Random Hue :"), OptionsPanel);
  RandomButton = new QToolButton(OptionsPanel);
  RandomButton->setToolTip(QStringLiteral("Randomize"));
  RandomButton->setIcon(ThemeIcon("view-refresh", QStyle::SP_BrowserReload));
  RandomButton->setFixedSize(22, 22);

  row->addWidget(AutoEnhance);
  row->addWidget(PreviewBox);
  // Each slider is stacked over its small value label, and each stack gets stretch 1, so the three
  // sliders share the row's spare width equally.
  for (auto [label, slider, value] : {std::tuple{ColoursText, ColoursTrackBar, ColoursValue},
                                      {SmoothingText, SmoothingTrackbar, SmoothingValue},
                                      {OpacityText, OpacityTrackBar, OpacityValue}}) {
    row->addSpacing(8);
    row->addWidget(label);
    // The value in small type under the slider's end: the bar has no width to spare.
    QFont small = value->font();
    small.setPixelSize(9);
    value->setFont(small);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto* withValue = new QVBoxLayout;
    withValue->setSpacing(0);
    withValue->setContentsMargins(0, 4, 0, 0);
    withValue->addWidget(slider);
    withValue->addWidget(value);
    row->addLayout(withValue, 1);
    // Qt calls slots in the order they were connected, so ShowSliderValues runs before each
    // slider's own change handler connected further down.
    connect(slider, &QSlider::valueChanged, this, &TForm1::ShowSliderValues);
  }
  row->addSpacing(8);
  row->addWidget(RandomText);
  row->addWidget(RandomButton);
  row->addStretch();

  connect(ColoursTrackBar, &QSlider::valueChanged, this, &TForm1::ColoursTrackBarChange);
  connect(SmoothingTrackbar, &QSlider::valueChanged, this, &TForm1::SmoothingTrackbarChange);
  connect(OpacityTrackBar, &QSlider::valueChanged, this, &TForm1::OpacityTrackBarChange);
  connect(RandomButton, &QToolButton::clicked, this, &TForm1::RandomButtonClick);
  connect(AutoEnhance, &QCheckBox::toggled, this, [this] { UpdateLivePreview(false); });
  // The Preview choice is written to the settings file before the preview is updated, so it
  // persists even if the update fails.
  connect(PreviewBox, &QCheckBox::toggled, this, [this](bool checked) {
    WritePreviewChoice(fIniPath, checked);
    UpdateLivePreview(false);
  });
}

void TForm1::BuildCentralArea() {
  BuildOptionsPanel();
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(OptionsPanel);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  // The view starts grey and disabled; SetEmptyState keeps it disabled until an image is loaded.
  ImageView1 = new TImageViewWidget(central);
  ImageView1->SetBackground(0x808080);
  ImageView1->setEnabled(false);
  middle->addWidget(ImageView1, 1);

  ScrollPanel = new QWidget(central);
  ScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
  ScrollPanel->setFixedWidth(218);
  auto* side = new QVBoxLayout(ScrollPanel);
  side->setContentsMargins(4, 4, 0, 4);
  // The panel scrolls when the window is too low to show it whole.
  auto* scroll = new QScrollArea(ScrollPanel);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  // The layer panel works on ImageView1 and sends its file dialogs, error messages and undoable
  // commands back through this window.
  LayersPanel = new TLayerPanel(*ImageView1, scroll);
  scroll->setWidget(LayersPanel);
  // The import dialog starts from the current file name, and FileNameChange keeps fFileName up to
  // date for later dialogs.
  LayersPanel->ChooseImportFile = [this] { return RunOpenDialog(this, fFileName); };
  LayersPanel->ChooseExportFile = [this] { return RunSaveDialog(this, fImageView2->IO().Params()); };
  LayersPanel->FileNameChange = [this](const QString& name) { fFileName = name; };
  // The lambda calls this window's ShowError at call time, so a later reassignment of ShowError
  // also reaches the panel.
  LayersPanel->ShowError = [this](const QString& title, const QString& text) { ShowError(title, text); };
  LayersPanel->RunUndoable = [this](const QString& caption, const std::function<void()>& command) {
    RunUndoable(caption, command);
  };
  side->addWidget(scroll);
  // These two sliders are created hidden and are not added to any layout here.
  RandomTrackbar = MakeSlider(0, 180, ScrollPanel);
  RandomSatTrackbar = MakeSlider(0, 100, ScrollPanel);
  RandomTrackbar->hide();
  RandomSatTrackbar->hide();
  // The side panel starts hidden, which matches the unchecked View Sidebar item.
  ScrollPanel->hide();
  middle->addWidget(ScrollPanel);
  column->addLayout(middle, 1);

  StatusBar = new QLabel(central);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setFixedHeight(22);
  StatusBar->setContentsMargins(4, 0, 4, 0);
  StatusBar->setStyleSheet(QStringLiteral("background: grey; color: white;"));
  column->addWidget(StatusBar);
  setCentralWidget(central);

  // The progress panel is a direct child of the window, outside the central layout, with a fixed
  // size; it stays hidden, and its bar is hidden separately.
  ProgressPanel = new QWidget(this);
  ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
  ProgressPanel->setFixedSize(330, 90);
  ProgressPanel->setAutoFillBackground(true);
  auto* progressColumn = new QVBoxLayout(ProgressPanel);
  QLabel* wait = SilverLabel(QStringLiteral("Conversion in progress, please wait ..."), ProgressPanel);
  QFont waitFont = wait->font();
  waitFont.setPixelSize(16);
  wait->setFont(waitFont);
  wait->setAlignment(Qt::AlignCenter);
  sProgressBar1 = new QProgressBar(ProgressPanel);
  sProgressBar1->setFixedSize(280, 19);
  sProgressBar1->setRange(0, 100);
  sProgressBar1->setTextVisible(false);
  sProgressBar1->hide();
  progressColumn->addWidget(wait);
  progressColumn->addWidget(sProgressBar1, 0, Qt::AlignHCenter);
  // ProgressText and sProgressBar1 are both assigned before BuildBackgroundWork runs.
  ProgressText = wait;
  BuildBackgroundWork();
  ProgressPanel->hide();

  connect(ImageView1, &TImageViewWidget::ZoomIn, this, &TForm1::ImageView1ZoomIn);
  connect(ImageView1, &TImageViewWidget::ZoomOut, this, &TForm1::ImageView1ZoomOut);
  connect(ImageView1, &TImageViewWidget::Progress, this, &TForm1::ImageView1Progress);
  connect(ImageView1, &TImageViewWidget::ImageChange, this, &TForm1::ImageView1ImageChange);
  connect(ImageView1, &TImageViewWidget::AreaSelected, this, &TForm1::SelectRectangle);
}

void TForm1::BuildMainMenu() {
  // With the default empty key sequence, an item gets no shortcut.
  auto item = [this](QMenu* menu, const char* text, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setShortcut(keys);
    return action;
  };
  auto on = [this](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this, handler);
  };
  QMenuBar* bar = menuBar();

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  on(item(file, "New", QKeySequence(QStringLiteral("Ctrl+N"))), &TForm1::NewBtnClick);
  on(item(file, "Open", QKeySequence(QStringLiteral("Ctrl+O"))), &TForm1::OpenBtnClick);
  file->addSeparator();
  // Each such call stores the action in its member and connects it in one expression.
  on(CloseItem = item(file, "Close", QKeySequence(QStringLiteral("Ctrl+W"))), &TForm1::CloseBtnClick);
  on(SaveItem = item(file, "Save", QKeySequence(QStringLiteral("Ctrl+S"))), &TForm1::SaveAsBtnClick);
  on(SaveAsItem = item(file, "Save As...", QKeySequence(QStringLiteral("Ctrl+Alt+S"))), &TForm1::SaveAsBtnClick);
  on(ExportStencilsItem = item(file, "Export Stencils..."), &TForm1::ExportStencilsClick);
  on(RevertItem = item(file, "Revert"), &TForm1::RevertButtonClick);
  // This checkable item has no triggered handler here; it only holds a checked state.
  KeepColourProfilesItem = item(file, "Keep Colour Profiles");
  KeepColourProfilesItem->setCheckable(true);
  file->addSeparator();
  on(item(file, "Printer Setup"), &TForm1::PrinterSetup1Click);
  on(PrintPreviewItem = item(file, "Print Preview"), &TForm1::Print1Click);
  on(PrintItem = item(file, "Print", QKeySequence(QStringLiteral("Ctrl+P"))), &TForm1::PrintClick);
  on(PrintPosterItem = item(file, "Print Poster..."), &TForm1::PrintPosterClick);
  file->addSeparator();
  // Exit goes through QWidget::close, so closeEvent's checks for running work and unsaved changes
  // still apply.
  connect(item(file, "Exit", QKeySequence(QStringLiteral("Ctrl+Q"))), &QAction::triggered, this,
          &QWidget::close);

  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  on(UndoItem = item(edit, "Undo", QKeySequence(QStringLiteral("Ctrl+Z"))), &TForm1::UndoBtnClick);
  on(RedoItem = item(edit, "Redo", QKeySequence(QStringLiteral("Ctrl+R"))), &TForm1::RedoBtnClick);
  edit->addSeparator();
  on(CutItem = item(edit, "Cut", QKeySequence(QStringLiteral("Ctrl+X"))), &TForm1::CutBtnClick);
  on(CopyItem = item(edit, "Copy", QKeySequence(QStringLiteral("Ctrl+C"))), &TForm1::CopyBtnClick);
  on(PasteItem = item(edit, "Paste", QKeySequence(QStringLiteral("Ctrl+V"))), &TForm1::PasteBtnClick);
  on(ClearItem = item(edit, "Clear"), &TForm1::ClearBtnClick);

  QMenu* image = bar->addMenu(QStringLiteral("Image"));
  QMenu* adjust = image->addMenu(QStringLiteral("Adjust"));
  on(ColourItem = item(adjust, "Colour..."), &TForm1::ColourClick);
  on(GrayscaleItem = item(adjust, "Grayscale"), &TForm1::GrayscaleClick);
  on(InvertItem = item(adjust, "Invert"), &TForm1::InvertClick);
  on(ImageSizeItem = item(image, "Image Size"), &TForm1::ImageSizeClick);
  on(CanvasSizeItem = item(image, "Canvas Size"), &TForm1::CanvasSizeClick);
  QMenu* rotate = image->addMenu(QStringLiteral("Rotate Canvas"));
  on(Rotate180Item = item(rotate, "180"), &TForm1::Rotate180Click);
  on(Rotate90cwItem = item(rotate, "90 CW"), &TForm1::Rotate90cwClick);
  on(Rotate90ccwItem = item(rotate, "90 CCW"), &TForm1::Rotate90ccwClick);
  on(RotateArbitraryItem = item(rotate, "Arbitrary.."), &TForm1::RotateArbitraryClick);
  rotate->addSeparator();
  on(FlipHorizontalItem = item(rotate, "Flip Horizontal"), &TForm1::FlipHorizontalClick);
  on(FlipVerticalItem = item(rotate, "Flip Vertical"), &TForm1::FlipVerticalClick);
  on(CropItem = item(image, "Crop"), &TForm1::CropClick);

  QMenu* layer = bar->addMenu(QStringLiteral("Layer"));
  // The Layer menu reuses the panel's own QAction objects, so LayersPanel must be built before
  // this point, as BuildCentralArea does.
  const TLayerPanel& lp = *LayersPanel;
  layer->addActions({lp.NewLayerItem, lp.CopyLayerItem, lp.ImportLayerItem, lp.ExportLayerItem, lp.DeleteLayerItem});
  layer->addSeparator();
  layer->addActions({lp.MoveUpItem, lp.MoveDownItem});
  layer->addSeparator();
  layer->addActions({lp.MergeLayersItem, lp.FlattenImageItem});

  QMenu* select = bar->addMenu(QStringLiteral("Select"));
  on(SelectAllItem = item(select, "All", QKeySequence(QStringLiteral("Ctrl+A"))), &TForm1::SelectAllClick);
  on(SelectNoneItem = item(select, "None", QKeySequence(QStringLiteral("Ctrl+D"))), &TForm1::SelectNoneClick);
  on(SelectInvertItem = item(select, "Invert", QKeySequence(QStringLiteral("Ctrl+I"))), &TForm1::SelectInvertClick);
  on(EffectsItem = item(bar->addMenu(QStringLiteral("Filter")), "Effects..."), &TForm1::EffectsClick);

  // Keyboard zoom beside the buttons and the wheel; Ctrl+= too, where + needs Shift.
  QMenu* view = bar->addMenu(QStringLiteral("View"));
  on(ZoomInItem = item(view, "Zoom In", QKeySequence(QStringLiteral("Ctrl++"))), &TForm1::ZoomInButtonClick);
  // setShortcuts replaces the single shortcut set by item with both key sequences.
  ZoomInItem->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
  on(ZoomOutItem = item(view, "Zoom Out", QKeySequence(QStringLiteral("Ctrl+-"))), &TForm1::ZoomOutButtonClick);
  on(FitItem = item(view, "Fit on Screen", QKeySequence(QStringLiteral("Ctrl+0"))), &TForm1::ZoomFitButtonClick);
  on(ActualPixelsItem = item(view, "Actual Pixels", QKeySequence(QStringLiteral("Ctrl+1"))),
     &TForm1::Zoom100ButtonClick);

  QMenu* window = bar->addMenu(QStringLiteral("Window"));
  // The check is set before the toggled signal is connected, so creating the item does not call
  // setVisible on the part.
  auto toggle = [&](const char* text, QWidget* part, bool shown) {
    QAction* action = item(window, text);
    action->setCheckable(true);
    action->setChecked(shown);
    connect(action, &QAction::toggled, part, &QWidget::setVisible);
    return action;
  };
  ViewToolbarItem = toggle("View Toolbar", TopBar, true);
  // The check marks follow what is shown, and the side panel starts hidden.
  ViewSidebarItem = toggle("View Sidebar", ScrollPanel, false);
  ViewStatusbarItem = toggle("View Statusbar", StatusBar, true);

  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  on(item(help, "About"), &TForm1::About1Click);
}

void TForm1::BuildPopupMenu() {
  PopupMenu1 = new QMenu(this);
  auto add = [this](const char* text, const char* icon, QStyle::StandardPixmap fallback,
                    void (TForm1::*handler)()) {
    QAction* action = PopupMenu1->addAction(ThemeIcon(icon, fallback), QString::fromLatin1(text));
    connect(action, &QAction::triggered, this, handler);
  };
  add("Rotate 90 CW", "object-rotate-right", QStyle::SP_ArrowRight, &TForm1::Rotate90cwClick);
  add("Rotate 90 CCW", "object-rotate-left", QStyle::SP_ArrowLeft, &TForm1::Rotate90ccwClick);
  add("Rotate 180", "view-refresh", QStyle::SP_BrowserReload, &TForm1::Rotate180Click);
  PopupMenu1->addSeparator();
  add("Flip Horizontal", "object-flip-horizontal", QStyle::SP_ArrowBack, &TForm1::FlipHorizontalClick);
  add("Flip Vertical", "object-flip-vertical", QStyle::SP_ArrowUp, &TForm1::FlipVerticalClick);
  PopupMenu1->addSeparator();
  add("About Murolux", "help-about", QStyle::SP_MessageBoxInformation, &TForm1::About1Click);
  // The request position comes in view coordinates and is mapped to global coordinates for popup.
  ImageView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ImageView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ImageView1->mapToGlobal(at)); });
}

void TForm1::SetEmptyState() {
  // Only Open and the menus work.
  for (QWidget* w : std::initializer_list<QWidget*>{
           ImageView1, SaveButton, PrintButton, CopyButton, ZoomInButton, ZoomOutButton, Zoom100Button,
           ZoomFitButton, RevertButton, StartButton, AutoEnhance, ColoursText, ColoursTrackBar,
           SmoothingText, SmoothingTrackbar, OpacityText, OpacityTrackBar, RandomText, RandomButton})
    w->setEnabled(false);
  // Turning the scroll bars off and marking the state Empty go together with the disabling above.
  ImageView1->SetScrollBars(false);
  fDocState = TDocState::Empty;
}

void TForm1::FormCreate() {
  // The empty state is set first, so every control starts disabled before the view and undo are
  // configured.
  SetEmptyState();
  TImageView& view = ImageView1->View();
  // The selection mask is 8 bits deep, with full intensity for selected pixels.
  view.SetSelectionMaskDepth(8);
  view.SetSelectionIntensity(255);
  TImageProc& proc = view.Proc();
  // Undo steps keep their images in temporary files: a long history of a large
  // poster would not fit in memory.
  proc.SetUndoLocation(TIELocation::ieFile);
  proc.SetAutoUndo(true);
  // Automatic undo keeps at most 25 steps, for both image changes and layer changes.
  proc.SetUndoLimit(25);
  view.SetLayersAutoUndo(true);
  view.SetLayersSync(false);
  // fImageView2 is the separate view whose IO parameters the save dialogs read.
  fImageView2->SetBackground(clWhite);
  fLivePreview = new TLivePreview(*ImageView1);
  {
    // The blocker also keeps UpdateLivePreview from running while the window is still being set
    // up.
    const QSignalBlocker quiet(PreviewBox);  // read, not written back
    PreviewBox->setChecked(ReadPreviewChoice(fIniPath));
  }
  // A single-shot timer and the contrast slider's release both end the contrast step, whichever
  // happens first.
  fContrastTimer = new QTimer(this);
  fContrastTimer->setSingleShot(true);
  connect(fContrastTimer, &QTimer::timeout, this, &TForm1::EndContrastStep);
  connect(OpacityTrackBar, &QSlider::sliderReleased, this, &TForm1::EndContrastStep);
  RefreshLayerViewer();
  UpdateCommands();
  // Placement is read last, so the saved geometry overrides the size set in the constructor.
  ReadPlacement(*this, fIniPath);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // Drops are refused while background work runs; only the first URL is checked, and it must be a
  // local file.
  if (BusyWithWork()) return;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

// A dropped file is opened as by Open.
void TForm1::dropEvent(QDropEvent* event) {
  if (BusyWithWork()) return;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  // When ConfirmDiscard returns false, the current document stays and the dropped file is not
  // opened.
  if (ConfirmDiscard()) OpenFile(urls.front().toLocalFile());
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The work has the document: stop it first (the window closes once it has
  // stopped) or let it finish.
  if (BusyWithWork()) {
    event->ignore();
    // If the user declines to cancel, the window stays open and the work continues. If the user
    // accepts, fCloseAfterWork marks the close to happen once the work has stopped.
    if (AskCancelWorkOnClose()) {
      fCloseAfterWork = true;
      CancelWork();
    }
    return;
  }
  if (!ConfirmDiscard()) {
    event->ignore();
    return;
  }
  // Window placement is saved only when the close is actually accepted.
  WritePlacement(*this, fIniPath);
  event->accept();
}

// The status tips of the menu items show in the status line while pointed at.
bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (!tip.isEmpty()) {
      // A null fStatusBeforeTip means nothing has been saved. The first non-empty tip saves the
      // status text, later tips keep that saved text, and an empty tip restores it and clears the
      // saved copy.
      if (fStatusBeforeTip.isNull()) fStatusBeforeTip = StatusBar->text();
      StatusBar->setText(tip);
    } else if (!fStatusBeforeTip.isNull()) {
      StatusBar->setText(fStatusBeforeTip);
      fStatusBeforeTip = QString();
    }
    // Returning true keeps QMainWindow from handling the status tip itself.
    return true;
  }
  return QMainWindow::event(event);
}

}  // namespace murolux::app
