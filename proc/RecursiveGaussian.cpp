/*
 * Blurs interleaved lines in place with a third-order recursive Gaussian: a forward pass, then a
 * boundary step that starts the backward pass as if the last sample repeated for ever, then the
 * backward pass. The constructor turns sigma into the recursion coefficients and the 3x3 boundary
 * matrix, and checks once for AVX-512. Filter splits the lanes into groups whose state fits in
 * registers. The AVX-512 group code repeats the portable group's operations in the same order,
 * eight lanes a vector.
 */
#include "proc/RecursiveGaussian.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace murolux {

using std::size_t;

// The two pieces of q meet near 2.509 at sigma 3.556. The numerators of fB1, fB2 and fB3 add up to
// scale minus 3.738..., so fB0 + fB1 + fB2 + fB3 = 1 and the gain 1 - fB1 - fB2 - fB3 equals fB0.
TRecursiveGaussian::TRecursiveGaussian(double sigma) {
  const double q =
      sigma < 3.556 ? 0.0561 * sigma * sigma + 0.5784 * sigma - 0.2568 : 0.9804 * (sigma - 3.556) + 2.5091;
  const double scale = (q + 1.1668) * (q * q + 2.21566 * q + 3.2037296485);
  fB1 = q * (3 * q * q + 6.76492 * q + 5.7889617365) / scale;
  fB2 = -q * q * (3 * q + 3.38246) / scale;
  fB3 = q * q * q / scale;
  fB0 = 3.7381117538698 / scale;

  const double a1 = fB1, a2 = fB2, a3 = fB3;
  // fM maps the last three forward outputs, less their steady value, to the backward pass's three
  // starting states. The formulas make fM[2][2] equal to fM[0][2].
  const double k = 1 / ((1 + a1 - a2 + a3) * (1 - a1 - a2 - a3) * (1 + a2 + (a1 - a3) * a3));
  fM[0][0] = k * (1 - a1 * a3 - a3 * a3 - a2);
  fM[0][1] = k * (a1 + a3) * (a2 + a1 * a3);
  fM[0][2] = k * a3 * (a1 + a2 * a3);
  fM[1][0] = k * (a1 + a2 * a3);
  fM[1][1] = -k * (a2 - 1) * (a2 + a1 * a3);
  fM[1][2] = -k * a3 * (a1 * a3 + a3 * a3 + a2 - 1);
  fM[2][0] = k * (a1 * a3 + a2 + a1 * a1 - a2 * a2);
  fM[2][1] = k * (a1 * a2 + a3 * a2 * a2 - a1 * a3 * a3 - a3 * a3 * a3 - a3 * a2 + a3);
  fM[2][2] = fM[0][2];
  // This call is required before __builtin_cpu_supports when the constructor can run during static
  // initialisation. The answer is stored, so each Filter call only tests a flag.
  __builtin_cpu_init();
  fHasAVX512 = __builtin_cpu_supports("avx512f");
}

void TRecursiveGaussian::Filter(double* data, int n, int Lanes) const {
  if (fHasAVX512) FilterAVX512(data, n, Lanes);
  else FilterPortable(data, n, Lanes);
}

// With 40 lanes the groups hold 16, 16 and 8, each reading with the full stride of Lanes.
void TRecursiveGaussian::FilterPortable(double* data, int n, int Lanes) const {
  // Groups of lanes small enough for the state to stay in registers; each lane
  // is computed exactly as a line on its own would be.
  for (int first = 0; first < Lanes; first += kMaxGroup)
    FilterGroup(data + first, n, Lanes, std::min(kMaxGroup, Lanes - first));
}

void TRecursiveGaussian::FilterGroup(double* __restrict data, int n, int stride, int lanes) const {
  const double b1 = fB1, b2 = fB2, b3 = fB3, b0sq = fB0 * fB0;
  const double gain = 1 - b1 - b2 - b3;
  double s1[kMaxGroup], s2[kMaxGroup], s3[kMaxGroup], last[kMaxGroup];
  auto row = [&](int k) { return data + size_t(k) * size_t(stride); };

  for (int j = 0; j < lanes; ++j) {
    // x[0] / fB0 is the forward pass's steady value, so a constant line starts at rest. Input 1
    // gives w = 1 / fB0 throughout, and the backward pass brings it back to 1.
    s1[j] = s2[j] = s3[j] = row(0)[j] / fB0;
    // Saved now because the forward pass overwrites the last row.
    last[j] = row(n - 1)[j];
  }
  // Forward: the input sample is replaced by w[k].
  for (int k = 0; k < n; ++k) {
    double* r = row(k);
    for (int j = 0; j < lanes; ++j) {
      const double w = r[j] + b1 * s1[j] + b2 * s2[j] + b3 * s3[j];
      s3[j] = s2[j];
      s2[j] = s1[j];
      s1[j] = w;
      r[j] = w;
    }
  }
  // Boundary: y[n-1], y[n], y[n+1] as if the last input sample went on for ever.
  for (int j = 0; j < lanes; ++j) {
    // u is the steady forward output for the last input, and b0sq * v equals that input, the
    // backward pass's steady value. Rows n - 3 to n - 1 are read, so n must be at least 3.
    const double u = last[j] / gain;
    const double v = u / gain;
    const double d0 = row(n - 1)[j] - u, d1 = row(n - 2)[j] - u, d2 = row(n - 3)[j] - u;
    s1[j] = b0sq * (fM[0][0] * d0 + fM[0][1] * d1 + fM[0][2] * d2 + v);
    s2[j] = b0sq * (fM[1][0] * d0 + fM[1][1] * d1 + fM[1][2] * d2 + v);
    s3[j] = b0sq * (fM[2][0] * d0 + fM[2][1] * d1 + fM[2][2] * d2 + v);
    row(n - 1)[j] = s1[j];
  }
  // Backward: w[k] is replaced by y[k].
  for (int k = n - 2; k >= 0; --k) {
    double* r = row(k);
    for (int j = 0; j < lanes; ++j) {
      const double y = b0sq * r[j] + b1 * s1[j] + b2 * s2[j] + b3 * s3[j];
      s3[j] = s2[j];
      s2[j] = s1[j];
      s1[j] = y;
      r[j] = y;
    }
  }
}

namespace {

// a * x + b * y + c * z + v, added left to right, without fused multiply-adds.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) inline __m512d SumOfProducts(__m512d a, __m512d x,
                                                                                             __m512d b, __m512d y,
                                                                                             __m512d c, __m512d z,
                                                                                             __m512d v) {
  return _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(a, x), _mm512_mul_pd(b, y)), _mm512_mul_pd(c, z)),
                       v);
}

// first + b1 * s1 + b2 * s2 + b3 * s3, added left to right, without fused multiply-adds.
__attribute__((target("avx512f"), optimize("fp-contract=off"))) inline __m512d Recursion(__m512d first, __m512d b1,
                                                                                         __m512d s1, __m512d b2,
                                                                                         __m512d s2, __m512d b3,
                                                                                         __m512d s3) {
  return _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(first, _mm512_mul_pd(b1, s1)), _mm512_mul_pd(b2, s2)),
                       _mm512_mul_pd(b3, s3));
}

}  // namespace

// The portable group's steps in the same order, eight lanes a vector. The
// multiplies and adds must stay apart (a fused multiply-add rounds once), so
// contraction is off here.
template <int Vectors>
__attribute__((target("avx512f"), optimize("fp-contract=off"))) void TRecursiveGaussian::FilterGroupAVX512(
    double* __restrict data, int n, int stride, int lanes) const {
  const __m512d b1 = _mm512_set1_pd(fB1), b2 = _mm512_set1_pd(fB2), b3 = _mm512_set1_pd(fB3);
  const __m512d b0 = _mm512_set1_pd(fB0), b0sq = _mm512_set1_pd(fB0 * fB0);
  const __m512d gain = _mm512_set1_pd(1 - fB1 - fB2 - fB3);
  const __m512d m00 = _mm512_set1_pd(fM[0][0]), m01 = _mm512_set1_pd(fM[0][1]), m02 = _mm512_set1_pd(fM[0][2]);
  const __m512d m10 = _mm512_set1_pd(fM[1][0]), m11 = _mm512_set1_pd(fM[1][1]), m12 = _mm512_set1_pd(fM[1][2]);
  const __m512d m20 = _mm512_set1_pd(fM[2][0]), m21 = _mm512_set1_pd(fM[2][1]), m22 = _mm512_set1_pd(fM[2][2]);
  __mmask8 mask[Vectors];
  // One mask per vector covers the lanes it holds. With 20 lanes and three vectors the masks are
  // 0xFF, 0xFF and 0x0F.
  for (int i = 0; i < Vectors; ++i) mask[i] = __mmask8((1u << std::clamp(lanes - 8 * i, 0, 8)) - 1);
  auto row = [&](int k, int i) { return data + size_t(k) * size_t(stride) + size_t(8 * i); };
  // Lanes past the group's end are read as 0 and never written.
#define LOAD(k, i) _mm512_maskz_loadu_pd(mask[i], row(k, i))
  __m512d s1[Vectors], s2[Vectors], s3[Vectors], last[Vectors];

#pragma GCC unroll 6
  for (int i = 0; i < Vectors; ++i) {
    s1[i] = s2[i] = s3[i] = _mm512_div_pd(LOAD(0, i), b0);
    // Loaded before the forward pass overwrites the last row.
    last[i] = LOAD(n - 1, i);
  }
  for (int k = 0; k < n; ++k) {
#pragma GCC unroll 6
    for (int i = 0; i < Vectors; ++i) {
      const __m512d w = Recursion(LOAD(k, i), b1, s1[i], b2, s2[i], b3, s3[i]);
      s3[i] = s2[i];
      s2[i] = s1[i];
      s1[i] = w;
      _mm512_mask_storeu_pd(row(k, i), mask[i], w);
    }
  }
#pragma GCC unroll 6
  for (int i = 0; i < Vectors; ++i) {
    const __m512d u = _mm512_div_pd(last[i], gain);
    const __m512d v = _mm512_div_pd(u, gain);
    const __m512d d0 = _mm512_sub_pd(LOAD(n - 1, i), u);
    const __m512d d1 = _mm512_sub_pd(LOAD(n - 2, i), u);
    const __m512d d2 = _mm512_sub_pd(LOAD(n - 3, i), u);
    s1[i] = _mm512_mul_pd(b0sq, SumOfProducts(m00, d0, m01, d1, m02, d2, v));
    s2[i] = _mm512_mul_pd(b0sq, SumOfProducts(m10, d0, m11, d1, m12, d2, v));
    s3[i] = _mm512_mul_pd(b0sq, SumOfProducts(m20, d0, m21, d1, m22, d2, v));
    _mm512_mask_storeu_pd(row(n - 1, i), mask[i], s1[i]);
  }
  for (int k = n - 2; k >= 0; --k) {
#pragma GCC unroll 6
    for (int i = 0; i < Vectors; ++i) {
      // b0sq times the input comes first, matching the portable order b0sq * r + b1 * s1 + b2 * s2
      // + b3 * s3.
      const __m512d y = Recursion(_mm512_mul_pd(b0sq, LOAD(k, i)), b1, s1[i], b2, s2[i], b3, s3[i]);
      s3[i] = s2[i];
      s2[i] = s1[i];
      s1[i] = y;
      _mm512_mask_storeu_pd(row(k, i), mask[i], y);
    }
  }
#undef LOAD
}

// Groups of up to 48 lanes are each filtered by the instance whose vector count is the group's
// lanes divided by 8, rounded up. For example, 100 lanes make groups of 48, 48 and 4, using 6, 6
// and 1 vectors. The default case covers 6.
__attribute__((target("avx512f"))) void TRecursiveGaussian::FilterAVX512(double* data, int n, int Lanes) const {
  constexpr int kGroup = 8 * kMaxVectors;
  for (int first = 0; first < Lanes; first += kGroup) {
    const int lanes = std::min(kGroup, Lanes - first);
    double* group = data + first;
    switch ((lanes + 7) / 8) {
      case 1:
        FilterGroupAVX512<1>(group, n, Lanes, lanes);
        break;
      case 2:
        FilterGroupAVX512<2>(group, n, Lanes, lanes);
        break;
      case 3:
        FilterGroupAVX512<3>(group, n, Lanes, lanes);
        break;
      case 4:
        FilterGroupAVX512<4>(group, n, Lanes, lanes);
        break;
      case 5:
        FilterGroupAVX512<5>(group, n, Lanes, lanes);
        break;
      default:
        FilterGroupAVX512<6>(group, n, Lanes, lanes);
        break;
    }
  }
}

}  // namespace murolux
