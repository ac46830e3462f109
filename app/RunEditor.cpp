/*
 * Decides whether a window can be shown, and runs the editor's event loop with its main window,
 * which gets the settings file's path.
 */
#include "app/RunEditor.h"

#include <QApplication>
#include <QTimer>

#include "app/DarkStyle.h"
#include "app/TMainWindow.h"
#include "app/SettingsFile.h"

namespace murolux::app {

bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // An offscreen or minimal platform rules out a window, whatever display is named. Otherwise a
  // display variable or an explicitly chosen platform is enough.
  if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !platform.isEmpty();
}

int RunEditor(int argc, char** argv, const std::string& fileToOpen) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Murolux"));
  QApplication::setOrganizationName(QStringLiteral("Velqor"));
  ApplyDarkStyle(application);
  TMainWindow form(SettingsFilePath());
  form.show();
  if (!fileToOpen.empty()) {
    // Once the window has its size, so the zoom rule sees the real view.
    const QString name = QString::fromLocal8Bit(fileToOpen.c_str());
    // The zero-delay timer fires only after the event loop starts. form stays alive because this
    // scope is left only when exec returns.
    QTimer::singleShot(0, &form, [&form, name] { form.OpenFile(name); });
  }
  return QApplication::exec();
}

}  // namespace murolux::app
