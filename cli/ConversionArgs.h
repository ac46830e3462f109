#pragma once
// The options that decide a conversion's pixels, shared by the subcommands
// that convert a photograph, and the conversion itself as they all run it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proc/PosterConversion.h"

namespace murolux {
class TImageView;
}

namespace murolux::cli {

class TProgressBar;

struct TConversionArgs {
  TPosterOptions Poster;
  std::optional<uint32_t> Seed;  // --randomize
};

enum class TArgMatch { Other, Taken, Bad };

// Takes args[i] (and its value, moving i on to it) when it is one of
// --colours N, --smoothing R, --auto-enhance or --randomize SEED. Bad after
// printing what the option needs.
TArgMatch TakeConversionArg(const char* command, const std::vector<std::string>& args, size_t& i,
                            TConversionArgs& into);

// Loads inFile into the view's layer 0 and runs the conversion, then
// Randomize when a seed was given, with no undo snapshots. False after
// printing why the file could not be read.
bool LoadAndConvert(const std::string& inFile, const TConversionArgs& args, TImageView& view, TProgressBar& bar);

}  // namespace murolux::cli
