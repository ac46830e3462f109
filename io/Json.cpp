#include "io/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace murolux {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte fixes the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
  // 11110xxx gives 4. A stray continuation byte, or 0xF8 and above, gives 0. Example: 0xC3 >> 5 is
  // 6, so the length is 2.
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of s counts as invalid, so its lead byte becomes U+FFFD.
  if (len == 0 || i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return 0;
  return len;
}

}  // namespace

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else if (size_t len = Utf8SequenceLength(s, i); len > 0) {
      out.append(s.substr(i, len));
      // The whole sequence is consumed here, so the shared ++i below is skipped.
      i += len;
      continue;
    } else {
      out += "\\ufffd";
    }
    ++i;
  }
  return out + "\"";
}

std::string JsonNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char text[32];
  // With no format given, to_chars writes the shortest text that reads back exactly, so 1.0 prints
  // as 1. Thirty-two bytes hold any double.
  auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

std::string JsonValue(const TIEParamValue& v) {
  struct TVisitor {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return JsonNumber(d); }
    std::string operator()(const std::string& s) const { return JsonString(s); }
    std::string operator()(const std::vector<std::string>& list) const {
      std::string out = "[";
      for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + JsonString(list[i]);
      return out + "]";
    }
    std::string operator()(const std::vector<double>& list) const {
      std::string out = "[";
      for (size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + JsonNumber(list[i]);
      return out + "]";
    }
  };
  return std::visit(TVisitor{}, v);
}

}  // namespace murolux
