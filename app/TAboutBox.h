#pragma once
// Help > About Murolux: the version, the licence, and the libraries the
// program is built on with their licences.

#include <QDialog>

namespace murolux::app {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace murolux::app
