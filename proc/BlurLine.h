#pragma once
// The inner loop of the blur: out[i] = min(255, (32768 + sum over t of
// w[t] * in[i + t * stride]) >> 16) for i in [0, n).
// Floats are exact here: every product and partial sum is an integer below
// 2^24 (255 times a weight sum of at most 65536 + 101, plus 32768).

#include <cstdint>

namespace murolux {

using TBlurLineFn = void (*)(const float* in, int n, int stride, const float* w, int taps, uint8_t* out);

void BlurLinePortable(const float* in, int n, int stride, const float* w, int taps, uint8_t* out);
// Needs AVX2 and FMA.
void BlurLineAVX2(const float* in, int n, int stride, const float* w, int taps, uint8_t* out);

// Needs AVX-512F (whose processors all have AVX2 and FMA, used for the tail).
void BlurLineAVX512(const float* in, int n, int stride, const float* w, int taps, uint8_t* out);

// The fastest variant this processor runs.
TBlurLineFn SelectBlurLine();

}  // namespace murolux
