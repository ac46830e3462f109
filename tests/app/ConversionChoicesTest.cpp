// The option bar's choices come back on the next start.

#include <QCheckBox>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>

#include "MainWindowFixture.h"
#include "app/SettingsFile.h"

namespace murolux::app {
namespace {

// The four choices as the option bar of a window shows them.
std::string ChoicesOf(TMainWindow& window) {
  // Joins both slider values and the ticked boxes into one string, so each check compares all four
  // choices at once.
  return std::to_string(Control<QSlider>(window, "Colours").value()) + " colours, smoothing " +
         std::to_string(Control<QSlider>(window, "Smoothing").value()) +
         (Control<QCheckBox>(window, "Auto Enhance").isChecked() ? ", enhance" : "") +
         (Control<QCheckBox>(window, "Preview").isChecked() ? ", preview" : "");
}

TEST(ConversionChoices, KeptFromOneRunToTheNext) {
  TestApp();
  QTemporaryDir dir;
  // The subfolder does not exist yet, so the first window must create it to save.
  const QString ini = dir.filePath("Velqor/Murolux.ini");
  {
    TMainWindow first(ini);
    EXPECT_EQ(ChoicesOf(first), "3 colours, smoothing 0");  // a first run
    Control<QSlider>(first, "Colours").setValue(7);
    Control<QSlider>(first, "Smoothing").setValue(4);
    Control<QCheckBox>(first, "Auto Enhance").setChecked(true);
    Control<QCheckBox>(first, "Preview").setChecked(true);
  }
  {
    TMainWindow second(ini);
    EXPECT_EQ(ChoicesOf(second), "7 colours, smoothing 4, enhance, preview");
    EXPECT_EQ(Control<QSlider>(second, "Colours").toolTip(), "7");
    Control<QCheckBox>(second, "Preview").setChecked(false);
    Control<QCheckBox>(second, "Auto Enhance").setChecked(false);
  }
  // The unticked boxes were saved too: only the slider values remain.
  TMainWindow third(ini);
  EXPECT_EQ(ChoicesOf(third), "7 colours, smoothing 4");
}

TEST(ConversionChoices, ValuesOutOfRangeOrUnreadableFallBack) {
  TestApp();
  QTemporaryDir dir;
  const QString ini = dir.filePath("Murolux.ini");
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Colours=99 comes back as 16 and the unreadable Smoothing as 0; the valid AutoEnhance still
  // applies, and the missing Preview stays off.
  file.write("[Main]\nColours=99\nSmoothing=many\nAutoEnhance=1\n");
  file.close();
  TMainWindow window(ini);
  EXPECT_EQ(ChoicesOf(window), "16 colours, smoothing 0, enhance");
}

}  // namespace
}  // namespace murolux::app
