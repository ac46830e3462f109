#pragma once
// A one-line progress bar on stderr, drawn only when stderr is a terminal.

#include <string>

namespace murolux::cli {

class TProgressBar {
 public:
  explicit TProgressBar(std::string Command);
  ~TProgressBar();  // ends the line when anything was drawn

  // Names the step that the next percentages belong to.
  void SetStep(std::string Step);
  void Show(int Percent);

 private:
  bool fEnabled;
  bool fDrawn = false;
  int fLastPercent = -1;
  std::string fCommand, fStep;
};

}  // namespace murolux::cli
