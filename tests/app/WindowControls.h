#pragma once
// Reaching a window's controls as a user does: by their accessible names, and
// menu items by their menu and text. For the tests and the guide's screenshots.

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace murolux::app {

// The one control of type W inside window with this accessible name.
template <class W>
W& Control(QWidget& window, const QString& accessibleName) {
  W* found = nullptr;
  for (W* w : window.findChildren<W*>()) {
    if (w->accessibleName() != accessibleName) continue;
    if (found) throw std::logic_error("two controls are named " + accessibleName.toStdString());
    found = w;
  }
  if (!found) throw std::logic_error("no control is named " + accessibleName.toStdString());
  return *found;
}

// A menu bar item by its menu's title (without the & mark) and its text, in
// that menu or its submenus; an item whose text changes (Undo, Redo) by its object name.
inline QAction* FindMenuItem(const QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions()) {
    if (a->menu()) {
      if (QAction* inner = FindMenuItem(*a->menu(), text)) return inner;
    } else if (a->text() == text || a->objectName() == text) {
      return a;
    }
  }
  return nullptr;
}

inline QAction& MenuItem(QMainWindow& window, const QString& menuTitle, const QString& text) {
  for (QAction* top : window.menuBar()->actions())
    if (top->menu() && top->text().remove('&') == menuTitle)
      if (QAction* item = FindMenuItem(*top->menu(), text)) return *item;
  throw std::logic_error("no menu item " + menuTitle.toStdString() + " > " + text.toStdString());
}

}  // namespace murolux::app
