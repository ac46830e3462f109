/*
 * The application's main window. It builds the toolbar, the conversion options row, the picture
 * canvas with a hidden side panel of layers, a status row, a floating progress panel, the menu bar
 * and the canvas's context menu, and it wires each to its handler. The constructor's build steps
 * must run in order: the menus and the context menu take widgets and actions made by the earlier
 * steps, and FormCreate then sets up the document and restores the stored choices and window
 * placement. Dialogs, error boxes and folder opening go through callable members that the
 * constructor sets. The window also handles file drops, closing while work runs, and status tips.
 */
#include "app/TMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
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
#include <QScreen>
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

#include "app/ConversionChoices.h"
#include "app/DarkStyle.h"
#include "app/LayerPanel.h"
#include "app/LivePreview.h"
#include "app/OpenDialog.h"
#include "app/OutputFolders.h"
#include "app/SaveDialog.h"
#include "app/TCanvasView.h"
#include "app/WindowPlacement.h"
#include "document/TDocument.h"
#include "io/TImageIO.h"
#include "proc/TImageProc.h"

namespace murolux::app {

namespace {

// Uses the desktop theme's icon, with the style's standard pixmap in its place when the theme has
// none.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

// A small drawn icon for desktops whose theme lacks one: a framed glyph.
QIcon ThemeIcon(const char* name, const QString& glyph) {
  // The theme icon wins when it exists. Otherwise a 24 x 24 transparent pixmap gets a light frame
  // and a bold 9 px glyph.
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
  // The text box covers the same area as the frame, so the glyph is centred inside it.
  painter.drawText(QRect(2, 4, 20, 16), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

// The slider starts at its minimum and has no tick marks.
QSlider* MakeSlider(int min, int max, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(min, max);
  slider->setValue(min);
  slider->setTickPosition(QSlider::NoTicks);
  return slider;
}

}  // namespace

// fRandom is started from the steady clock's tick count, so each run starts from a different
// value.
TMainWindow::TMainWindow(const QString& iniPath, QWidget* parent)
    : QMainWindow(parent),
      fIniPath(iniPath),
      fOutputDocument(std::make_unique<TDocument>()),
      fRandom(unsigned(std::chrono::steady_clock::now().time_since_epoch().count())) {
  // These callable members do the interactive work. Their interactive forms are set here, and the
  // panel's hooks below call through them.
  ShowError = [this](const QString& title, const QString& text) { QMessageBox::critical(this, title, text); };
  AskSaveChanges = [this](const QString& name) { return AskSaveChangesBox(this, name); };
  OpenFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
  // The SVG filter is offered only when HasConversion() is true. After a conversion the suggested
  // name gets the suffix "-poster.jpg", unless the base name already ends in "-poster", in which
  // case it gets ".jpg". This avoids a name ending in "-poster-poster".
  AskSaveFileName = [this] {
    const QStringList vector =
        HasConversion() ? QStringList{QStringLiteral("Scalable Vector Graphics (*.svg)")} : QStringList();
    // A poster is offered beside its photo's name, not over it.
    const bool poster = HasConversion() && !QFileInfo(fState.FileName).completeBaseName().endsWith("-poster");
    const QString start = OutputPath(fIniPath, TOutputKind::Picture, fState.FileName,
                                     poster ? QStringLiteral("-poster.jpg") : QStringLiteral(".jpg"));
    return RunSaveDialog(this, fOutputDocument->IO().Params(), start, vector);
  };
  setWindowTitle(QStringLiteral("Murolux"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  // Drops are checked in dragEnterEvent and handled in dropEvent.
  setAcceptDrops(true);

  // This order is required. BuildMainMenu uses TopBar, SidePanel, StatusRow and LayersPanel.
  // BuildPopupMenu uses the menu actions and the Select and Rotate menus. FormCreate uses the
  // canvas and the option widgets.
  BuildToolBar();
  BuildCentralArea();
  BuildMainMenu();
  BuildPopupMenu();
  setMinimumSize(642, 462);
  FormCreate();
}

// The destructor is defaulted here, where TDocument's definition is included, so the
// std::unique_ptr member can destroy it.
TMainWindow::~TMainWindow() = default;

void TMainWindow::BuildToolBar() {
  TopBar = new QToolBar(QStringLiteral("TopBar"), this);
  TopBar->setObjectName(QStringLiteral("TopBar"));
  TopBar->setAccessibleName(QStringLiteral("Tool Bar"));
  TopBar->setFixedHeight(55);
  TopBar->setMovable(false);
  TopBar->setFloatable(false);
  TopBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The toolbar offers no right-click menu for showing or hiding bars. The Window menu's View
  // Toolbar item does that instead.
  TopBar->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, TopBar);

  // Makes a captioned button with an icon and connects its clicked signal to the given member
  // function. The button's bool argument is dropped, because the handlers take none.
  auto add = [this](const char* caption, const char* hint, const QIcon& icon, void (TMainWindow::*handler)()) {
    auto* button = new QToolButton(TopBar);
    button->setText(QString::fromLatin1(caption));
    button->setToolTip(QString::fromLatin1(hint));
    button->setAccessibleName(QString::fromLatin1(hint));  // the hint: "In" or "Fit" alone says too little
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TopBar->addWidget(button);
    connect(button, &QToolButton::clicked, this, handler);
    return button;
  };
  using Style = QStyle;
  // Both the Save and Save As menu items also lead to SaveAsBtnClick, and the Print button opens
  // the preview, not PrintClick.
  OpenButton = add("Open", "Open Image", ThemeIcon("document-open", Style::SP_DialogOpenButton),
                   &TMainWindow::OpenBtnClick);
  SaveButton = add("Save", "Save Image", ThemeIcon("document-save", Style::SP_DialogSaveButton),
                   &TMainWindow::SaveAsBtnClick);
  PrintButton = add("Print", "Print Image", ThemeIcon("document-print", Style::SP_FileDialogDetailedView),
                    &TMainWindow::PrintPreviewClick);
  CopyButton = add("Copy", "Copy to Clipboard", ThemeIcon("edit-copy", Style::SP_FileDialogContentsView),
                   &TMainWindow::CopyBtnClick);
  // The zoom buttons fall back to drawn glyphs because QStyle has no standard zoom pixmaps.
  ZoomInButton = add("In", "Zoom In", ThemeIcon("zoom-in", QStringLiteral("+")), &TMainWindow::ZoomInButtonClick);
  ZoomOutButton =
      add("Out", "Zoom Out", ThemeIcon("zoom-out", QStringLiteral("-")), &TMainWindow::ZoomOutButtonClick);
  Zoom100Button = add("100%", "Zoom 100%", ThemeIcon("zoom-original", QStringLiteral("1:1")),
                      &TMainWindow::Zoom100ButtonClick);
  ZoomFitButton = add("Fit", "Fit to Window", ThemeIcon("zoom-fit-best", QStringLiteral("[ ]")),
                      &TMainWindow::ZoomFitButtonClick);
  RevertButton = add("Revert", "Revert", ThemeIcon("document-revert", Style::SP_BrowserReload),
                     &TMainWindow::RevertButtonClick);
  StartButton = add("Start Conversion", "Start Conversion", ThemeIcon("media-playback-start", Style::SP_MediaPlay),
                    &TMainWindow::StartButtonClick);
}

void TMainWindow::BuildOptionsPanel() {
  OptionsPanel = new QWidget(this);
  OptionsPanel->setObjectName(QStringLiteral("OptionsPanel"));
  OptionsPanel->setFixedHeight(31);
  auto* row = new QHBoxLayout(OptionsPanel);
  row->setContentsMargins(6, 0, 6, 0);
  row->setSpacing(6);

  // The check boxes take focus only from a click, not from Tab.
  AutoEnhance = new QCheckBox(QStringLiteral("Auto Enhance"), OptionsPanel);
  AutoEnhance->setFocusPolicy(Qt::ClickFocus);
  AutoEnhance->setAccessibleName(AutoEnhance->text());
  MakeSilver(AutoEnhance);
  PreviewBox = new QCheckBox(QStringLiteral("Preview"), OptionsPanel);
  PreviewBox->setFocusPolicy(Qt::ClickFocus);
  PreviewBox->setAccessibleName(PreviewBox->text());
  MakeSilver(PreviewBox);
  ColoursText = SilverLabel(QStringLiteral("Colours :"), OptionsPanel);
  // The first tooltips match the starting values, which MakeSlider sets to each minimum.
  ColoursSlider = MakeSlider(3, 16, OptionsPanel);
  ColoursSlider->setToolTip(QStringLiteral("3"));
  ColoursSlider->setAccessibleName(QStringLiteral("Colours"));
  SmoothingText = SilverLabel(QStringLiteral("Smoothing :"), OptionsPanel);
  SmoothingSlider = MakeSlider(0, 16, OptionsPanel);
  SmoothingSlider->setToolTip(QStringLiteral("0"));
  SmoothingSlider->setAccessibleName(QStringLiteral("Smoothing"));
  ContrastText = SilverLabel(QStringLiteral("Contrast :"), OptionsPanel);
  ContrastSlider = MakeSlider(0, 255, OptionsPanel);
  ContrastSlider->setAccessibleName(QStringLiteral("Contrast"));
  // The value labels start empty and are written by ShowSliderValues, which each slider's
  // valueChanged signal calls.
  ColoursValue = SilverLabel(QString(), OptionsPanel);
  SmoothingValue = SilverLabel(QString(), OptionsPanel);
  ContrastValue = SilverLabel(QString(), OptionsPanel);
  RandomText = SilverLabel(QStringLiteral("Random Hue :"), OptionsPanel);
  RandomButton = new QToolButton(OptionsPanel);
  RandomButton->setToolTip(QStringLiteral("Randomize"));
  RandomButton->setAccessibleName(RandomButton->toolTip());
  RandomButton->setIcon(ThemeIcon("view-refresh", QStyle::SP_BrowserReload));
  RandomButton->setFixedSize(22, 22);

  row->addWidget(AutoEnhance);
  row->addWidget(PreviewBox);
  // Each slider is stacked over its small value label. Every stack gets stretch factor 1, so the
  // three sliders share the width that is left.
  for (auto [label, slider, value] : {std::tuple{ColoursText, ColoursSlider, ColoursValue},
                                      {SmoothingText, SmoothingSlider, SmoothingValue},
                                      {ContrastText, ContrastSlider, ContrastValue}}) {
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
    // Each slider is connected twice. Qt calls slots in the order they were connected, so
    // ShowSliderValues runs before the change handler connected below.
    connect(slider, &QSlider::valueChanged, this, &TMainWindow::ShowSliderValues);
  }
  row->addSpacing(8);
  row->addWidget(RandomText);
  row->addWidget(RandomButton);
  // The stretch keeps the controls packed to the left.
  row->addStretch();

  connect(ColoursSlider, &QSlider::valueChanged, this, &TMainWindow::ColoursSliderChange);
  connect(SmoothingSlider, &QSlider::valueChanged, this, &TMainWindow::SmoothingSliderChange);
  connect(ContrastSlider, &QSlider::valueChanged, this, &TMainWindow::ContrastSliderChange);
  connect(RandomButton, &QToolButton::clicked, this, &TMainWindow::RandomButtonClick);
  connect(AutoEnhance, &QCheckBox::toggled, this, [this] { UpdateLivePreview(false); });
  connect(PreviewBox, &QCheckBox::toggled, this, [this] { UpdateLivePreview(false); });
}

// Builds the central widget from the top down: the options row, then the canvas beside the side
// panel, then the status row. It also makes the progress panel and connects the canvas's signals.
void TMainWindow::BuildCentralArea() {
  BuildOptionsPanel();
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(OptionsPanel);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  Canvas = new TCanvasView(central);
  Canvas->SetBackground(0x808080);
  Canvas->setAccessibleName(QStringLiteral("Picture"));
  middle->addWidget(Canvas, 1);

  SidePanel = new QWidget(central);
  SidePanel->setObjectName(QStringLiteral("SidePanel"));
  SidePanel->setAccessibleName(QStringLiteral("Side Panel"));
  SidePanel->setFixedWidth(218);
  auto* side = new QVBoxLayout(SidePanel);
  side->setContentsMargins(4, 4, 0, 4);
  // The panel scrolls when the window is too low to show it whole.
  auto* scroll = new QScrollArea(SidePanel);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  // The layer panel works on the canvas's document. It reaches the window only through the hooks
  // set below.
  LayersPanel = new TLayerPanel(*Canvas, scroll);
  scroll->setWidget(LayersPanel);
  LayersPanel->ChooseImportFile = [this] { return RunOpenDialog(this, fState.FileName); };
  // The suggested export name takes the layer's name as a suffix. A layer called Sky gives the
  // suffix "-Sky.png".
  LayersPanel->ChooseExportFile = [this](const QString& layerName) {
    return RunSaveDialog(this, fOutputDocument->IO().Params(),
                         OutputPath(fIniPath, TOutputKind::Layer, fState.FileName, "-" + layerName + ".png"));
  };
  // The export folder is stored, so the next layer export can start in the same place.
  LayersPanel->LayerExported = [this](const QString& layerName, const QString& fileName) {
    RememberOutputFolder(fIniPath, TOutputKind::Layer, QFileInfo(fileName).absolutePath());
    ShowReport(ExportedLayer(layerName, fileName));
  };
  LayersPanel->FileNameChange = [this](const QString& name) { fState.FileName = name; };
  // The forwarding lambda calls the window's ShowError at call time, so it picks up any later
  // change to that member.
  LayersPanel->ShowError = [this](const QString& title, const QString& text) { ShowError(title, text); };
  LayersPanel->RunUndoable = [this](const QString& caption, const std::function<void()>& command) {
    RunUndoable(caption, command);
  };
  side->addWidget(scroll);
  // Starts hidden, to match the unchecked View Sidebar item.
  SidePanel->hide();
  middle->addWidget(SidePanel);
  column->addLayout(middle, 1);

  // The status line: the document on the left, what the last output did on the right.
  StatusRow = new QWidget(central);
  StatusRow->setObjectName(QStringLiteral("StatusRow"));
  StatusRow->setFixedHeight(22);
  // A plain QWidget paints a style-sheet background only with WA_StyledBackground set.
  StatusRow->setAttribute(Qt::WA_StyledBackground);
  StatusRow->setStyleSheet(
      QStringLiteral("#StatusRow { background: grey; } QLabel, QToolButton { color: white; }"));
  auto* statusColumns = new QHBoxLayout(StatusRow);
  statusColumns->setContentsMargins(4, 0, 2, 0);
  // StatusBar is a QLabel, not QMainWindow's status bar. event() writes menu tips into it.
  StatusBar = new QLabel(StatusRow);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  OutputMessage = new QLabel(StatusRow);
  OutputMessage->setAccessibleName(QStringLiteral("Last Output"));
  OpenFolderButton = new QToolButton(StatusRow);
  OpenFolderButton->setText(QStringLiteral("Open Folder"));
  OpenFolderButton->setAccessibleName(OpenFolderButton->text());
  OpenFolderButton->setToolTip(QStringLiteral("Show the folder of what was saved or exported"));
  OpenFolderButton->setAutoRaise(true);
  OpenFolderButton->hide();
  statusColumns->addWidget(StatusBar, 1);
  statusColumns->addWidget(OutputMessage);
  statusColumns->addWidget(OpenFolderButton);
  column->addWidget(StatusRow);
  setCentralWidget(central);
  // Opens fReportedFolder, the folder stored for the last report, through the OpenFolder hook.
  connect(OpenFolderButton, &QToolButton::clicked, this, [this] { OpenFolder(fReportedFolder); });

  // The progress panel belongs to no layout, so none of the window's layouts manages its place or
  // size. It starts hidden.
  ProgressPanel = new QWidget(this);
  ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
  ProgressPanel->setAccessibleName(QStringLiteral("Progress Panel"));
  ProgressPanel->setFixedSize(330, 90);
  ProgressPanel->setAutoFillBackground(true);
  auto* progressColumn = new QVBoxLayout(ProgressPanel);
  QLabel* wait = SilverLabel(QStringLiteral("Conversion in progress, please wait ..."), ProgressPanel);
  QFont waitFont = wait->font();
  waitFont.setPixelSize(16);
  wait->setFont(waitFont);
  wait->setAlignment(Qt::AlignCenter);
  ProgressBar = new QProgressBar(ProgressPanel);
  ProgressBar->setFixedSize(280, 19);
  ProgressBar->setRange(0, 100);
  ProgressBar->setTextVisible(false);
  ProgressBar->setAccessibleName(QStringLiteral("Progress"));
  ProgressBar->hide();
  progressColumn->addWidget(wait);
  progressColumn->addWidget(ProgressBar, 0, Qt::AlignHCenter);
  // ProgressText keeps the wait label, so its message can be changed later.
  ProgressText = wait;
  BuildBackgroundWork();
  ProgressPanel->hide();

  connect(Canvas, &TCanvasView::UserZoomed, this, &TMainWindow::CanvasUserZoomed);
  connect(Canvas, &TCanvasView::Progress, this, &TMainWindow::CanvasProgress);
  connect(Canvas, &TCanvasView::ImageChange, this, &TMainWindow::CanvasImageChange);
  connect(Canvas, &TCanvasView::AreaSelected, this, &TMainWindow::SelectRectangle);
}

// Builds the menu bar. item adds an action with an optional shortcut, and on connects its
// triggered signal to a member function. Several actions are kept in members, so the context menu
// and the command updates can reach them.
void TMainWindow::BuildMainMenu() {
  auto item = [this](QMenu* menu, const char* text, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setShortcut(keys);
    return action;
  };
  auto on = [this](QAction* action, void (TMainWindow::*handler)()) {
    connect(action, &QAction::triggered, this, handler);
  };
  QMenuBar* bar = menuBar();

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  on(item(file, "New", QKeySequence(QStringLiteral("Ctrl+N"))), &TMainWindow::NewBtnClick);
  // Items that open a dialog end in "...".
  on(item(file, "Open...", QKeySequence(QStringLiteral("Ctrl+O"))), &TMainWindow::OpenBtnClick);
  file->addSeparator();
  on(CloseItem = item(file, "Close", QKeySequence(QStringLiteral("Ctrl+W"))), &TMainWindow::CloseBtnClick);
  on(SaveItem = item(file, "Save", QKeySequence(QStringLiteral("Ctrl+S"))), &TMainWindow::SaveAsBtnClick);
  on(SaveAsItem = item(file, "Save As...", QKeySequence(QStringLiteral("Ctrl+Alt+S"))),
     &TMainWindow::SaveAsBtnClick);
  on(ExportStencilsItem = item(file, "Export Stencils..."), &TMainWindow::ExportStencilsClick);
  on(RevertItem = item(file, "Revert"), &TMainWindow::RevertButtonClick);
  // Nothing is connected to this checkable item here. Only its check state matters.
  KeepColourProfilesItem = item(file, "Keep Colour Profiles");
  KeepColourProfilesItem->setCheckable(true);
  file->addSeparator();
  on(item(file, "Printer Setup..."), &TMainWindow::PrinterSetupClick);
  on(PrintPreviewItem = item(file, "Print Preview"), &TMainWindow::PrintPreviewClick);
  on(PrintItem = item(file, "Print...", QKeySequence(QStringLiteral("Ctrl+P"))), &TMainWindow::PrintClick);
  on(PrintPosterItem = item(file, "Print Poster..."), &TMainWindow::PrintPosterClick);
  file->addSeparator();
  // Exit goes through QWidget::close, so closeEvent runs the same checks as the window's close
  // button.
  connect(item(file, "Exit", QKeySequence(QStringLiteral("Ctrl+Q"))), &QAction::triggered, this, &QWidget::close);

  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  // Their text names the step ("Undo Rotate 90 CW"); the object name stays.
  on(UndoItem = item(edit, "Undo", QKeySequence(QStringLiteral("Ctrl+Z"))), &TMainWindow::UndoBtnClick);
  UndoItem->setObjectName(QStringLiteral("Undo"));
  on(RedoItem = item(edit, "Redo"), &TMainWindow::RedoBtnClick);
  RedoItem->setObjectName(QStringLiteral("Redo"));
  // The keys of the desktops and of the other editors, and the earlier Ctrl+R.
  RedoItem->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y")),
                          QKeySequence(QStringLiteral("Ctrl+R"))});
  edit->addSeparator();
  on(CutItem = item(edit, "Cut", QKeySequence(QStringLiteral("Ctrl+X"))), &TMainWindow::CutBtnClick);
  on(CopyItem = item(edit, "Copy", QKeySequence(QStringLiteral("Ctrl+C"))), &TMainWindow::CopyBtnClick);
  on(PasteItem = item(edit, "Paste", QKeySequence(QStringLiteral("Ctrl+V"))), &TMainWindow::PasteBtnClick);
  on(ClearItem = item(edit, "Clear", QKeySequence(QKeySequence::Delete)), &TMainWindow::ClearBtnClick);

  QMenu* image = bar->addMenu(QStringLiteral("Image"));
  QMenu* adjust = image->addMenu(QStringLiteral("Adjust"));
  on(ColourItem = item(adjust, "Colour..."), &TMainWindow::ColourClick);
  on(GrayscaleItem = item(adjust, "Grayscale"), &TMainWindow::GrayscaleClick);
  on(InvertItem = item(adjust, "Invert"), &TMainWindow::InvertClick);
  on(ImageSizeItem = item(image, "Image Size..."), &TMainWindow::ImageSizeClick);
  on(CanvasSizeItem = item(image, "Canvas Size..."), &TMainWindow::CanvasSizeClick);
  QMenu* rotate = RotateMenu = image->addMenu(QStringLiteral("Rotate Canvas"));
  on(Rotate180Item = item(rotate, "180"), &TMainWindow::Rotate180Click);
  on(Rotate90cwItem = item(rotate, "90 CW"), &TMainWindow::Rotate90cwClick);
  on(Rotate90ccwItem = item(rotate, "90 CCW"), &TMainWindow::Rotate90ccwClick);
  on(RotateArbitraryItem = item(rotate, "Arbitrary..."), &TMainWindow::RotateArbitraryClick);
  rotate->addSeparator();
  on(FlipHorizontalItem = item(rotate, "Flip Horizontal"), &TMainWindow::FlipHorizontalClick);
  on(FlipVerticalItem = item(rotate, "Flip Vertical"), &TMainWindow::FlipVerticalClick);
  on(CropItem = item(image, "Crop"), &TMainWindow::CropClick);

  // The layer panel fills the Layer menu with its own items.
  LayersPanel->AddMenuItems(*bar->addMenu(QStringLiteral("Layer")));

  QMenu* select = SelectMenu = bar->addMenu(QStringLiteral("Select"));
  on(SelectAllItem = item(select, "All", QKeySequence(QStringLiteral("Ctrl+A"))), &TMainWindow::SelectAllClick);
  on(SelectNoneItem = item(select, "None", QKeySequence(QStringLiteral("Ctrl+D"))), &TMainWindow::SelectNoneClick);
  on(SelectInvertItem = item(select, "Invert", QKeySequence(QStringLiteral("Ctrl+I"))),
     &TMainWindow::SelectInvertClick);
  on(EffectsItem = item(bar->addMenu(QStringLiteral("Filter")), "Effects..."), &TMainWindow::EffectsClick);

  // Keyboard zoom beside the buttons and the wheel; Ctrl+= too, where + needs Shift.
  QMenu* view = bar->addMenu(QStringLiteral("View"));
  // Replaces the single shortcut with two, so that Ctrl+= also works. Ctrl++ stays first and is
  // the one shown.
  on(ZoomInItem = item(view, "Zoom In", QKeySequence(QStringLiteral("Ctrl++"))), &TMainWindow::ZoomInButtonClick);
  ZoomInItem->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
  on(ZoomOutItem = item(view, "Zoom Out", QKeySequence(QStringLiteral("Ctrl+-"))),
     &TMainWindow::ZoomOutButtonClick);
  on(FitItem = item(view, "Fit on Screen", QKeySequence(QStringLiteral("Ctrl+0"))),
     &TMainWindow::ZoomFitButtonClick);
  on(ActualPixelsItem = item(view, "Actual Pixels", QKeySequence(QStringLiteral("Ctrl+1"))),
     &TMainWindow::Zoom100ButtonClick);

  QMenu* window = bar->addMenu(QStringLiteral("Window"));
  // The check state is set before toggled is connected, so building the menu does not call
  // setVisible.
  auto toggle = [&](const char* text, QWidget* part, bool shown) {
    QAction* action = item(window, text);
    action->setCheckable(true);
    action->setChecked(shown);
    connect(action, &QAction::toggled, part, &QWidget::setVisible);
  };
  toggle("View Toolbar", TopBar, true);
  // The check marks follow what is shown, and the side panel starts hidden.
  toggle("View Sidebar", SidePanel, false);
  toggle("View Statusbar", StatusRow, true);

  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  on(item(help, "Murolux Help", QKeySequence(QKeySequence::HelpContents)), &TMainWindow::HelpClick);
  help->addSeparator();
  on(item(help, "About Murolux"), &TMainWindow::AboutClick);
}

// The view's own menu: the edit and view commands, and the Select and Rotate
// menus; the menu bar's items, so that they grey and act alike.
void TMainWindow::BuildPopupMenu() {
  // The same QAction and QMenu objects appear in both places, so a disabled item is disabled in
  // both.
  CanvasMenu = new QMenu(this);
  CanvasMenu->setAccessibleName(QStringLiteral("Picture Menu"));
  CanvasMenu->addActions({UndoItem, RedoItem});
  CanvasMenu->addSeparator();
  CanvasMenu->addActions({CutItem, CopyItem, PasteItem, ClearItem});
  CanvasMenu->addSeparator();
  CanvasMenu->addMenu(SelectMenu);
  CanvasMenu->addSeparator();
  CanvasMenu->addActions({ZoomInItem, ZoomOutItem, FitItem, ActualPixelsItem});
  CanvasMenu->addSeparator();
  CanvasMenu->addMenu(RotateMenu);
  Canvas->setContextMenuPolicy(Qt::CustomContextMenu);
  // The requested point is in canvas coordinates, and popup needs screen coordinates, hence
  // mapToGlobal.
  connect(Canvas, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { CanvasMenu->popup(Canvas->mapToGlobal(at)); });
}

// Sets up the canvas's document and its undo, the white output background and the live preview. It
// then restores the stored options, prepares the contrast timer, refreshes the layers and
// commands, and places the window.
void TMainWindow::FormCreate() {
  TDocument& view = Canvas->Document();
  view.SetSelectionMaskDepth(8);
  view.SetSelectionIntensity(255);
  TImageProc& proc = view.Proc();
  // Undo steps keep their images in temporary files: a long history of a large
  // poster would not fit in memory.
  proc.SetUndoLocation(TIELocation::ieFile);
  proc.SetAutoUndo(true);
  // At most 25 undo steps are kept.
  proc.SetUndoLimit(25);
  view.SetLayersAutoUndo(true);
  view.SetLayersSync(false);
  fOutputDocument->SetBackground(clWhite);
  fLivePreview = new TLivePreview(*Canvas);
  // Must come after BuildOptionsPanel, because it sets the sliders and check boxes made there.
  RestoreConversionChoices();
  // A single-shot timer. Its timeout and the release of the contrast slider both end a contrast
  // step by calling EndContrastStep, and nothing here starts the timer.
  fContrastTimer = new QTimer(this);
  fContrastTimer->setSingleShot(true);
  connect(fContrastTimer, &QTimer::timeout, this, &TMainWindow::EndContrastStep);
  connect(ContrastSlider, &QSlider::sliderReleased, this, &TMainWindow::EndContrastStep);
  RefreshLayerViewer();
  // Brings the enabled state of the commands in line with the empty document before the window is
  // shown.
  UpdateCommands();
  // Without a stored placement the window takes a good part of today's screens.
  if (!ReadPlacement(*this, fIniPath) && screen())
    setGeometry(FirstPlacement(screen()->availableGeometry(), minimumSize().expandedTo(minimumSizeHint())));
}

void TMainWindow::RestoreConversionChoices() {
  const TConversionChoices last = ReadConversionChoices(fIniPath);
  // The stored values are set before the remember lambda is connected, so restoring them does not
  // write them straight back. They do still reach the sliders' display and change handlers.
  ColoursSlider->setValue(last.Colours);
  SmoothingSlider->setValue(last.Smoothing);
  AutoEnhance->setChecked(last.AutoEnhance);
  PreviewBox->setChecked(last.Preview);
  // From now on every change is kept for the next start.
  auto remember = [this] {
    WriteConversionChoices(fIniPath, {ColoursSlider->value(), SmoothingSlider->value(), AutoEnhance->isChecked(),
                                      PreviewBox->isChecked()});
  };
  for (QSlider* slider : {ColoursSlider, SmoothingSlider}) connect(slider, &QSlider::valueChanged, this, remember);
  for (QCheckBox* box : {AutoEnhance, PreviewBox}) connect(box, &QCheckBox::toggled, this, remember);
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Drags are refused while background work runs. Only the first URL is checked, and it must be a
  // local file.
  if (BusyWithWork()) return;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

// A dropped file is opened as by Open.
void TMainWindow::dropEvent(QDropEvent* event) {
  // Drops are also refused while background work runs.
  if (BusyWithWork()) return;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  // The drop is accepted even when the user keeps the current document. In that case nothing is
  // opened.
  if (ConfirmDiscard()) OpenFile(urls.front().toLocalFile());
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  // The work has the document: stop it first (the window closes once it has
  // stopped) or let it finish.
  if (BusyWithWork()) {
    // The event is always ignored here. When the user agrees, fCloseAfterWork is set so the window
    // can close once CancelWork has taken effect.
    event->ignore();
    if (AskCancelWorkOnClose()) {
      fCloseAfterWork = true;
      CancelWork();
    }
    return;
  }
  // The close is ignored if the user does not confirm discarding the current document.
  if (!ConfirmDiscard()) {
    event->ignore();
    return;
  }
  // The placement is stored only when the close goes ahead.
  WritePlacement(*this, fIniPath);
  event->accept();
}

// The status tips of the menu items show in the status line while pointed at.
bool TMainWindow::event(QEvent* event) {
  // A null fStatusBeforeTip means no text is saved. The first tip saves the status text, later
  // tips overwrite the label, and an empty tip puts the saved text back.
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (!tip.isEmpty()) {
      if (fStatusBeforeTip.isNull()) fStatusBeforeTip = StatusBar->text();
      StatusBar->setText(tip);
    } else if (!fStatusBeforeTip.isNull()) {
      StatusBar->setText(fStatusBeforeTip);
      fStatusBeforeTip = QString();
    }
    // The event is marked as handled, so QMainWindow's own handling of status tips does not run.
    return true;
  }
  return QMainWindow::event(event);
}

}  // namespace murolux::app
