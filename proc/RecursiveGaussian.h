#pragma once
// Recursive Gaussian filter (third order, forward then backward) with the
// boundary values of Triggs and Sdika, so a constant line stays constant.

namespace murolux {

class TRecursiveGaussian {
 public:
  explicit TRecursiveGaussian(double sigma);

  // Filters Lanes interleaved lines of n samples in place (sample k of lane j
  // at data[k * Lanes + j]); n must be at least 3. Uses AVX-512 where the
  // processor has it, with the results of FilterPortable.
  void Filter(double* data, int n, int Lanes) const;
  void FilterPortable(double* data, int n, int Lanes) const;
  // Needs AVX-512F.
  void FilterAVX512(double* data, int n, int Lanes) const;

  double B0() const { return fB0; }
  double B1() const { return fB1; }
  double B2() const { return fB2; }
  double B3() const { return fB3; }

 private:
  static constexpr int kMaxGroup = 16;
  // Six vectors of eight lanes: enough independent chains to hide the latency of the recursion.
  static constexpr int kMaxVectors = 6;
  void FilterGroup(double* data, int n, int stride, int lanes) const;
  template <int Vectors>
  void FilterGroupAVX512(double* data, int n, int stride, int lanes) const;

  double fB0, fB1, fB2, fB3;
  double fM[3][3];
  bool fHasAVX512;
};

}  // namespace murolux
