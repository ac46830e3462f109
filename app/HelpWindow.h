#pragma once
// Help > Murolux Help: the user guide that ships inside the program
// (doc/guide, Markdown with its screenshots), in a window of its own.

#include <QString>
#include <QUrl>
#include <QWidget>

namespace murolux::app {

// The guide's page; its pictures lie beside it.
QUrl GuideAddress();

// "Saving, printing and copying" gives "saving-printing-and-copying": the
// anchor of a heading, as the guide's contents link to it.
QString HeadingAnchor(const QString& heading);

class THelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit THelpWindow(QWidget* parent = nullptr);
};

}  // namespace murolux::app
