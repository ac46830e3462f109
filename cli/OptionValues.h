#pragma once
// Reading numbers from command-line arguments: the whole text must be the
// number, and it must lie in the range the option allows.

#include <cstdint>
#include <optional>
#include <string>

namespace murolux::cli {

std::optional<int64_t> ParseInteger(const std::string& text, int64_t lo, int64_t hi);
// A finite decimal number within lo..hi.
std::optional<double> ParseNumber(const std::string& text, double lo, double hi);
// A length with its unit, "120cm", "900mm" or "40in", in millimetres within lo..hi.
std::optional<double> ParseLength(const std::string& text, double lo, double hi);

}  // namespace murolux::cli
