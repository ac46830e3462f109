// Writes a binary PPM's pixels as a lossless AVIF through libheif's API, for
// what heif-enc 1.15 cannot set: an nclx box naming Display P3 primaries
// with the sRGB transfer (--p3), and rotation/mirror boxes from an EXIF-style
// orientation (--orientation N).
// Build: g++ MakeAvif.cpp -o make-avif -lheif
#include <libheif/heif.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  bool p3 = false;
  int orientation = 1;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--p3") == 0) p3 = true;
    if (std::strcmp(argv[i], "--orientation") == 0 && i + 1 < argc) orientation = std::atoi(argv[++i]);
  }
  FILE* f = std::fopen(argv[1], "rb");
  int w, h, m;
  if (f == nullptr || std::fscanf(f, "P6 %d %d %d", &w, &h, &m) != 3) return 1;
  std::fgetc(f);
  std::vector<unsigned char> rgb(size_t(w) * h * 3);
  if (std::fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) return 1;
  heif_context* ctx = heif_context_alloc();
  heif_encoder* enc;
  heif_context_get_encoder_for_format(ctx, heif_compression_AV1, &enc);
  heif_encoder_set_lossless(enc, 1);
  heif_encoder_set_parameter(enc, "chroma", "444");
  heif_image* img;
  heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
  heif_image_add_plane(img, heif_channel_interleaved, w, h, 8);
  int stride;
  unsigned char* p = heif_image_get_plane(img, heif_channel_interleaved, &stride);
  for (int y = 0; y < h; ++y) std::memcpy(p + size_t(y) * stride, &rgb[size_t(y) * w * 3], size_t(w) * 3);
  heif_color_profile_nclx* n = heif_nclx_color_profile_alloc();
  heif_nclx_color_profile_set_color_primaries(n, p3 ? 12 : 1);
  heif_nclx_color_profile_set_transfer_characteristics(n, 13);
  heif_nclx_color_profile_set_matrix_coefficients(n, 0);  // RGB, so lossless is exact
  n->full_range_flag = 1;
  heif_image_set_nclx_color_profile(img, n);
  heif_encoding_options* o = heif_encoding_options_alloc();
  o->output_nclx_profile = n;
  o->image_orientation = heif_orientation(orientation);
  heif_error e = heif_context_encode_image(ctx, img, enc, o, nullptr);
  if (e.code != heif_error_Ok) {
    std::printf("%s\n", e.message);
    return 1;
  }
  return heif_context_write_to_file(ctx, argv[2]).code == heif_error_Ok ? 0 : 1;
}
