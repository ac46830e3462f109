#pragma once
// Decoders and encoders of the CCITT bilevel codings of TIFF: Modified Huffman (2),
// Group 3 one- and two-dimensional (3) and Group 4 (4).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace murolux::tiff {

enum class TFaxCoding { ModifiedHuffman, Group3, Group4 };

// Decodes rows of width pixels from src into the rows of (width + 7) / 8
// bytes at dst, dst + stride, ... (stride may be negative, for bottom-up
// rows), as stored bits: white runs 0, black runs 1 (the photometric
// interpretation says which is which). Runs never reach past their row,
// whatever the data say; decoding stops at damaged data, leaving the rest
// of the rows white. twoDimensional is T4Options bit 0 for Group 3. Returns
// the rows decoded. whiteIsOne writes the bits the other way round (as ie1g
// keeps them).
int FaxDecode(TFaxCoding coding, bool twoDimensional, const uint8_t* src, size_t srcLen, int width, int rows,
              uint8_t* dst, ptrdiff_t stride, bool whiteIsOne = false);

// Codes one strip of rows (ie1g rows: 1 white, 0 black), appending to out:
// Modified Huffman rows byte-aligned; Group 3 rows each after an end-of-line
// code (with its tag bit when two-dimensional, the first row one-dimensional),
// one more end-of-line code at the end; Group 4 rows against the previous
// row, ended by two end-of-line codes. The last byte is padded with zeros.
void FaxEncode(TFaxCoding coding, bool twoDimensional, const uint8_t* rows, size_t rowBytes, int width,
               int rowCount, std::vector<uint8_t>& out);

}  // namespace murolux::tiff
