// The user guide's screenshots, taken of the real editor drawn off screen
// (scripts/guide_screenshots.sh runs it): guide_screenshots PHOTO FOLDER.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/DarkStyle.h"
#include "app/LivePreview.h"
#include "app/TMainWindow.h"
#include "tests/app/WindowControls.h"

namespace murolux::app {
namespace {

// Throws when the picture cannot be written, and prints each saved path on standard output.
void Save(const QPixmap& shot, const QDir& folder, const char* name) {
  const QString file = folder.filePath(QString::fromLatin1(name));
  if (!shot.save(file)) throw std::runtime_error("cannot write " + file.toStdString());
  std::printf("%s\n", qPrintable(file));
}

// Lets the window settle: layouts, repaints, and queued work such as the live preview.
void Settle(int milliseconds) {
  // Events are processed in slices of at most 20 ms until the time has passed, so the wait lasts
  // at least as long as asked.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Shoots the dialog that running command opens, then closes it.
void ShootDialog(const std::function<void()>& command, const QDir& folder, const char* name) {
  // The zero timer is queued before the command runs, so it fires once an event loop next runs;
  // when the command opens a modal dialog, that happens while the dialog is up. With no modal
  // widget active nothing is shot. Closing the dialog lets the command return.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    Settle(200);
    Save(dialog->grab(), folder, name);
    dialog->close();
  });
  command();
}

int Run(const QString& photo, const QDir& folder) {
  QTemporaryDir settings;  // a first run: the shots show the defaults
  TMainWindow window(settings.filePath("Murolux.ini"));
  // Any error the window would show becomes an exception, which main reports with exit code 3.
  window.ShowError = [](const QString&, const QString& text) { throw std::runtime_error(text.toStdString()); };
  window.setGeometry(0, 0, 1180, 760);
  window.show();
  MenuItem(window, "Window", "View Sidebar").trigger();
  // Exit code 2 means the photo could not be opened.
  if (!window.OpenFile(photo)) return 2;
  Control<QSlider>(window, "Colours").setValue(6);
  Control<QSlider>(window, "Smoothing").setValue(2);
  bool previewShown = false;
  QObject::connect(window.findChild<TLivePreview*>(), &TLivePreview::Shown, [&] { previewShown = true; });
  Control<QCheckBox>(window, "Preview").setChecked(true);
  // Waits up to 100 x 100 ms for the live preview to report it was shown, then shoots either way.
  for (int i = 0; i < 100 && !previewShown; ++i) Settle(100);
  Save(window.grab(), folder, "editor-photo.png");

  window.StartButtonClick();
  Control<QSlider>(window, "Contrast").setValue(140);
  Settle(300);
  Save(window.grab(), folder, "editor-poster.png");
  Save(Control<QWidget>(window, "Side Panel").grab(), folder, "layers.png");

  ShootDialog([&] { MenuItem(window, "File", "Export Stencils...").trigger(); }, folder, "export-stencils.png");
  ShootDialog([&] { MenuItem(window, "File", "Print Poster...").trigger(); }, folder, "print-poster.png");
  return 0;
}

}  // namespace
}  // namespace murolux::app

int main(int argc, char** argv) {
  // Exit codes: 1 for wrong arguments, 3 when the folder cannot be made or a shot fails, otherwise
  // whatever Run returns.
  if (argc != 3) {
    std::fprintf(stderr, "usage: guide_screenshots PHOTO FOLDER\n");
    return 1;
  }
  QApplication application(argc, argv);
  murolux::app::ApplyDarkStyle(application);
  const QDir folder(QString::fromLocal8Bit(argv[2]));
  if (!folder.exists() && !QDir().mkpath(folder.path())) return 3;
  try {
    return murolux::app::Run(QString::fromLocal8Bit(argv[1]), folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "guide_screenshots: %s\n", e.what());
    return 3;
  }
}
