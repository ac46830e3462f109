#pragma once
// The selection of an image: one selection value per pixel (1 bit, or 8 bits
// with 0 = not selected and 255 = fully selected) and an inclusive bounding box
// of the selected pixels. Rows are kept bottom-up; row 0 is the top row.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "image/IETypes.h"

namespace murolux {

class TIEBitmap;

class TIEMask {
 public:
  // X1 of an empty box.
  static constexpr int kEmptyBox = 2147483647;
  // A SelPoly point with this x separates two polygons.
  static constexpr int kPolygonSeparator = 0xFFFFF;

  TIEMask() = default;

  // Zeroed bits, empty box, Full false. False (and no bits) for a size the
  // core does not accept or a depth other than 1 or 8.
  bool AllocateBits(int width, int height, int bitsperpixel);
  void FreeBits();
  void Assign(const TIEMask* Source);

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  int BitsPerPixel() const { return fBitsperpixel; }
  int Rowlen() const { return fRowlen; }
  uint8_t* Bits() { return fBits.empty() ? nullptr : fBits.data(); }
  const uint8_t* Bits() const { return fBits.empty() ? nullptr : fBits.data(); }
  uint8_t* Scanline(int y) { return fBits.data() + RowOffset(y); }
  const uint8_t* Scanline(int y) const { return fBits.data() + RowOffset(y); }

  int X1() const { return fX1; }
  int Y1() const { return fY1; }
  int X2() const { return fX2; }
  int Y2() const { return fY2; }
  void SetX1(int v) { fX1 = v; }
  void SetY1(int v) { fY1 = v; }
  void SetX2(int v) { fX2 = v; }
  void SetY2(int v) { fY2 = v; }
  bool Full() const { return fFull; }
  void SetFull(bool v) { fFull = v; }

  void SetPixel(int x, int y, int Alpha);
  // 0 outside; a 1-bit mask returns the bit's own mask value (128 in column 0).
  int GetPixel(int x, int y) const;
  bool IsPointInside(int x, int y) const { return GetPixel(x, y) != 0; }

  bool IsEmpty() const { return fX1 == kEmptyBox; }
  void Empty();
  // Every byte becomes the low byte of Alpha; the box is left as it is.
  void Fill(int Alpha);
  void SyncRect();
  void SyncFull();
  void Negative(int MaxVal);
  void Intersect(int x1, int y1, int x2, int y2);
  // SourceAlpha (ie8g or ie8p) laid over the mask at (ox, oy) lowers the selection.
  void CombineWithAlpha(const TIEBitmap& SourceAlpha, int ox, int oy, bool SynchronizeBoundingRect);
  // Keeps the old values top-left aligned. False (no change) for a size not accepted.
  bool Resize(int NewWidth, int NewHeight);
  // Nearest-neighbour copy at another size; a 0x0 mask for a size not accepted.
  std::unique_ptr<TIEMask> CreateResampledMask(int NewWidth, int NewHeight) const;
  void DrawPolygon(int Alpha, std::span<const TPoint> SelPoly);
  void TranslateBitmap(int& ox, int& oy, bool CutSel);

  // Copies the selected pixels of Source into Dest. dstonlymask / srconlymask
  // say that Dest / Source hold only the bounding-box area.
  void CopyIEBitmap(TIEBitmap& Dest, const TIEBitmap& Source, bool dstonlymask, bool srconlymask,
                    bool UseAlphaChannel) const;
  void CopyIEBitmapAlpha(TIEBitmap& Dest, const TIEBitmap& Source, bool dstonlymask, bool srconlymask) const;

 private:
  size_t RowOffset(int y) const { return size_t(fRowlen) * size_t(fHeight - 1 - y); }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < fWidth && y < fHeight; }
  int MaxValue() const { return fBitsperpixel == 1 ? 1 : 255; }
  // Raw value: 0/1 for a 1-bit mask, the byte for an 8-bit one. (x, y) inside.
  int Value(int x, int y) const;
  void Store(int x, int y, int Alpha);
  void MakeBoxEmpty();
  // The box clipped into the mask; false when nothing of it is inside.
  bool ClippedBox(TRect& r) const;
  void CopyPixels(TIEBitmap& Dest, const TIEBitmap& Source, const TRect& range, TPoint s, TPoint d) const;
  void CopyAlpha(TIEBitmap& DestAlpha, const TIEBitmap* SourceAlpha, const TRect& range, TPoint s, TPoint d) const;
  bool CopyRange(const TIEBitmap& Dest, const TIEBitmap& Source, bool dstonlymask, bool srconlymask, TRect& range,
                 TPoint& s, TPoint& d) const;

  int fWidth = 0, fHeight = 0;
  int fBitsperpixel = 0;
  int fRowlen = 0;
  std::vector<uint8_t> fBits;
  int fX1 = kEmptyBox, fY1 = kEmptyBox, fX2 = 0, fY2 = 0;
  bool fFull = false;
};

}  // namespace murolux
