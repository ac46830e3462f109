/*
 * Draws one line on stderr that each redraw overwrites from its start. SetStep names the step and
 * redraws at 0%, and Show redraws only when the clamped percentage changes. The destructor ends
 * the line when anything was drawn. When stderr is not a terminal, nothing is printed.
 */
#include "cli/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace murolux::cli {

namespace {
constexpr int kBarWidth = 30;
}

TProgressBar::TProgressBar(std::string Command)
    : fEnabled(isatty(STDERR_FILENO) != 0), fCommand(std::move(Command)) {}

TProgressBar::~TProgressBar() {
  if (fDrawn) std::fputc('\n', stderr);
}

void TProgressBar::SetStep(std::string Step) {
  fStep = std::move(Step);
  fLastPercent = -1;
  Show(0);
}

void TProgressBar::Show(int Percent) {
  if (!fEnabled) return;
  Percent = std::clamp(Percent, 0, 100);
  if (Percent == fLastPercent) return;
  fLastPercent = Percent;
  // The filled part is rounded down. For example, 33% fills 33 * 30 / 100 = 9 of the 30 cells and
  // leaves 21 spaces.
  const int filled = Percent * kBarWidth / 100;
  std::fprintf(stderr, "\r%s: %-8s [%s%s] %3d%%", fCommand.c_str(), fStep.c_str(),
               std::string(size_t(filled), '#').c_str(), std::string(size_t(kBarWidth - filled), ' ').c_str(),
               Percent);
  std::fflush(stderr);
  fDrawn = true;
}

}  // namespace murolux::cli
