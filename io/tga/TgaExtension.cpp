/*
 * Reads and writes the TGA version 2 extension area and the footer that points to it.
 * ReadExtension first resets the TGA_ fields of the parameters to defaults. It fills author, job
 * name, date, key colour, aspect ratio and gamma only when the footer carries the signature and an
 * offset that leaves room for a whole extension area. EncodeExtensionAndFooter builds the same
 * fields at the same offsets from the parameters, followed by a footer that records
 * extensionOffset.
 */
#include "io/tga/TgaExtension.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "image/Limits.h"
#include "io/LittleEndian.h"
#include "io/TIOParamsVals.h"
#include "io/tga/TgaFormat.h"

namespace murolux::tga {

namespace {

constexpr std::string_view kSignature{"TRUEVISION-XFILE.\0", 18};

// Offsets inside the extension area.
constexpr size_t kAuthorAt = 2, kDateAt = 367, kJobNameAt = 379, kKeyColorAt = 470, kAspectAt = 474,
                 kGammaAt = 478, kAttributesAt = 494;
constexpr size_t kTextField = 41;  // author and job name, zero-terminated
// The attributes type that says the alpha data are meant to be used.
constexpr uint8_t kUsefulAlpha = 3;

std::string TextField(const uint8_t* p) {
  // Stops at the first zero byte or after 41 bytes, whichever comes first.
  const size_t n = std::find(p, p + kTextField, 0) - p;
  return std::string(reinterpret_cast<const char*>(p), n);
}

void PutTextField(uint8_t* p, const std::string& text) {
  // At most 40 bytes are copied into the zero-filled area, so the 41st byte stays zero as the
  // terminator.
  std::memcpy(p, text.data(), std::min(text.size(), kTextField - 1));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A date that names a real day and time; the rest keep today's date.
bool ValidDate(const TIEDateTime& d) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February 29 passes only in leap years. A date in 2024 passes, one in 2023 fails and leaves
  // today's date in place.
  if (d.Year == 0 || d.Year >= 2500 || d.Month < 1 || d.Month > 12 || d.Day < 1) return false;
  const int monthDays = days[d.Month - 1] + (d.Month == 2 && IsLeapYear(d.Year) ? 1 : 0);
  return d.Day <= monthDays && d.Hour < 24 && d.Minute < 60 && d.Second < 60;
}

}  // namespace

void ReadExtension(const uint8_t* data, size_t size, TIOParamsVals& params) {
  params.TGA_Author.clear();
  params.TGA_ImageName.clear();
  params.TGA_Date = TIEDateTime::Today();
  params.TGA_Background = TRGB{};
  params.TGA_AspectRatio = 1.0;
  params.TGA_Gamma = 2.2;
  // A file too short to hold a header and a footer keeps the defaults set above.
  if (size < kHeaderSize + kFooterSize) return;
  const uint8_t* footer = data + size - kFooterSize;
  if (std::memcmp(footer + 8, kSignature.data(), kSignature.size()) != 0) return;
  const uint32_t offset = GetLE32(footer);
  // The extension must start after the header and end before the footer. Each subtraction is done
  // only after the comparison before it shows it cannot wrap.
  if (offset < kHeaderSize || offset > size - kFooterSize || size - kFooterSize - offset < kExtensionSize) return;

  const uint8_t* e = data + offset;
  params.TGA_Author = TextField(e + kAuthorAt);
  params.TGA_ImageName = TextField(e + kJobNameAt);
  TIEDateTime date;
  date.Month = GetLE16(e + kDateAt);
  date.Day = GetLE16(e + kDateAt + 2);
  date.Year = GetLE16(e + kDateAt + 4);
  date.Hour = GetLE16(e + kDateAt + 6);
  date.Minute = GetLE16(e + kDateAt + 8);
  date.Second = GetLE16(e + kDateAt + 10);
  if (ValidDate(date)) params.TGA_Date = date;
  // The key colour uses bytes 1 to 3 of its field, the same bytes EncodeExtensionAndFooter writes
  // from r, g and b. Byte 0 is ignored.
  params.TGA_Background = TRGB{e[kKeyColorAt + 3], e[kKeyColorAt + 2], e[kKeyColorAt + 1]};
  const uint16_t aspectNum = GetLE16(e + kAspectAt), aspectDen = GetLE16(e + kAspectAt + 2);
  // A zero numerator or denominator keeps the default, so 0/0 reads as unset.
  if (aspectNum != 0 && aspectDen != 0) params.TGA_AspectRatio = double(aspectNum) / aspectDen;
  const uint16_t gammaNum = GetLE16(e + kGammaAt), gammaDen = GetLE16(e + kGammaAt + 2);
  if (gammaNum != 0 && gammaDen != 0) params.TGA_Gamma = double(gammaNum) / gammaDen;
}

std::vector<uint8_t> EncodeExtensionAndFooter(const TIOParamsVals& params, uint32_t extensionOffset,
                                              bool usefulAlpha) {
  // With offset 0 only the footer is returned. Otherwise the caller must write these bytes at
  // extensionOffset so the footer points at them.
  std::vector<uint8_t> out(extensionOffset != 0 ? kExtensionSize : 0, 0);
  if (extensionOffset != 0) {
    uint8_t* e = out.data();
    // The first field holds the area's own size.
    PutLE16(e, uint16_t(kExtensionSize));
    PutTextField(e + kAuthorAt, params.TGA_Author);
    PutTextField(e + kJobNameAt, params.TGA_ImageName);
    const TIEDateTime& d = params.TGA_Date;
    const int fields[] = {d.Month, d.Day, d.Year, d.Hour, d.Minute, d.Second};
    for (size_t i = 0; i < 6; ++i) PutLE16(e + kDateAt + 2 * i, uint16_t(std::clamp(fields[i], 0, 65535)));
    e[kKeyColorAt + 1] = params.TGA_Background.r;
    e[kKeyColorAt + 2] = params.TGA_Background.g;
    e[kKeyColorAt + 3] = params.TGA_Background.b;
    // Stored as a fraction over 10000: aspect 1.5 gives 15000/10000 and gamma 2.2 gives
    // 22000/10000. TruncClamp bounds the numerator to 0..65535, so ratios above 6.5535 cannot be
    // stored.
    PutLE16(e + kAspectAt, uint16_t(TruncClamp(params.TGA_AspectRatio * 10000, 0, 65535)));
    PutLE16(e + kAspectAt + 2, 10000);
    PutLE16(e + kGammaAt, uint16_t(TruncClamp(params.TGA_Gamma * 10000, 0, 65535)));
    PutLE16(e + kGammaAt + 2, 10000);
    e[kAttributesAt] = usefulAlpha ? kUsefulAlpha : 0;
  }
  uint8_t footer[kFooterSize] = {};
  // An offset of 0 tells readers that the file has no extension area.
  PutLE32(footer, extensionOffset);
  std::memcpy(footer + 8, kSignature.data(), kSignature.size());
  out.insert(out.end(), footer, footer + kFooterSize);
  return out;
}

}  // namespace murolux::tga
