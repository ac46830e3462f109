// Writes p3raw.png's pixels (read as binary PPM) as a lossless AVIF whose
// nclx box names Display P3 primaries and the sRGB transfer.
#include <libheif/heif.h>
#include <cstdio>
#include <vector>
// argv[1] names the input PPM and argv[2] the AVIF to write.
int main(int, char** argv) {
  FILE* f = fopen(argv[1], "rb");
  int w, h, m;
  if (fscanf(f, "P6 %d %d %d", &w, &h, &m) != 3) return 1;
  // Skips the one whitespace byte after the header so that fread starts at the first pixel.
  fgetc(f);
  // The size_t cast keeps w × h × 3 from overflowing int.
  std::vector<unsigned char> rgb(size_t(w) * h * 3);
  if (fread(rgb.data(), 1, rgb.size(), f) != rgb.size()) return 1;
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
  // Copied row by row because the plane's stride can be wider than w × 3 bytes.
  for (int y = 0; y < h; ++y) for (int x = 0; x < w * 3; ++x) p[y * stride + x] = rgb[size_t(y) * w * 3 + x];
  heif_color_profile_nclx* n = heif_nclx_color_profile_alloc();
  heif_nclx_color_profile_set_color_primaries(n, 12);
  heif_nclx_color_profile_set_transfer_characteristics(n, 13);
  // Matrix coefficients 0 keep the samples as RGB, so lossless coding returns the exact input
  // bytes.
  heif_nclx_color_profile_set_matrix_coefficients(n, 0);
  n->full_range_flag = 1;
  heif_image_set_nclx_color_profile(img, n);
  heif_encoding_options* o = heif_encoding_options_alloc();
  // Passing the profile in the encoding options makes the encoder write this nclx box.
  o->output_nclx_profile = n;
  heif_error e = heif_context_encode_image(ctx, img, enc, o, nullptr);
  // On an encoding error libheif's message is printed and the exit code is 1.
  if (e.code) { printf("%s\n", e.message); return 1; }
  heif_context_write_to_file(ctx, argv[2]);
}
