#include <libheif/heif.h>

#include <string_view>

#include "io/heif/HeifCodec.h"

namespace murolux {

namespace {

// The MIME type libheif gives the file's brands, empty when it is no HEIF file.
std::string_view MimeType(const uint8_t* data, size_t size) {
  if (size < 12) return {};
  const int len = size > 4096 ? 4096 : int(size);
  if (heif_check_filetype(data, len) == heif_filetype_no) return {};
  const char* mime = heif_get_file_mime_type(data, len);
  return mime != nullptr ? std::string_view(mime) : std::string_view();
}

}  // namespace

bool IETryHEIF(const uint8_t* data, size_t size) {
  const std::string_view mime = MimeType(data, size);
  return mime == "image/heic" || mime == "image/heif" || mime == "image/heic-sequence" ||
         mime == "image/heif-sequence";
}

bool IETryAVIF(const uint8_t* data, size_t size) { return MimeType(data, size) == "image/avif"; }

}  // namespace murolux
