#pragma once
// A small picture of an image with an engine operation applied, shown live in
// the adjustment dialogs while their values change.

#include <QLabel>
#include <functional>
#include <memory>

namespace murolux {
class TIEBitmap;
class TImageProc;
}  // namespace murolux

namespace murolux::app {

class TProcPreview : public QLabel {
 public:
  // Keeps a copy of Source at most 240 pixels on its longer side.
  TProcPreview(const TIEBitmap& Source, QWidget* parent);
  ~TProcPreview() override;
  // Shows the copy after op ran on it.
  void ShowWith(const std::function<void(TImageProc&)>& op);

 private:
  std::unique_ptr<TIEBitmap> fThumbnail;
};

}  // namespace murolux::app
