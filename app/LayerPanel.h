#pragma once
// The layer panel of the side panel: the thumbnail strip of the main view's
// layers, the layer commands (also run by the Layer menu through its
// actions), and the current layer's opacity, visibility and blend mode.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace murolux {
class TUndoGroup;
}

namespace murolux::app {

class TImageViewWidget;
class TLayerStrip;

class TLayerPanel : public QWidget {
  Q_OBJECT
 public:
  TLayerPanel(TImageViewWidget& imageView, QWidget* parent);
  ~TLayerPanel() override;

  // Controls, named as the workspace knows them.
  QWidget* LayersPanelTop = nullptr;
  TLayerStrip* ImageMView1 = nullptr;
  QPushButton *LayerAddBtn = nullptr, *LayerCopyBtn = nullptr, *LayerImportBtn = nullptr,
              *LayerExportBtn = nullptr, *LayerDeleteBtn = nullptr, *LayerUpBtn = nullptr,
              *LayerDownBtn = nullptr, *LayerMergeBtn = nullptr, *LayersFlattenBtn = nullptr;
  QLabel* OpacityLabel = nullptr;
  QCheckBox* LayerCheckBox = nullptr;
  QSlider* LayerOpacity = nullptr;
  QLabel* sLabel9 = nullptr;
  QComboBox* LayerModeBox = nullptr;

  // The Layer menu's items, running the same handlers as the buttons.
  QAction *NewLayerItem = nullptr, *CopyLayerItem = nullptr, *ImportLayerItem = nullptr,
          *ExportLayerItem = nullptr, *DeleteLayerItem = nullptr, *MoveUpItem = nullptr,
          *MoveDownItem = nullptr, *MergeLayersItem = nullptr, *FlattenImageItem = nullptr;

  // Set by the window. The dialogs return a file name, empty when cancelled.
  std::function<QString()> ChooseImportFile;
  std::function<QString()> ChooseExportFile;
  // An imported file's name becomes the document's file name.
  std::function<void(const QString&)> FileNameChange;
  std::function<void(const QString& title, const QString& text)> ShowError;
  // The window's own state, recorded with each command's undo step and handed back on undo.
  std::function<int()> UndoUserState;

  // Import's and Export's steps after their dialogs; false (with a message) on failure.
  bool ImportFile(const QString& fileName);
  bool ExportFile(const QString& fileName);

 public slots:
  void RefreshLayerViewer();
  void ImageMView2ImageSelect(int idx);
  void ImageView1Click();
  void LayerAddBtnClick();
  void LayerCopyBtnClick();
  void LayerImportBtnClick();
  void LayerExportBtnClick();
  void LayerDeleteBtnClick();
  void LayerUpBtnClick();
  void LayerDownBtnClick();
  void LayerMergeBtnClick();
  void LayersFlattenBtnClick();
  void LayerCheckBoxClick();
  void LayerOpacityChange(int position);
  void LayerModeBoxChange(int index);

 private:
  void BuildControls();
  // The three controls from the current layer, without running their handlers.
  void SyncControls();
  // Greys what cannot act on the present document and selection.
  void UpdateCommandStates();
  // The end of every command that changes the stack: repaint and rebuild the strip.
  void UpdateAndRefresh();
  // Makes everything a command changes until the object goes one undo step.
  std::unique_ptr<TUndoGroup> UndoGroup(const char* caption);

  TImageViewWidget& fImageView;
  // A drag of the opacity bar is one undo step, from press to release.
  std::unique_ptr<TUndoGroup> fOpacityDrag;
};

}  // namespace murolux::app
