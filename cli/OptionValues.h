#pragma once
// Reading numbers from command-line arguments: the whole text must be the
// number, and it must lie in the range the option allows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace murolux::cli {

std::optional<int64_t> ParseInteger(const std::string& text, int64_t lo, int64_t hi);
// A finite decimal number within lo..hi.
std::optional<double> ParseNumber(const std::string& text, double lo, double hi);
// A length with its unit, "120cm", "900mm" or "40in", in millimetres within lo..hi.
std::optional<double> ParseLength(const std::string& text, double lo, double hi);

}  // namespace murolux::cli

namespace murolux::cli {

// An option that takes an integer within a range.
struct TIntegerOption {
  const char* Name;
  int64_t Lo, Hi;
};
// An option that takes a decimal number within a range.
struct TNumberOption {
  const char* Name;
  double Lo, Hi;
};

// The value after the option at args[i], which i then points at. On a missing
// or bad value prints "murolux: COMMAND: NAME needs ..." and returns nothing.
std::optional<int64_t> TakeInteger(const char* command, const TIntegerOption& option,
                                   const std::vector<std::string>& args, size_t& i);
std::optional<double> TakeNumber(const char* command, const TNumberOption& option,
                                 const std::vector<std::string>& args, size_t& i);

}  // namespace murolux::cli
