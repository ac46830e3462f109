#pragma once
// The option bar's choices for the conversion, kept between runs in the
// settings file: the next start offers what the last one used.

#include <QString>

namespace murolux::app {

struct TConversionChoices {
  int Colours = 3;
  int Smoothing = 0;
  bool AutoEnhance = false;
  bool Preview = false;
  friend bool operator==(const TConversionChoices&, const TConversionChoices&) = default;
};

// What was kept; the defaults for what was not (the sliders bound the numbers).
TConversionChoices ReadConversionChoices(const QString& iniPath);
void WriteConversionChoices(const QString& iniPath, const TConversionChoices& choices);

}  // namespace murolux::app
