#include "proc/RecursiveGaussian.h"

#include <algorithm>
#include <cstddef>

namespace murolux {

using std::size_t;

TRecursiveGaussian::TRecursiveGaussian(double sigma) {
  const double q = sigma < 3.556 ? 0.0561 * sigma * sigma + 0.5784 * sigma - 0.2568
                                 : 0.9804 * (sigma - 3.556) + 2.5091;
  const double scale = (q + 1.1668) * (q * q + 2.21566 * q + 3.2037296485);
  fB1 = q * (3 * q * q + 6.76492 * q + 5.7889617365) / scale;
  fB2 = -q * q * (3 * q + 3.38246) / scale;
  fB3 = q * q * q / scale;
  fB0 = 3.7381117538698 / scale;

  const double a1 = fB1, a2 = fB2, a3 = fB3;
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
}

void TRecursiveGaussian::Filter(double* data, int n, int Lanes) const {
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
    s1[j] = s2[j] = s3[j] = row(0)[j] / fB0;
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

}  // namespace murolux
