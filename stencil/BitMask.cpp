/*
 * Counts a mask's set pixels by summing each word's population count.
 */
#include "stencil/BitMask.h"

#include <bit>

namespace murolux {

int64_t TBitMask::CountSet() const {
  int64_t n = 0;
  for (uint64_t w : fWords) n += std::popcount(w);
  return n;
}

}  // namespace murolux
