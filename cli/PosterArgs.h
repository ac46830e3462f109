#pragma once
// The conversion options every poster-making subcommand takes (--colours,
// --smoothing, --contrast, --auto-enhance, --randomize) and the conversion
// they ask for, with the progress bar on the terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proc/PosterConversion.h"

namespace murolux {
class TDocument;
}

namespace murolux::cli {

class TProgressBar;

struct TPosterArgs {
  TPosterOptions Options;
  std::optional<uint32_t> Seed;  // --randomize: recolour with this seed after converting
};

enum class TOptionParse { NotOurs, Taken, Bad };

// Reads the conversion option at args[i], moving i past its value. Bad
// prints "murolux: COMMAND: OPTION needs ..." first.
TOptionParse ParsePosterOption(const char* command, const std::vector<std::string>& args, size_t& i,
                               TPosterArgs& poster);

// The conversion (and Randomize when a seed was given) on the view's loaded
// picture, without undo snapshots, reporting each step on the bar.
void MakePoster(TDocument& view, const TPosterArgs& poster, TProgressBar& bar);

}  // namespace murolux::cli
