#pragma once
// The usage text of the murolux executable as one table: --help lays it out,
// the README's "Command line" block repeats it, and other forms of the same
// help can be made from it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace murolux::cli {

struct TUsageEntry {
  std::string_view Command;                   // the word after "murolux"; empty for none
  std::vector<std::string_view> Arguments;    // what follows the command, one item per printed line
  std::vector<std::string_view> Description;  // one item per printed line
};

// Every way to run murolux, in the order --help lists them.
std::span<const TUsageEntry> UsageEntries();

// The table as --help prints it: each synopsis, its arguments' further lines
// under the first argument, and the description in a column beside the
// synopsis when it is one short line, else under it.
std::string UsageText();

}  // namespace murolux::cli
