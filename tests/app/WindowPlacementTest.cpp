/*
 * Tests of window placement. SettingsFilePath finds an INI file under XDG_CONFIG_HOME;
 * ReadPlacement applies the Main section's Left, Top, Width, Height and Maximized to a widget;
 * WritePlacement stores them; and FirstPlacement sizes a window that has no stored placement. The
 * fixture points XDG_CONFIG_HOME at a temporary folder for each test and sets it back in TearDown.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "QtTestApp.h"
#include "app/SettingsFile.h"
#include "app/TMainWindow.h"

namespace murolux::app {
namespace {

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    fOldConfig = qgetenv("XDG_CONFIG_HOME");
    // Folders below the configuration folder are missing on purpose.
    qputenv("XDG_CONFIG_HOME", (fDir.path() + "/a/b").toUtf8());
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", fOldConfig); }

  QString Ini() const { return SettingsFilePath(); }
  void WriteIni(const QString& text) {
    // The fixture's a/b folders do not exist yet, so they are created before the file is written.
    QDir().mkpath(QFileInfo(Ini()).absolutePath());
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }

  QTemporaryDir fDir;
  QByteArray fOldConfig;
};

TEST_F(WindowPlacementTest, FileLivesUnderXdgConfigHome) {
  EXPECT_EQ(Ini(), fDir.path() + "/a/b/Velqor/Murolux.ini");
  // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config in the home folder.
  qputenv("XDG_CONFIG_HOME", "relative/path");  // not absolute: ignored
  EXPECT_EQ(SettingsFilePath(), QDir::homePath() + "/.config/Velqor/Murolux.ini");
}

TEST_F(WindowPlacementTest, FirstRunKeepsTheSizeThenCloseWritesAllKeysAndFolders) {
  QWidget window;
  window.resize(642, 462);
  // With no INI file, ReadPlacement leaves the size and the state as they were.
  ReadPlacement(window, Ini());
  EXPECT_EQ(window.size(), QSize(642, 462));
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);

  window.setGeometry(40, 50, 700, 500);
  WritePlacement(window, Ini());
  const QSettings ini(Ini(), QSettings::IniFormat);
  EXPECT_EQ(ini.value("Main/Left").toInt(), 40);
  EXPECT_EQ(ini.value("Main/Top").toInt(), 50);
  EXPECT_EQ(ini.value("Main/Width").toInt(), 700);
  EXPECT_EQ(ini.value("Main/Height").toInt(), 500);
  EXPECT_EQ(ini.value("Main/Maximized").toString(), "0");
}

TEST_F(WindowPlacementTest, StoredBoundsAndMaximizedAreApplied) {
  // Maximized=7 counts as maximized, and the stored bounds become the normal geometry.
  WriteIni("[Main]\nLeft=30\nTop=20\nWidth=800\nHeight=600\nMaximized=7\n");
  QWidget window;
  ReadPlacement(window, Ini());
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(window.normalGeometry(), QRect(30, 20, 800, 600));
}

TEST_F(WindowPlacementTest, ZeroOrBadWidthKeepsTheDesignSize) {
  // A width of 0 and a width that is not a number both leave the whole geometry as it was; "no"
  // for Maximized does not maximize.
  for (const char* text : {"[Main]\nLeft=30\nTop=20\nWidth=0\nHeight=600\n",
                           "[Main]\nLeft=30\nTop=20\nWidth=wide\nHeight=600\nMaximized=no\n"}) {
    WriteIni(text);
    QWidget window;
    window.setGeometry(5, 6, 642, 462);
    ReadPlacement(window, Ini());
    EXPECT_EQ(window.geometry(), QRect(5, 6, 642, 462)) << text;
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized) << text;
  }
}

TEST_F(WindowPlacementTest, MaximizedWindowWritesItsRestoredRectangle) {
  QWidget window;
  window.setGeometry(10, 20, 500, 400);
  window.show();
  // While maximized, the rectangle written is the restored 500 x 400 one, with Maximized=1.
  window.showMaximized();
  WritePlacement(window, Ini());
  const QSettings ini(Ini(), QSettings::IniFormat);
  EXPECT_EQ(ini.value("Main/Maximized").toInt(), 1);
  EXPECT_EQ(ini.value("Main/Width").toInt(), 500);
  EXPECT_EQ(ini.value("Main/Height").toInt(), 400);
}

// Each case is 70% of the available area, centred. For 1920 x 1080: 1344 = 0.7 * 1920 and 288 =
// (1920 - 1344) / 2. Under the panel: 956 x 519, top 27 + (741 - 519) / 2 = 138. On an 800 x 600
// screen, 70% gives 560 x 420, which is below the 642 x 462 minimum, so the minimum is used at
// (79, 69).
TEST(FirstPlacement, SeventyPercentCentredAndNeverBelowTheMinimum) {
  struct Case {
    QRect available;
    QRect expected;
  } cases[] = {
      {QRect(0, 0, 1920, 1080), QRect(288, 162, 1344, 756)},
      {QRect(0, 27, 1366, 741), QRect(205, 138, 956, 519)},        // under a top panel
      {QRect(1920, 0, 2560, 1440), QRect(2304, 216, 1792, 1008)},  // the second screen
      {QRect(0, 0, 800, 600), QRect(79, 69, 642, 462)},            // a small screen: the minimum
  };
  for (const Case& c : cases)
    EXPECT_EQ(FirstPlacement(c.available, QSize(642, 462)), c.expected) << c.available.width();
}

TEST_F(WindowPlacementTest, TheMainWindowReadsAtStartAndWritesAtClose) {
  {
    TMainWindow first(Ini());
    first.show();
    // No file yet: a good part of the screen, centred.
    const QRect screen = first.screen()->availableGeometry();
    EXPECT_GE(first.width(), screen.width() * 7 / 10);
    EXPECT_GE(first.height(), screen.height() * 7 / 10);
    // Centred to within 2 pixels, to allow for rounding.
    EXPECT_LE((first.geometry().center() - screen.center()).manhattanLength(), 2);
    first.setGeometry(60, 70, 800, 560);
    first.close();
  }
  ASSERT_TRUE(QFileInfo::exists(Ini()));
  TMainWindow second(Ini());
  EXPECT_EQ(second.geometry(), QRect(60, 70, 800, 560));
}

}  // namespace
}  // namespace murolux::app
