#pragma once
// The parameters dialog behind the save dialog's "Advanced" button: the
// writer settings of one format, edited in place in a front's parameters.

#include <QDialog>
#include <functional>
#include <vector>

namespace murolux {
class TIOParamsVals;
}

namespace murolux::app {

class TSaveParamsDialog : public QDialog {
  Q_OBJECT
 public:
  // fileType: a registry code. Accepting writes the choices into params.
  TSaveParamsDialog(int fileType, TIOParamsVals& params, QWidget* parent = nullptr);

  // Whether this dialog has settings for the format.
  static bool HasPage(int fileType);

 private:
  void Apply();

  std::vector<std::function<void()>> fAppliers;  // one per control
};

}  // namespace murolux::app
