#pragma once
// What the program says about itself: its name, version and licence, and the
// libraries it is built on with theirs. The About box shows it; the command
// line and the packaging can take it from here too.

namespace murolux::product {

inline constexpr const char* kName = "Murolux";
// The project's version in CMake, given to every target as MUROLUX_VERSION.
inline constexpr const char* kVersion = MUROLUX_VERSION;
inline constexpr const char* kLicence = "GPL-3.0-or-later";

struct TThirdParty {
  const char* Name;
  const char* Use;
  const char* Licence;  // SPDX expressions
};

inline constexpr TThirdParty kThirdParties[] = {
    {"Qt", "the window and its controls, printing", "LGPL-3.0-only OR GPL-2.0-only OR GPL-3.0-only"},
    {"libjpeg-turbo", "JPEG files", "IJG AND BSD-3-Clause AND Zlib"},
    {"libpng", "PNG files", "libpng-2.0"},
    {"zlib", "compression in PNG, TIFF and PDF", "Zlib"},
    {"libwebp", "WebP files", "BSD-3-Clause"},
    {"libheif", "HEIC, HEIF and AVIF files", "LGPL-3.0-or-later"},
    {"Little CMS", "colour profiles", "MIT"},
    {"potrace", "tracing stencils into curves", "GPL-2.0-or-later"},
};

}  // namespace murolux::product
