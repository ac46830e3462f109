#pragma once
// The about box: product name, version, an OK button.

#include <QDialog>

namespace murolux::app {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace murolux::app
