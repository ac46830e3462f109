#pragma once
// The GIF flavour of LZW: variable code width from the minimum code size plus
// one up to 12 bits, clear and end codes, codes packed least significant bit
// first into sub-blocks. These are the coders a front uses unless its
// parameters name others (GIF_LZWDecompFunc, GIF_LZWCompFunc).

#include <cstdint>
#include <iosfwd>

namespace murolux {

// Decodes the data starting at pos (the minimum-code-size byte, then sub-blocks
// up to a zero length or end) into Width * Height indices in row order, rows
// taken in the four interlace passes when Interlaced. Pixels the data do not
// reach stay as they were. On success pos is past the data; on a damaged code
// stream pos stays where it was and the result is false. Once every pixel has
// its value the rest of the data is skipped unread. A full table without a
// clear code goes on decoding with the table as it is (a deferred clear).
bool GifLzwDecode(const uint8_t*& pos, const uint8_t* end, int Height, int Width, uint8_t* Output,
                  bool Interlaced);

// Encodes Width * Height indices of BitsPerPixel bits (rows in the interlace
// passes when Interlaced): the minimum-code-size byte, sub-blocks of 254 bytes
// and the zero length. False when the stream failed.
bool GifLzwEncode(std::ostream& Stream, int Height, int Width, int BitsPerPixel, const uint8_t* Input,
                  bool Interlaced);

// The image row that the r-th row of an interlaced stream of height rows fills.
int GifInterlacedRow(int r, int height);

}  // namespace murolux
