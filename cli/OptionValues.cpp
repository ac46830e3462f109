/*
 * Turns argument text into range-checked integers, decimals and lengths, and pairs an option with
 * the argument after it. Each parser accepts only when the whole text is the number, so "12px", ""
 * and " 5" all fail. TakeInteger and TakeNumber move the caller's index onto the value and print
 * the option's range when there is no usable value.
 */
#include "cli/OptionValues.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace murolux::cli {

std::optional<int64_t> ParseInteger(const std::string& text, int64_t lo, int64_t hi) {
  // strtoll would skip leading spaces, so they are refused here to require the whole text to be
  // the number.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  // errno is cleared so that a value strtoll clamps on overflow can be told apart from a real one.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // A trailing character such as "12px" leaves end short of the terminator; a leading '+' or '-'
  // is accepted.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return std::nullopt;
  return int64_t(v);
}

std::optional<double> ParseNumber(const std::string& text, double lo, double hi) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // isfinite refuses "inf", "nan" and values that overflow to infinity.
  if (*end != '\0' || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<double> ParseLength(const std::string& text, double lo, double hi) {
  static const struct {
    const char* Unit;
    double Millimetres;
  } units[] = {{"mm", 1}, {"cm", 10}, {"in", 25.4}};
  for (const auto& u : units)
    if (text.size() > 2 && text.ends_with(u.Unit)) {
      const auto v = ParseNumber(text.substr(0, text.size() - 2), 0, 1e9);
      if (!v) return std::nullopt;
      // For "120cm" this is 120 × 10 = 1200 mm, and "40in" gives 40 × 25.4 = 1016 mm.
      const double mm = *v * u.Millimetres;
      if (mm < lo || mm > hi) return std::nullopt;
      return mm;
    }
  return std::nullopt;
}

}  // namespace murolux::cli

namespace murolux::cli {

std::optional<int64_t> TakeInteger(const char* command, const TIntegerOption& option,
                                   const std::vector<std::string>& args, size_t& i) {
  std::optional<int64_t> v;
  // i is moved onto the value whenever one exists, even when it then proves bad; at the last
  // argument it stays put.
  if (i + 1 < args.size()) v = ParseInteger(args[++i], option.Lo, option.Hi);
  if (!v)
    std::fprintf(stderr, "murolux: %s: %s needs an integer from %lld to %lld\n", command, option.Name,
                 (long long)option.Lo, (long long)option.Hi);
  return v;
}

std::optional<double> TakeNumber(const char* command, const TNumberOption& option,
                                 const std::vector<std::string>& args, size_t& i) {
  std::optional<double> v;
  if (i + 1 < args.size()) v = ParseNumber(args[++i], option.Lo, option.Hi);
  if (!v)
    std::fprintf(stderr, "murolux: %s: %s needs a number from %g to %g\n", command, option.Name, option.Lo,
                 option.Hi);
  return v;
}

}  // namespace murolux::cli
