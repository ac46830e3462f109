#pragma once
// The version 2 extension area (author, job name, date, key colour, aspect
// ratio, gamma) and the footer that points at it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace murolux {

class TIOParamsVals;

namespace tga {

constexpr size_t kFooterSize = 26;
constexpr size_t kExtensionSize = 495;

// Sets TGA_Author, TGA_ImageName, TGA_Date, TGA_Background, TGA_AspectRatio
// and TGA_Gamma from the file's extension area, or to their defaults when the
// file has no footer or its extension offset points outside the file.
void ReadExtension(const uint8_t* data, size_t size, TIOParamsVals& params);

// The extension area for params followed by the footer, for a file whose
// extension area starts at extensionOffset (0 writes the footer alone).
// usefulAlpha marks the pixels' alpha as meant to be used.
std::vector<uint8_t> EncodeExtensionAndFooter(const TIOParamsVals& params, uint32_t extensionOffset,
                                              bool usefulAlpha);

}  // namespace tga
}  // namespace murolux
