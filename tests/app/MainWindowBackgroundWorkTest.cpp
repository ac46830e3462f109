// Long commands work off the window's thread: the window keeps serving events,
// every other command waits, and Escape or Cancel puts everything back.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>
#include <functional>
#include <future>

#include "MainWindowFixture.h"
#include "app/BackgroundWork.h"
#include "app/LayerPanel.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

// Adds to the window fixture three things: a way to hold a command's worker, a digest of all the
// state a cancel must restore, and a converted document with one undo and one redo step.
class BackgroundWorkTest : public MainWindowTest {
 protected:
  // Runs command with its worker held at the start until during() has looked
  // at the window, from a timer that only a running event loop can fire.
  void WhileWorking(const std::function<void()>& command, const std::function<void()>& during) {
    // The promise is the worker's gate: OnWorkerStart blocks on the future until the timer
    // callback sets it, so the worker cannot finish before during() has looked. The future is
    // shared because the lambda stored in a std::function must be copyable, and a plain
    // std::future is not.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Window->Work().OnWorkerStart = [released] { released.wait(); };
    bool looked = false;
    // A zero-delay single shot fires on the first event-loop pass that command() runs while it
    // waits for its worker. If command() never runs a loop, looked stays false and the expectation
    // below fails.
    QTimer::singleShot(0, Window.get(), [&] {
      looked = true;
      during();
      release.set_value();
    });
    command();
    // Cleared so that later commands in the same test start their worker without waiting.
    Window->Work().OnWorkerStart = {};
    EXPECT_TRUE(looked);
  }

  // The window is activated both on itself and on the application before the key click, so Escape
  // reaches it as the active window.
  void PressEscape() {
    Window->activateWindow();
    QApplication::setActiveWindow(Window.get());
    QTest::keyClick(Window.get(), Qt::Key_Escape);
  }

  // The document with its history, the changed mark and the controls; the
  // layers' bytes as a digest, so that a failure stays readable.
  std::string EverythingOf() {
    // The layers' bytes are hashed so a mismatch prints a number instead of whole images.
    // Everything else stays as text, so a failed comparison shows which part changed, for example
    // the undo count or the blend mode index.
    TImageProc& proc = Document().Proc();
    return std::to_string(std::hash<std::string>{}(DocumentOf(*Window))) + " " + StateOf(*Window) + " undo " +
           std::to_string(proc.UndoCount()) + " " + proc.UndoCaptions(0) + " redo " +
           std::to_string(proc.RedoCount()) + " " + proc.RedoCaptions(0) + " history " +
           std::to_string(proc.HistoryState()) + (Window->Modified() ? " modified " : " saved ") +
           Window->windowTitle().toStdString() + " random " +
           std::to_string(Window->State().LastRandomShifts.Hue) + "," +
           std::to_string(Window->State().LastRandomShifts.Saturation) + " mode " +
           std::to_string(Control<QComboBox>("Blend Mode").currentIndex()) + " " +
           Window->StatusLine().text().toStdString();
  }

  // A converted photo with a step to undo and one to redo.
  void MakeConvertedWithHistory() {
    // Auto Enhance and Smoothing differ from their defaults before Start. Then Contrast is set and
    // a flip is undone, which leaves both an undo step and a redo step.
    ASSERT_TRUE(Window->OpenFile(MakePicture("photo.ppm", 60, 40)));
    Control<QCheckBox>("Auto Enhance").setChecked(true);
    Control<QSlider>("Smoothing").setValue(2);
    Window->StartButtonClick();
    Control<QSlider>("Contrast").setValue(90);
    Window->FlipHorizontalClick();
    Window->UndoBtnClick();
    // Three layers mark a converted document, and CanRedo shows the undone flip is still there to
    // redo.
    ASSERT_EQ(Document().LayersCount(), 3);
    ASSERT_TRUE(Document().Proc().CanRedo());
  }
};

// One long command for the cancel test, with the kind of document it needs.
struct TLongCommand {
  const char* Caption;
  bool Converted;  // run on a converted document, else on the opened photo
  std::function<void(TMainWindow&)> Run;
};

// Start Conversion runs on the freshly opened photo; the other three run on a converted document
// with history.
const TLongCommand kLongCommands[] = {
    {"Start Conversion", false, [](TMainWindow& f) { f.StartButtonClick(); }},
    {"Randomize", true, [](TMainWindow& f) { f.RandomButtonClick(); }},
    {"Rotate 90 CW", true, [](TMainWindow& f) { f.Rotate90cwClick(); }},
    {"Flip Vertical", true, [](TMainWindow& f) { f.FlipVerticalClick(); }},
};

// While each command's worker is held, the window must be busy, the progress panel and Cancel must
// show, the listed controls and actions must be disabled, and a file drag must be refused. Once
// the command ends, the controls must match the expected state and no error may have been logged.
TEST_F(BackgroundWorkTest, WhileWorkRunsTheWindowServesEventsAndEveryOtherCommandWaits) {
  const QString photo = MakePicture("photo.ppm", 60, 40);
  struct Case {
    const char* Caption;
    std::function<void()> Run;
    std::string After;  // the controls once it ended
  } cases[] = {
      {"Open", [&] { EXPECT_TRUE(Window->OpenFile(photo)); }, kLoaded},
      {"Start Conversion", [&] { Window->StartButtonClick(); }, kConverted},
      {"Randomize", [&] { Window->RandomButtonClick(); }, kConverted},
      {"Rotate 90 CW", [&] { Window->Rotate90cwClick(); }, kConverted},
      {"Save", [&] { EXPECT_TRUE(Window->SaveToFile(Dir.filePath("out.png"))); }, kConverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    WhileWorking(c.Run, [&] {
      EXPECT_TRUE(Window->BusyWithWork());
      EXPECT_TRUE(Control<QWidget>("Progress Panel").isVisible());
      const QPushButton& cancel = Control<QPushButton>("Cancel");  // found by its accessible name
      EXPECT_TRUE(cancel.isVisible() && cancel.isEnabled());
      for (QWidget* w : std::initializer_list<QWidget*>{
               &Control<QToolButton>("Open Image"), &Control<QToolButton>("Start Conversion"),
               &Control<QToolButton>("Save Image"), &Control<QSlider>("Colours"), &Control<QSlider>("Contrast"),
               &Control<QToolButton>("Randomize"), &Canvas(), &Control<TLayerPanel>("Layer Panel"),
               Window->menuBar()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className() << " " << w->objectName().toStdString();
      // Every action in the window except a QWidgetAction must be disabled while the worker runs.
      for (QAction* a : Window->findChildren<QAction*>()) {
        if (!qobject_cast<QWidgetAction*>(a)) {
          EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
      }
      // A drag of a file onto the busy window must not be accepted, so no drop can start a second
      // command.
      QMimeData drop;
      drop.setUrls({QUrl::fromLocalFile(photo)});
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &drop, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Window.get(), &enter);
      EXPECT_FALSE(enter.isAccepted());
    });
    EXPECT_FALSE(Window->BusyWithWork());
    EXPECT_FALSE(Control<QWidget>("Progress Panel").isVisible());
    EXPECT_EQ(StateOf(*Window), c.After);
    EXPECT_TRUE(Window->menuBar()->isEnabled());
    // Paste being enabled again shows that the actions were restored after the work, not just the
    // menu bar.
    EXPECT_TRUE(MenuItem("Edit", "Paste").isEnabled());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
  }
  // The Save case ran to its end, so its file must exist.
  EXPECT_TRUE(QFile::exists(Dir.filePath("out.png")));
}

// Cancelled at once by Escape, or part way by the Cancel button once the bar
// has moved: either way the document, its history and the controls are as before.
TEST_F(BackgroundWorkTest, ACancelledCommandLeavesEverythingAsBefore) {
  // Each command is cancelled in two ways. SetUp runs again before every case, so no document or
  // history carries over from one case to the next.
  for (const TLongCommand& command : kLongCommands) {
    for (bool byEscape : {true, false}) {
      SCOPED_TRACE(std::string(command.Caption) + (byEscape ? " by Escape" : " by Cancel"));
      SetUp();
      if (command.Converted) {
        MakeConvertedWithHistory();
      } else {
        ASSERT_TRUE(Window->OpenFile(MakePicture("photo.ppm", 60, 40)));
        Control<QCheckBox>("Auto Enhance").setChecked(true);
        Control<QSlider>("Smoothing").setValue(2);
      }
      const std::string before = EverythingOf();
      // Escape is pressed while the worker is still held at its start, so nothing has been
      // computed yet.
      if (byEscape) {
        WhileWorking([&] { command.Run(*Window); }, [&] { PressEscape(); });
      } else {
        // Cancel is clicked from the progress bar's handler once it reports 50 or more, stopping
        // the worker part way. The connection is removed afterwards so it cannot click during
        // later cases.
        QPushButton& cancel = Control<QPushButton>("Cancel");
        const QMetaObject::Connection halfway = QObject::connect(
            &Control<QProgressBar>("Progress"), &QProgressBar::valueChanged, Window.get(), [&cancel](int percent) {
              if (percent >= 50) cancel.click();
            });
        command.Run(*Window);
        QObject::disconnect(halfway);
      }
      EXPECT_FALSE(Window->BusyWithWork());
      // Layers, history, changed mark, title, last random shifts, blend mode and status text must
      // all match the earlier digest exactly.
      EXPECT_EQ(EverythingOf(), before);
      EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
      if (command.Converted) {
        // Redoing must change the digest, which shows the redo step taken before the command is
        // still there.
        Window->RedoBtnClick();  // the redo step survived the cancel
        EXPECT_NE(EverythingOf(), before);
      }
    }
  }
}

TEST_F(BackgroundWorkTest, ACancelledOpenKeepsThePreviousDocument) {
  const QString first = MakePicture("first.ppm", 30, 20);
  ASSERT_TRUE(Window->OpenFile(first));
  Window->StartButtonClick();
  const std::string before = EverythingOf();
  // A cancelled open returns false and keeps the previous document with its file name.
  WhileWorking([&] { EXPECT_FALSE(Window->OpenFile(MakePicture("second.ppm", 50, 70))); }, [&] { PressEscape(); });
  EXPECT_EQ(EverythingOf(), before);
  EXPECT_EQ(Window->CurrentFileName(), first);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(BackgroundWorkTest, ACancelledSaveWritesNoFileAndKeepsTheOldOne) {
  ASSERT_TRUE(Window->OpenFile(MakePicture("photo.ppm", 60, 40)));
  Window->StartButtonClick();
  // kept exists before the cancel and fresh does not, so one case cancels over an existing file
  // and the other cancels a save to a new name.
  const QString kept = Dir.filePath("kept.png"), fresh = Dir.filePath("fresh.png");
  ASSERT_TRUE(Window->SaveToFile(kept));
  QFile file(kept);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray old = file.readAll();
  file.close();
  // Randomize changes the document after the save, so Modified must still be true after a
  // cancelled save.
  Window->RandomButtonClick();
  const QStringList filesBefore = QDir(Dir.path()).entryList(QDir::Files);
  for (const QString& target : {kept, fresh}) {
    SCOPED_TRACE(target.toStdString());
    WhileWorking([&] { EXPECT_FALSE(Window->SaveToFile(target)); },
                 [&] { Control<QPushButton>("Cancel").click(); });
    EXPECT_TRUE(Window->Modified());
    // The listing is compared with the one taken before the loop, so each cancelled save must
    // leave the folder exactly as it was.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), filesBefore);  // no partial or temporary file
  }
  // The bytes of the earlier save must survive both cancels.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), old);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// The close arrives while the conversion is held, and AskCancelWorkOnClose must be asked exactly
// once. Answering true cancels the work and closes the window, with everything as before.
// Answering false keeps the window open and lets the conversion finish with three layers.
TEST_F(BackgroundWorkTest, ClosingDuringWorkAsksThenCancelsAndClosesOrWaits) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel and close" : "wait");
    SetUp();
    ASSERT_TRUE(Window->OpenFile(MakePicture("photo.ppm", 60, 40)));
    const std::string before = EverythingOf();
    int asked = 0;
    Window->AskCancelWorkOnClose = [&] {
      ++asked;
      return cancel;
    };
    WhileWorking([&] { Window->StartButtonClick(); }, [&] { Window->close(); });
    // With cancel chosen the window closes only after the work stops, so events are processed once
    // more before checking.
    QApplication::processEvents();  // the close that follows a cancel
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Window->isVisible(), !cancel);
    if (cancel) EXPECT_EQ(EverythingOf(), before);
    else EXPECT_EQ(Document().LayersCount(), 3);
  }
}

}  // namespace
}  // namespace murolux::app
