#pragma once
// Decoders of the CCITT bilevel codings of TIFF: Modified Huffman (2),
// Group 3 one- and two-dimensional (3) and Group 4 (4).

#include <cstddef>
#include <cstdint>

namespace murolux::tiff {

enum class TFaxCoding { ModifiedHuffman, Group3, Group4 };

// Decodes rows of width pixels from src into dst, rowBytes per row, as
// stored bits: white runs 0, black runs 1 (the photometric interpretation
// says which is which). Runs never reach past their row, whatever the data
// say; decoding stops at damaged data, leaving the rest of the rows white.
// twoDimensional is T4Options bit 0 for Group 3. Returns the rows decoded.
int FaxDecode(TFaxCoding coding, bool twoDimensional, const uint8_t* src, size_t srcLen, int width,
              int rows, uint8_t* dst, size_t rowBytes);

}  // namespace murolux::tiff
