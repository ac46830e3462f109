/*
 * Wraps libheif's context, image handle, image and encoder in unique_ptr types whose deleter picks
 * the matching libheif release call by overload, so each object is freed when its owner leaves
 * scope.
 */
#pragma once
// Owners of libheif's objects, freed with the library's own calls.

#include <libheif/heif.h>

#include <memory>

namespace murolux {

struct THeifDeleter {
  void operator()(heif_context* p) const { heif_context_free(p); }
  void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
  void operator()(heif_image* p) const { heif_image_release(p); }
  void operator()(heif_encoder* p) const { heif_encoder_release(p); }
};

class THeifContext : public std::unique_ptr<heif_context, THeifDeleter> {
 public:
  // heif_context_alloc may give null, so callers test the owner before use.
  THeifContext() : unique_ptr(heif_context_alloc()) {}
};
using THeifHandle = std::unique_ptr<heif_image_handle, THeifDeleter>;
using THeifImage = std::unique_ptr<heif_image, THeifDeleter>;
using THeifEncoder = std::unique_ptr<heif_encoder, THeifDeleter>;

}  // namespace murolux
