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

#include "FormFixture.h"
#include "app/BackgroundWork.h"
#include "app/LayerPanel.h"
#include "proc/TImageProc.h"

namespace murolux::app {
namespace {

// Adds to FormTest three helpers: one holds a long command's worker at its start, one presses
// Escape on the window, and one snapshots everything a cancel must give back.
class BackgroundWorkTest : public FormTest {
 protected:
  // Runs command with its worker held at the start until during() has looked
  // at the window, from a timer that only a running event loop can fire.
  void WhileWorking(const std::function<void()>& command, const std::function<void()>& during) {
    // The worker blocks in OnWorkerStart until release is set; the hook holds its own copy of the
    // shared future, so the wait does not depend on this stack frame.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Form->Work().OnWorkerStart = [released] { released.wait(); };
    bool looked = false;
    // A zero-delay single shot can fire only while command() runs the event loop, so during() sees
    // the window in mid-work. It must release the worker last, or the held worker never gets past
    // its start.
    QTimer::singleShot(0, Form.get(), [&] {
      looked = true;
      during();
      release.set_value();
    });
    command();
    // Clears the hook so later commands in the same test run without being held.
    Form->Work().OnWorkerStart = {};
    // Stays false when command() returned without ever running the event loop that fires the
    // timer.
    EXPECT_TRUE(looked);
  }

  void PressEscape() {
    // Activates the form before the key click, so Escape is handled as it would be by the window
    // with focus.
    Form->activateWindow();
    QApplication::setActiveWindow(Form.get());
    QTest::keyClick(Form.get(), Qt::Key_Escape);
  }

  // The document with its history, the changed mark and the controls; the
  // layers' bytes as a digest, so that a failure stays readable.
  std::string EverythingOf() {
    TImageProc& proc = View().Proc();
    // The hash keeps a failure message short, while any change in the document string still
    // changes the text. Undo and redo counts, their first captions and HistoryState catch a cancel
    // that moved the history.
    return std::to_string(std::hash<std::string>{}(DocumentOf(*Form))) + " " + StateOf(*Form) + " undo " + std::to_string(proc.UndoCount()) + " " + proc.UndoCaptions(0) + " redo " +
           std::to_string(proc.RedoCount()) + " " + proc.RedoCaptions(0) + " history " +
           std::to_string(proc.HistoryState()) + (Form->Modified() ? " modified " : " saved ") +
           Form->windowTitle().toStdString() + " random " + std::to_string(Form->RandomTrackbar->value()) + "," +
           std::to_string(Form->RandomSatTrackbar->value()) + " mode " +
           std::to_string(Form->LayersPanel->LayerModeBox->currentIndex()) + " " +
           Form->StatusBar->text().toStdString();
  }

  // A converted photo with a step to undo and one to redo.
  void MakeConvertedWithHistory() {
    ASSERT_TRUE(Form->OpenFile(MakePicture("photo.ppm", 60, 40)));
    Form->AutoEnhance->setChecked(true);
    Form->SmoothingTrackbar->setValue(2);
    Form->StartButtonClick();
    Form->OpacityTrackBar->setValue(90);
    Form->FlipHorizontalClick();
    // Undoing the flip leaves it as the redo step, which the cancel test later replays to prove
    // the redo branch survived.
    Form->UndoBtnClick();
    ASSERT_EQ(View().LayersCount(), 3);
    ASSERT_TRUE(View().Proc().CanRedo());
  }
};

// Describes one long command for the cancel test: its caption for the trace, whether it needs a
// converted document, and how to start it on a form.
struct TLongCommand {
  const char* Caption;
  bool Converted;  // run on a converted document, else on the opened photo
  std::function<void(TForm1&)> Run;
};

// Start Conversion runs on the freshly opened photo, because it is the step that converts. The
// other three act on the layers of a converted document.
const TLongCommand kLongCommands[] = {
    {"Start Conversion", false, [](TForm1& f) { f.StartButtonClick(); }},
    {"Randomize", true, [](TForm1& f) { f.RandomButtonClick(); }},
    {"Rotate 90 CW", true, [](TForm1& f) { f.Rotate90cwClick(); }},
    {"Flip Vertical", true, [](TForm1& f) { f.FlipVerticalClick(); }},
};

TEST_F(BackgroundWorkTest, WhileWorkRunsTheWindowServesEventsAndEveryOtherCommandWaits) {
  const QString photo = MakePicture("photo.ppm", 60, 40);
  // Each case names a command and the StateOf string its controls must show once it has ended. The
  // cases run in order on one form, so Open comes first and each later command works on the
  // document left before it.
  struct Case {
    const char* Caption;
    std::function<void()> Run;
    std::string After;  // the controls once it ended
  } cases[] = {
      {"Open", [&] { EXPECT_TRUE(Form->OpenFile(photo)); }, kLoaded},
      {"Start Conversion", [&] { Form->StartButtonClick(); }, kConverted},
      {"Randomize", [&] { Form->RandomButtonClick(); }, kConverted},
      {"Rotate 90 CW", [&] { Form->Rotate90cwClick(); }, kConverted},
      {"Save", [&] { EXPECT_TRUE(Form->SaveToFile(Dir.filePath("out.png"))); }, kConverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    WhileWorking(c.Run, [&] {
      EXPECT_TRUE(Form->BusyWithWork());
      EXPECT_TRUE(Form->ProgressPanel->isVisible());
      EXPECT_TRUE(Form->CancelButton->isVisible() && Form->CancelButton->isEnabled());
      EXPECT_EQ(Form->CancelButton->accessibleName(), "Cancel");
      // While work runs, every input widget and the menu bar are disabled, and the Cancel button
      // stays the one live control.
      for (QWidget* w : std::initializer_list<QWidget*>{Form->OpenButton, Form->StartButton, Form->SaveButton,
                                                        Form->ColoursTrackBar, Form->OpacityTrackBar,
                                                        Form->RandomButton, Form->ImageView1, Form->LayersPanel,
                                                        Form->menuBar()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className() << " " << w->objectName().toStdString();
      // Widget actions are skipped; every other action found on the form must be disabled.
      for (QAction* a : Form->findChildren<QAction*>()) {
        if (!qobject_cast<QWidgetAction*>(a)) {
          EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
      }
      // A file dragged onto the window mid-work must be refused at drag enter, so no drop can
      // start a second open.
      QMimeData drop;
      drop.setUrls({QUrl::fromLocalFile(photo)});
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &drop, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Form.get(), &enter);
      EXPECT_FALSE(enter.isAccepted());
    });
    // Once the command returns, the busy flag and the progress panel clear, and the menu bar and
    // Paste are usable again.
    EXPECT_FALSE(Form->BusyWithWork());
    EXPECT_FALSE(Form->ProgressPanel->isVisible());
    EXPECT_EQ(StateOf(*Form), c.After);
    EXPECT_TRUE(Form->menuBar()->isEnabled());
    EXPECT_TRUE(Form->PasteItem->isEnabled());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
  }
  // The Save case left its file, so the held save still completed once it was released.
  EXPECT_TRUE(QFile::exists(Dir.filePath("out.png")));
}

// Cancelled at once by Escape, or part way by the Cancel button once the bar
// has moved: either way the document, its history and the controls are as before.
TEST_F(BackgroundWorkTest, ACancelledCommandLeavesEverythingAsBefore) {
  for (const TLongCommand& command : kLongCommands) {
    for (bool byEscape : {true, false}) {
      SCOPED_TRACE(std::string(command.Caption) + (byEscape ? " by Escape" : " by Cancel"));
      // SetUp builds a fresh form for each command and cancel pair, so every run starts from the
      // same document.
      SetUp();
      if (command.Converted) {
        MakeConvertedWithHistory();
      } else {
        ASSERT_TRUE(Form->OpenFile(MakePicture("photo.ppm", 60, 40)));
        Form->AutoEnhance->setChecked(true);
        Form->SmoothingTrackbar->setValue(2);
      }
      // The snapshot is taken after the setup and before the command, then compared once the
      // cancel has finished.
      const std::string before = EverythingOf();
      if (byEscape) {
        // Escape is pressed while the worker is still held at its start, so the cancel lands
        // before any pixel work.
        WhileWorking([&] { command.Run(*Form); }, [&] { PressEscape(); });
      } else {
        // The Cancel button is clicked from the progress bar's own signal whenever it reports 50
        // or more, so the cancel lands part way through. The connection is dropped afterwards so
        // later runs are untouched.
        const QMetaObject::Connection halfway =
            QObject::connect(Form->sProgressBar1, &QProgressBar::valueChanged, Form.get(), [this](int percent) {
              if (percent >= 50) Form->CancelButton->click();
            });
        command.Run(*Form);
        QObject::disconnect(halfway);
      }
      EXPECT_FALSE(Form->BusyWithWork());
      EXPECT_EQ(EverythingOf(), before);
      EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
      if (command.Converted) {
        // Redo must still replay the flip undone in MakeConvertedWithHistory, so the snapshot
        // differs afterwards.
        Form->RedoBtnClick();  // the redo step survived the cancel
        EXPECT_NE(EverythingOf(), before);
      }
    }
  }
}

TEST_F(BackgroundWorkTest, ACancelledOpenKeepsThePreviousDocument) {
  const QString first = MakePicture("first.ppm", 30, 20);
  ASSERT_TRUE(Form->OpenFile(first));
  Form->StartButtonClick();
  const std::string before = EverythingOf();
  // Escape during the second open must make OpenFile return false and keep the first picture, its
  // conversion and its file name.
  WhileWorking([&] { EXPECT_FALSE(Form->OpenFile(MakePicture("second.ppm", 50, 70))); }, [&] { PressEscape(); });
  EXPECT_EQ(EverythingOf(), before);
  EXPECT_EQ(Form->CurrentFileName(), first);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(BackgroundWorkTest, ACancelledSaveWritesNoFileAndKeepsTheOldOne) {
  ASSERT_TRUE(Form->OpenFile(MakePicture("photo.ppm", 60, 40)));
  Form->StartButtonClick();
  const QString kept = Dir.filePath("kept.png"), fresh = Dir.filePath("fresh.png");
  ASSERT_TRUE(Form->SaveToFile(kept));
  QFile file(kept);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray old = file.readAll();
  file.close();
  // Randomize marks the document changed again, so each cancelled save below must leave the
  // changed mark set.
  Form->RandomButtonClick();
  const QStringList filesBefore = QDir(Dir.path()).entryList(QDir::Files);
  // Both overwriting an existing file and writing a new one are cancelled. The kept file's bytes
  // and the folder listing must not change.
  for (const QString& target : {kept, fresh}) {
    SCOPED_TRACE(target.toStdString());
    WhileWorking([&] { EXPECT_FALSE(Form->SaveToFile(target)); }, [&] { Form->CancelButton->click(); });
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), filesBefore);  // no partial or temporary file
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), old);
  EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(BackgroundWorkTest, ClosingDuringWorkAsksThenCancelsAndClosesOrWaits) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel and close" : "wait");
    SetUp();
    ASSERT_TRUE(Form->OpenFile(MakePicture("photo.ppm", 60, 40)));
    const std::string before = EverythingOf();
    int asked = 0;
    // The close question is answered with the loop variable and counted, so the test sees it asked
    // exactly once.
    Form->AskCancelWorkOnClose = [&] {
      ++asked;
      return cancel;
    };
    // close() is called mid-conversion from the timer. Answering cancel must undo the conversion
    // and close the window; waiting must let the conversion finish and keep the window open.
    WhileWorking([&] { Form->StartButtonClick(); }, [&] { Form->close(); });
    QApplication::processEvents();  // the close that follows a cancel
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Form->isVisible(), !cancel);
    if (cancel)
      EXPECT_EQ(EverythingOf(), before);
    else
      EXPECT_EQ(View().LayersCount(), 3);
  }
}

}  // namespace
}  // namespace murolux::app
