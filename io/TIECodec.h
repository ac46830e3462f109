#pragma once
// How a codec plugs into the front. Each codec folder (io/pnm, io/jpeg, ...)
// offers one TIECodec record; io/BuiltInCodecs.cpp lists them all.
//
// A reader gets the whole file in memory and decodes into bitmap, filling
// params with what the file says (and naming each format field it filled with
// params.MarkFilled). A writer encodes bitmap to out. Both report progress
// through progress.Progress(row) and fail by progress.Fail(reason): they never
// throw for bad data, and a reader never reads outside data[0, size).
// Transparency goes straight into the bitmap's alpha channel. A writer may
// simply stop when out goes bad: the front reports the stream's error.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>

namespace murolux {

class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

using TIEReadFunction = void (*)(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                                 TProgressRec& progress);
using TIEWriteFunction = void (*)(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params,
                                  TProgressRec& progress);
// A cheap check of the first bytes: true when they look like this format.
using TIETryFunction = bool (*)(const uint8_t* data, size_t size);

struct TIECodec {
  int32_t FileType;        // the registry code the codec serves
  TIEReadFunction Read;    // never null
  TIEWriteFunction Write;  // null for a read-only codec
  TIETryFunction Try;      // may be null
};

// Every codec built into this program.
std::span<const TIECodec> BuiltInCodecs();

}  // namespace murolux
