#pragma once
// The hourglass for the length of a scope; an error leaving the scope still
// restores the normal cursor.

#include <QApplication>

namespace murolux::app {

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace murolux::app
