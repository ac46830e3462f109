// The JSON spellings of the info command: output must stay valid JSON whatever a file holds.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/Json.h"

namespace murolux {
namespace {

TEST(Json, StringsAreEscapedAndStayValidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"a\nb\tc\r", "\"a\\nb\\tc\\r\""},
      {std::string("\x01\x7f", 2), "\"\\u0001\\u007f\""},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},  // é and € pass through
      {"bad \xff end", "\"bad \\ufffd end\""},
      {"cut \xc3", "\"cut \\ufffd\""},  // a sequence the text ends inside
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(JsonString(in), out);
}

TEST(Json, NumbersAndValues) {
  EXPECT_EQ(JsonNumber(0.1), "0.1");
  EXPECT_EQ(JsonNumber(2.2), "2.2");
  EXPECT_EQ(JsonNumber(-1000), "-1000");
  EXPECT_EQ(JsonNumber(std::nan("")), "null");
  EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(JsonValue(TIEParamValue(true)), "true");
  EXPECT_EQ(JsonValue(TIEParamValue(int64_t(-7))), "-7");
  EXPECT_EQ(JsonValue(TIEParamValue(std::vector<std::string>{"a", "b\""})), "[\"a\", \"b\\\"\"]");
  EXPECT_EQ(JsonValue(TIEParamValue(std::vector<double>{1, 2.5})), "[1, 2.5]");
  EXPECT_EQ(JsonValue(TIEParamValue(std::vector<std::string>{})), "[]");
}

}  // namespace
}  // namespace murolux
