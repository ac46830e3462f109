// Every save, export and print says in the status line what it did, with a
// button to open its folder; the dialogs start where that kind of output went
// last, with a name made from the document's.

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "app/LayerPanel.h"
#include "app/OutputFolders.h"
#include "app/TPrintPosterDialog.h"
#include "app/TStencilDialog.h"

namespace murolux::app {
namespace {

// Starts every test with a converted 60 x 40 picture at five colours, and replaces OpenFolder so
// folders are recorded instead of opened.
class FeedbackTest : public MainWindowTest {
 protected:
  // Settings sit in a subfolder of the test's temporary folder.
  QString SettingsFile() override { return Dir.filePath("config/Murolux.ini"); }

  void SetUp() override {
    MainWindowTest::SetUp();
    Window->OpenFolder = [this](const QString& folder) { Opened << folder; };
    ASSERT_TRUE(Window->OpenFile(MakePicture("pic.ppm", 60, 40)));
    Control<QSlider>("Colours").setValue(5);
    Window->StartButtonClick();
  }

  QString Said() { return Control<QLabel>("Last Output").text(); }
  QToolButton& OpenFolderButton() { return Control<QToolButton>("Open Folder"); }
  // Runs show, answering the dialog of type D it opens with answer.
  template <class D>
  void Answer(const std::function<void()>& show, const std::function<void(D&)>& answer) {
    bool seen = false;
    // singleShot(0) runs once show() enters the modal dialog's event loop, so answer sees the
    // dialog open. seen fails the test if no modal dialog appeared; ASSERT_NE here leaves only the
    // lambda.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = true;
      answer(*dialog);
    });
    show();
    EXPECT_TRUE(seen);
  }
  // Where a file dialog starts: its folder and the name it offers.
  static QString StartOf(QFileDialog& dialog) {
    // The offered name is read from the dialog's line edit.
    return QDir(dialog.directory()).filePath(dialog.findChild<QLineEdit*>()->text());
  }

  QStringList Opened;
};

TEST_F(FeedbackTest, SaveSaysWhatItWroteAndTheNextSaveStartsThere) {
  // Nothing has been output yet, so the button is hidden.
  EXPECT_FALSE(OpenFolderButton().isVisible());
  QString offered;
  Answer<QFileDialog>([&] { Window->SaveAsBtnClick(); },
                      [&](QFileDialog& d) {
                        offered = StartOf(d);
                        d.reject();
                      });
  // With nothing saved yet, the offer is the default picture folder and the document's name plus
  // "-poster.jpg".
  EXPECT_EQ(offered, QDir(OutputFolder(QString(), TOutputKind::Picture)).filePath("pic-poster.jpg"));

  QDir(Dir.path()).mkpath("out");
  Answer<QFileDialog>([&] { Window->SaveAsBtnClick(); },
                      [&](QFileDialog& d) {
                        d.selectFile(Dir.filePath("out/pic-poster.png"));
                        static_cast<QDialog&>(d).accept();  // as its Save button does
                      });
  EXPECT_EQ(Said(), "Saved pic-poster.png: 60 x 40 pixels");
  EXPECT_TRUE(OpenFolderButton().isVisible());
  OpenFolderButton().click();
  // The button opens the folder of the last output.
  EXPECT_EQ(Opened, QStringList{Dir.filePath("out")});

  // The saved poster is now the document: its name gets no second "-poster".
  Answer<QFileDialog>([&] { Window->SaveAsBtnClick(); },
                      [&](QFileDialog& d) {
                        offered = StartOf(d);
                        d.reject();
                      });
  // The next save starts in the folder that was just used.
  EXPECT_EQ(offered, Dir.filePath("out/pic-poster.jpg"));
}

TEST_F(FeedbackTest, ExportStencilsCountsTheSheets) {
  const QString sets = Dir.filePath("sets");
  QString offered;
  Answer<TStencilDialog>([&] { MenuItem("File", "Export Stencils...").trigger(); },
                         [&](TStencilDialog& d) {
                           offered = d.Folder();
                           d.FolderEdit->setText(sets + "/pic-stencils");
                           d.ExportButton->click();
                         });
  // The first export offers the default stencils folder and the document's name plus "-stencils";
  // five colours give five sheets.
  EXPECT_EQ(offered, QDir(OutputFolder(QString(), TOutputKind::Stencils)).filePath("pic-stencils"));
  EXPECT_EQ(Said(), "Exported 5 stencil sheets to " + sets + "/pic-stencils");
  OpenFolderButton().click();
  EXPECT_EQ(Opened, QStringList{sets + "/pic-stencils"});
  // The next set goes beside it.
  Answer<TStencilDialog>([&] { MenuItem("File", "Export Stencils...").trigger(); },
                         [&](TStencilDialog& d) {
                           offered = d.Folder();
                           d.reject();
                         });
  EXPECT_EQ(offered, sets + "/pic-stencils");
}

TEST_F(FeedbackTest, APosterPdfCountsItsPages) {
  QString offered;
  Answer<TPrintPosterDialog>([&] { MenuItem("File", "Print Poster...").trigger(); },
                             [&](TPrintPosterDialog& d) {
                               offered = d.PdfStartPath;
                               d.Overview->setChecked(true);
                               // Saves the PDF directly, without going through the dialog's own
                               // file chooser.
                               EXPECT_TRUE(d.SavePdfTo(Dir.filePath("wall.pdf")));
                               d.reject();
                             });
  EXPECT_EQ(offered, QDir(OutputFolder(QString(), TOutputKind::PosterPdf)).filePath("pic-poster.pdf"));
  EXPECT_EQ(Said(), "Saved wall.pdf: 5 pages");  // 2 x 2 sheets and the overview
  Answer<TPrintPosterDialog>([&] { MenuItem("File", "Print Poster...").trigger(); },
                             [&](TPrintPosterDialog& d) {
                               offered = d.PdfStartPath;
                               d.reject();
                             });
  // The next PDF starts in the folder of wall.pdf.
  EXPECT_EQ(offered, Dir.filePath("pic-poster.pdf"));
}

TEST_F(FeedbackTest, PrinterSetupKeepsChoicesAndAPrintSaysWhereItWent) {
  const QString file = Dir.filePath("printed.pdf");
  // Setup has no button that prints: OK keeps the choices for later prints.
  Answer<QPrintDialog>([&] { MenuItem("File", "Printer Setup...").trigger(); },
                       [&](QPrintDialog& d) {
                         // No button's text may start with "Print" once mnemonic ampersands are
                         // removed.
                         for (const QPushButton* b : d.findChildren<QPushButton*>())
                           EXPECT_FALSE(b->text().remove('&').startsWith("Print")) << b->text().toStdString();
                         d.printer()->setOutputFileName(file);
                         d.reject();
                       });
  // A rejected setup outputs nothing, yet the output file set in it is used by the next print.
  EXPECT_EQ(Said(), "");
  Answer<QPrintDialog>([&] { MenuItem("File", "Print...").trigger(); }, [](QPrintDialog& d) { d.accept(); });
  EXPECT_TRUE(QFileInfo(file).size() > 0);
  EXPECT_EQ(Said(), "Saved printed.pdf: 1 page");
}

TEST_F(FeedbackTest, ExportLayerNamesTheLayer) {
  QString asked;
  // ChooseExportFile replaces the file dialog; it receives the layer's name and returns the
  // target.
  Control<TLayerPanel>("Layer Panel").ChooseExportFile = [&](const QString& layer) {
    asked = layer;
    return Dir.filePath("stamp.png");
  };
  MenuItem("Layer", "Export Layer...").trigger();
  EXPECT_EQ(asked, "Layer 2");
  EXPECT_EQ(Said(), "Exported Layer 2 to stamp.png");
  OpenFolderButton().click();
  // The folder opened is the absolute form of the folder holding stamp.png.
  EXPECT_EQ(Opened, QStringList{QFileInfo(Dir.path()).absoluteFilePath()});
}

TEST(OutputFolders, TheLastFolderOfEachKindWhileItExists) {
  TestApp();
  QTemporaryDir dir;
  const QString ini = dir.filePath("Murolux.ini");
  const QString first = OutputFolder(ini, TOutputKind::PosterPdf);
  // The default folder for a kind exists even before anything was remembered.
  EXPECT_TRUE(QFileInfo(first).isDir());
  ASSERT_TRUE(QDir(dir.path()).mkpath("posters"));
  RememberOutputFolder(ini, TOutputKind::PosterPdf, dir.filePath("posters"));
  EXPECT_EQ(OutputFolder(ini, TOutputKind::PosterPdf), dir.filePath("posters"));
  EXPECT_EQ(OutputFolder(ini, TOutputKind::Stencils), first);  // each kind its own
  ASSERT_TRUE(QDir(dir.filePath("posters")).removeRecursively());
  // Once the remembered folder is removed, the default comes back.
  EXPECT_EQ(OutputFolder(ini, TOutputKind::PosterPdf), first);
}

TEST(OutputFolders, NamesFromTheDocument) {
  // Only the last extension is dropped, and an empty document name becomes "Untitled".
  EXPECT_EQ(OutputName("/home/u/coffee.beans.jpg", "-poster.pdf"), "coffee.beans-poster.pdf");
  EXPECT_EQ(OutputName("", "-stencils"), "Untitled-stencils");
}

}  // namespace
}  // namespace murolux::app
