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

// The same sums over pairs of taps, for kernels whose weights all fit in 15
// bits: pairs[j] holds in[j] in its low 16 bits and in[j + stride] in its
// high ones, weightPairs[k] holds w[2k] and w[2k + 1] alike (0 past the last
// tap), and tap pair k of out[i] is pairs[i + 2k * stride]. Exact integer sums.
using TBlurPairLineFn = void (*)(const uint32_t* pairs, int n, int stride, const uint32_t* weightPairs,
                                 int pairTaps, uint8_t* out);

void BlurPairLinePortable(const uint32_t* pairs, int n, int stride, const uint32_t* weightPairs, int pairTaps,
                          uint8_t* out);
// Needs AVX-512F, BW and VNNI.
void BlurPairLineVNNI(const uint32_t* pairs, int n, int stride, const uint32_t* weightPairs, int pairTaps,
                      uint8_t* out);

// The VNNI variant where the processor runs it, else none.
TBlurPairLineFn SelectBlurPairLine();

}  // namespace murolux
