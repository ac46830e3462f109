#pragma once
// The per-format fields of TIOParamsVals by name, as plain values, so that a
// report (the command line's info, a properties dialog) can show what a codec
// filled without knowing each codec.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/TIOParamsVals.h"

namespace murolux {

// Enumerations come as their enumerator's name, colours as [r, g, b], dates as
// "YYYY-MM-DD hh:mm:ss", byte blocks and the IPTC list as their size, markers as
// "APPn: N bytes" texts.
using TIEParamValue =
    std::variant<bool, int64_t, double, std::string, std::vector<std::string>, std::vector<double>>;

struct TIEParamField {
  std::string_view Name;
  TIEParamValue (*Get)(const TIOParamsVals& params);
};

std::span<const TIEParamField> IEParamFields();
const TIEParamField* IEParamFieldByName(std::string_view name);

}  // namespace murolux
