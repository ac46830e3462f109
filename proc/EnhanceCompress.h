#pragma once
// The local compression of the automatic enhancement, one row at a time:
// out = v * (a + 1) / (v + a) where v + a > 0, else 0, with v a value and
// a = float(level + offset) its adaptation level, all in double.

#include <cstdint>

namespace murolux {

// The values as luma levels (the value of a level is LumaOf(level)) or as floats.
using TCompressLevelsRowFn = void (*)(float* out, const uint8_t* levels, const double* adaptation, double offset,
                                      int n);
using TCompressFloatsRowFn = void (*)(float* out, const float* values, const double* adaptation, double offset,
                                      int n);

void CompressLevelsRowPortable(float* out, const uint8_t* levels, const double* adaptation, double offset, int n);
void CompressFloatsRowPortable(float* out, const float* values, const double* adaptation, double offset, int n);
// Need AVX-512F; the same results eight samples at a time.
void CompressLevelsRowAVX512(float* out, const uint8_t* levels, const double* adaptation, double offset, int n);
void CompressFloatsRowAVX512(float* out, const float* values, const double* adaptation, double offset, int n);

TCompressLevelsRowFn SelectCompressLevelsRow();
TCompressFloatsRowFn SelectCompressFloatsRow();

}  // namespace murolux
