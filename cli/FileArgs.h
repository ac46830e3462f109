#pragma once
// Loading and saving the files named on the command line, with the messages
// and exit codes every subcommand shares.

#include <string>

namespace murolux {
class TImageIO;
}

namespace murolux::cli {

// Loads fileName into io's bitmap. On failure prints
// "murolux: cannot read 'fileName': REASON" and returns false.
bool LoadFileArg(TImageIO& io, const std::string& fileName);

// Saves io's bitmap as fileName (the format by its extension). On failure prints
// "murolux: cannot write 'fileName': REASON" and returns false; an existing
// file of that name is then left as it was.
bool SaveFileArg(TImageIO& io, const std::string& fileName);

}  // namespace murolux::cli
