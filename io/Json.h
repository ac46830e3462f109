#pragma once
// The few JSON spellings the command line and the stencil export print.

#include <string>
#include <string_view>

#include "io/TIOParamsFields.h"

namespace murolux {

// A quoted, escaped string (UTF-8 passes through; bytes that are not valid
// UTF-8 become U+FFFD so the output stays valid JSON).
std::string JsonString(std::string_view s);
// The shortest text that reads back as v; NaN and infinities become null.
std::string JsonNumber(double v);
std::string JsonValue(const TIEParamValue& v);

}  // namespace murolux
