#pragma once
// A set of pixel formats as a 16-bit mask (bit n: the format of ordinal n);
// the empty set means any format.

#include <cstdint>
#include <initializer_list>

#include "image/IETypes.h"

namespace murolux {

class TIEPixelFormatSet {
 public:
  constexpr TIEPixelFormatSet() = default;
  constexpr TIEPixelFormatSet(std::initializer_list<TIEPixelFormat> formats) {
    for (TIEPixelFormat f : formats) fMask = uint16_t(fMask | (1u << unsigned(f)));
  }
  constexpr bool Empty() const { return fMask == 0; }
  constexpr bool Contains(TIEPixelFormat f) const { return (fMask >> unsigned(f)) & 1u; }

 private:
  uint16_t fMask = 0;
};

}  // namespace murolux
