#pragma once
// The layer panel of the side panel: the thumbnail strip of the main view's
// layers, the layer commands (also run by the Layer menu through its
// actions), and the current layer's opacity, visibility and blend mode.

#include <QString>
#include <QWidget>
#include <functional>

#include "layers/TIERenderOperation.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;

namespace murolux::app {

class TCanvasView;
class TLayerStrip;

class TLayerPanel : public QWidget {
  Q_OBJECT
 public:
  TLayerPanel(TCanvasView& canvas, QWidget* parent);

  // Set by the window. The dialogs return a file name, empty when cancelled;
  // the export dialog is given the layer's name.
  std::function<QString()> ChooseImportFile;
  std::function<QString(const QString& layerName)> ChooseExportFile;
  // A layer was written to fileName.
  std::function<void(const QString& layerName, const QString& fileName)> LayerExported;
  // An imported file's name becomes the document's file name.
  std::function<void(const QString&)> FileNameChange;
  std::function<void(const QString& title, const QString& text)> ShowError;
  // Runs a command as one undo step, then shows the stack (RefreshLayerViewer);
  // set by the window so that its own state, error handling and menus go with
  // each step. Without it the panel records the step itself.
  std::function<void(const QString& caption, const std::function<void()>& command)> RunUndoable;

  // Import's and Export's steps after their dialogs; false (with a message) on failure.
  bool ImportFile(const QString& fileName);
  bool ExportFile(const QString& fileName);

  // Greys what cannot act on the present document and selection.
  void UpdateCommandStates();
  // The Layer menu: the layer commands' items, grouped.
  void AddMenuItems(QMenu& menu) const;
  // Shows operation in the blend mode list without running its handler.
  void ShowBlendMode(TIERenderOperation operation);

  void RefreshLayerViewer();
  // The layer commands, as their buttons and menu items run them.
  void LayerAddBtnClick();
  void LayerCopyBtnClick();
  void LayerImportBtnClick();
  void LayerExportBtnClick();
  void LayerDeleteBtnClick();
  void LayerUpBtnClick();
  void LayerDownBtnClick();
  void LayerMergeBtnClick();
  void LayersFlattenBtnClick();

 private:
  void LayerStripSelect(int idx);
  void LayerRename(int index, const QString& name);
  void CanvasClick();
  void LayerCheckBoxClick();
  void LayerOpacityChange(int position);
  void LayerModeBoxChange(int index);
  void BuildControls();
  // The three controls from the current layer, without running their handlers.
  void SyncControls();
  // Every change of the stack or of a layer's settings goes through here.
  void RunLayerCommand(const char* caption, const std::function<void()>& command);
  void LayerOpacityDragStart();
  void LayerOpacityDragEnd();
  // The opacity's caption, which also names it for assistive tools.
  void ShowOpacityCaption(int position);

  // The controls, each with an accessible name.
  TLayerStrip* LayerStrip = nullptr;
  QPushButton *LayerAddBtn = nullptr, *LayerCopyBtn = nullptr, *LayerImportBtn = nullptr,
              *LayerExportBtn = nullptr, *LayerDeleteBtn = nullptr, *LayerUpBtn = nullptr, *LayerDownBtn = nullptr,
              *LayerMergeBtn = nullptr, *LayersFlattenBtn = nullptr;
  QLabel* OpacityLabel = nullptr;
  QCheckBox* LayerCheckBox = nullptr;
  QSlider* LayerOpacity = nullptr;
  QLabel* BlendModeLabel = nullptr;
  QComboBox* LayerModeBox = nullptr;
  // The Layer menu's items, running the same handlers as the buttons.
  QAction *NewLayerItem = nullptr, *CopyLayerItem = nullptr, *ImportLayerItem = nullptr,
          *ExportLayerItem = nullptr, *DeleteLayerItem = nullptr, *MoveUpItem = nullptr, *MoveDownItem = nullptr,
          *MergeLayersItem = nullptr, *FlattenImageItem = nullptr;

  TCanvasView& fCanvas;
  int fDragStartOpacity = 255;  // a drag of the opacity bar is one step, from press to release
};

}  // namespace murolux::app
