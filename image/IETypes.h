#pragma once
// Basic records and enumerations shared by the whole imaging core.

#include <cstdint>
#include <string_view>

namespace murolux {

// Bytes in memory order blue, green, red: every 24-bit pixel and palette entry.
struct TRGB {
  uint8_t b = 0, g = 0, r = 0;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};
static_assert(sizeof(TRGB) == 3);

// Words in memory order red, green, blue (red first, unlike TRGB).
struct TRGB48 {
  uint16_t r = 0, g = 0, b = 0;
  friend bool operator==(const TRGB48&, const TRGB48&) = default;
};
static_assert(sizeof(TRGB48) == 6);

// Stored ink complements: 255 means no ink.
struct TCMYK {
  uint8_t c = 0, m = 0, y = 0, k = 0;
  friend bool operator==(const TCMYK&, const TCMYK&) = default;
};
static_assert(sizeof(TCMYK) == 4);

// L scaled by 2.5, then a and b as signed bytes.
struct TCIELab {
  uint8_t l = 0;
  int8_t a = 0, b = 0;
  friend bool operator==(const TCIELab&, const TCIELab&) = default;
};
static_assert(sizeof(TCIELab) == 3);

// 0x00BBGGRR: red is the low byte.
using TColor = uint32_t;

constexpr TColor RGBToColor(uint8_t r, uint8_t g, uint8_t b) {
  return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr TRGB TColor2TRGB(TColor c) {
  return TRGB{uint8_t((c >> 16) & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t(c & 0xFF)};
}
constexpr TColor TRGB2TColor(TRGB c) { return RGBToColor(c.r, c.g, c.b); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

enum class TIEPixelFormat : uint8_t {
  ienull,
  ie1g,
  ie8p,
  ie8g,
  ie16g,
  ie24RGB,
  ie32f,
  ieCMYK,
  ie48RGB,
  ieCIELab,
  ie32RGB
};
constexpr int kPixelFormatCount = 11;

// Bits per pixel and channel count, indexed by the format's ordinal.
int BitsPerPixelOf(TIEPixelFormat f);
int ChannelsOf(TIEPixelFormat f);
// Whole bytes a pixel occupies (0 for ienull and ie1g).
int BytesPerPixelOf(TIEPixelFormat f);
std::string_view PixelFormatName(TIEPixelFormat f);
// The format named as PixelFormatName spells it; false when unknown.
bool PixelFormatFromName(std::string_view name, TIEPixelFormat& out);

enum class TIEBitmapOrigin : uint8_t { ieboBOTTOMLEFT, ieboTOPLEFT };
enum class TIELocation : uint8_t { ieMemory, ieFile, ieTBitmap };
enum class TIEDitherMethod : uint8_t { ieOrdered, ieThreshold };
enum class TIEMemoryAllocator : uint8_t { iemaVCL, iemaSystem, iemaAuto };
enum class TIEHAlign : uint8_t { iehLeft, iehCenter, iehRight };
enum class TIEVAlign : uint8_t { ievTop, ievCenter, ievBottom };

// TIEDataAccess is a set of these flags.
enum TIEDataAccessFlag : uint8_t { iedRead = 1, iedWrite = 2 };
using TIEDataAccess = uint8_t;

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};
struct TPoint {
  int x = 0, y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

}  // namespace murolux
