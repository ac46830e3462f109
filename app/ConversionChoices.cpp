/*
 * Stores the four conversion choices under keys in the settings file's Main group. The two flags
 * are written as 0 or 1 and read back as true for any non-zero number.
 */
#include "app/ConversionChoices.h"

#include "app/SettingsFile.h"

namespace murolux::app {

namespace {
const QString kColours = QStringLiteral("Main/Colours"), kSmoothing = QStringLiteral("Main/Smoothing"),
              kAutoEnhance = QStringLiteral("Main/AutoEnhance"), kPreview = QStringLiteral("Main/Preview");
}  // namespace

TConversionChoices ReadConversionChoices(const QString& iniPath) {
  // A default-built struct supplies the fallback for each missing key (Colours 3, Smoothing 0,
  // both flags off), so the defaults are defined only in the header.
  const TConversionChoices defaults;
  return {ReadSettingNumber(iniPath, kColours, defaults.Colours),
          ReadSettingNumber(iniPath, kSmoothing, defaults.Smoothing),
          ReadSettingNumber(iniPath, kAutoEnhance, defaults.AutoEnhance) != 0,
          ReadSettingNumber(iniPath, kPreview, defaults.Preview) != 0};
}

void WriteConversionChoices(const QString& iniPath, const TConversionChoices& choices) {
  WriteSettings(iniPath, {{kColours, choices.Colours},
                          {kSmoothing, choices.Smoothing},
                          {kAutoEnhance, choices.AutoEnhance ? 1 : 0},
                          {kPreview, choices.Preview ? 1 : 0}});
}

}  // namespace murolux::app
