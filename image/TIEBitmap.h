#pragma once
// The one image buffer of the system: a rectangle of pixels in one of eleven
// formats, an optional palette and an optional ie8g alpha channel. Every row is
// reached through Scanline; row 0 is the top row whatever the store's order.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "image/TIEFileBuffer.h"
#include "image/TResampleFilter.h"

namespace murolux {

class TIEMask;

// Module settings of the image model, set once at start-up.
struct TIEImageSettings {
  int64_t DefaultMinFileSize = -1;  // -1: derived from physical memory
  bool UseDiskOnMemoryFailure = true;
  bool AutoFragmentBitmap = true;
  std::string DefaultTempDirectory;  // empty: the system's temporary folder
  int GrayWeightRed = 21;
  int GrayWeightGreen = 71;
  int GrayWeightBlue = 8;
  // Largest contiguous block the memory store asks for; a larger request
  // counts as an allocator failure (lets tests reach the fragment fallback).
  int64_t MaxContiguousBlock = INT64_MAX;
};
TIEImageSettings& IEGlobalSettings();

// Gray level of an RGB value with the current weights.
inline int GrayOf(int r, int g, int b) {
  const TIEImageSettings& s = IEGlobalSettings();
  return (r * s.GrayWeightRed + g * s.GrayWeightGreen + b * s.GrayWeightBlue) / 100;
}
inline int GrayOf(TRGB c) { return GrayOf(c.r, c.g, c.b); }

// Total physical memory in bytes, 0 when it cannot be read.
int64_t PhysicalMemorySize();

class TIEBitmap {
 public:
  TIEBitmap();
  TIEBitmap(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat);
  explicit TIEBitmap(const TIEBitmap& image);  // Create then Assign
  TIEBitmap& operator=(const TIEBitmap&) = delete;
  ~TIEBitmap();

  // An alpha channel: ie8g, all 255, Full.
  static std::unique_ptr<TIEBitmap> CreateAsAlphaChannel(int ImageWidth, int ImageHeight,
                                                         TIELocation ImageLocation);

  // --- geometry and storage ---
  // Keeps the pixels when nothing changed and no full reallocation is pending.
  // New pixels and palette entries are zero. False (size 0x0) on failure.
  bool Allocate(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat);
  void FreeImage(bool freeAlpha);
  bool IsEmpty() const { return fWidth == 0 || fHeight == 0 || fRowLen == 0 || fBitCount == 0; }

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  void SetWidth(int v);
  void SetHeight(int v);
  TIEPixelFormat PixelFormat() const { return fPixelFormat; }
  void SetPixelFormat(TIEPixelFormat v);
  int BitCount() const { return fBitCount; }
  int ChannelCount() const { return fChannelCount; }
  int RowLen() const { return fRowLen; }
  int Rowlen() const { return fRowLen; }
  int BitAlignment() const { return fBitAlignment; }
  void SetBitAlignment(int v);
  TIELocation Location() const { return fLocation; }
  void SetLocation(TIELocation v);
  TIEBitmapOrigin Origin() const { return fOrigin; }
  void SetOrigin(TIEBitmapOrigin v);
  int64_t MinFileSize() const { return fMinFileSize; }
  void SetMinFileSize(int64_t v) { fMinFileSize = v; }
  TIEMemoryAllocator MemoryAllocator() const { return fMemoryAllocator; }
  void SetMemoryAllocator(TIEMemoryAllocator v) { fMemoryAllocator = v; }
  int FragmentsCount() const { return int(fFragments.size()); }
  bool EncapsulatedFromMemory() const { return fEncapsulatedFromMemory; }
  bool EncapsulatedFromTBitmap() const { return fEncapsulatedFromTBitmap; }
  TIEDataAccess Access() const { return fAccess; }
  void SetAccess(TIEDataAccess v) { fAccess = v; }

  // Moves the whole store to Target (whose image is freed first); this bitmap is left empty.
  void SwitchTo(TIEBitmap& Target);
  // Allocate for a caller that writes every byte of every row: a memory block
  // that already holds exactly the bytes needed is kept, its contents as they were.
  bool AllocateKeepingStore(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat);
  // Exchanges the pixel stores (size, format, rows and their layout settings)
  // with Other; palette, alpha channel and the other settings stay.
  void ExchangeStore(TIEBitmap& Other);
  void Resize(int NewWidth, int NewHeight, double BackgroundValue, double AlphaValue, TIEHAlign HorizAlign,
              TIEVAlign VertAlign);
  void MoveRegion(int x1, int y1, int x2, int y2, int DstX, int DstY, double BackgroundValue, bool FillSource);

  // --- row access ---
  uint8_t* Scanline(int y) { return fRows[size_t(y)]; }
  const uint8_t* Scanline(int y) const { return fRows[size_t(y)]; }
  // Rows of every store stay valid until the store is rebuilt, so GetRow is Scanline.
  uint8_t* GetRow(int Row) { return Scanline(Row); }
  void FreeRow(int /*Row*/) {}

  bool PixelBit(int x, int y) const { return (Scanline(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }
  void SetPixelBit(int x, int y, bool v);
  uint8_t Pixel8(int x, int y) const { return Scanline(y)[x]; }
  void SetPixel8(int x, int y, uint8_t v);
  uint16_t Pixel16(int x, int y) const;
  void SetPixel16(int x, int y, uint16_t v);
  float Pixel32f(int x, int y) const;
  void SetPixel32f(int x, int y, float v);
  TCMYK PixelCMYK(int x, int y) const;
  void SetPixelCMYK(int x, int y, TCMYK v);
  TRGB Pixel24(int x, int y) const { return reinterpret_cast<const TRGB*>(Scanline(y))[x]; }
  TRGB* Pixel24Ptr(int x, int y) { return reinterpret_cast<TRGB*>(Scanline(y)) + x; }
  void SetPixel24(int x, int y, TRGB v);
  TRGB48 Pixel48(int x, int y) const;
  TRGB48* Pixel48Ptr(int x, int y) { return reinterpret_cast<TRGB48*>(Scanline(y)) + x; }
  void SetPixel48(int x, int y, TRGB48 v);
  TCIELab PixelLab(int x, int y) const;
  void SetPixelLab(int x, int y, TCIELab v);
  uint8_t AlphaPixel(int x, int y);  // creates the alpha channel when absent
  void SetAlphaPixel(int x, int y, uint8_t v);
  // The pixel as RGB, readable from every format.
  TRGB PixelRGB(int x, int y) const;

  // --- palette ---
  TRGB Palette(int index) const;
  void SetPalette(int index, TRGB v);
  TRGB* PaletteBuffer() { return fRGBPalette.empty() ? nullptr : fRGBPalette.data(); }
  const TRGB* PaletteBuffer() const { return fRGBPalette.empty() ? nullptr : fRGBPalette.data(); }
  int PaletteLength() const { return int(fRGBPalette.size()); }
  // Replaces the palette by n entries (zeroed beyond what is given).
  void SetPaletteEntries(const TRGB* entries, int n);
  void CopyPaletteTo(TIEBitmap& Dest) const;
  int PaletteUsed() const { return fPaletteUsed; }
  void SetPaletteUsed(int v) { fPaletteUsed = v; }

  // --- display and conversion settings ---
  TIEDitherMethod DefaultDitherMethod() const { return fDefaultDitherMethod; }
  void SetDefaultDitherMethod(TIEDitherMethod v) { fDefaultDitherMethod = v; }
  double BlackValue() const { return fBlackValue; }
  void SetBlackValue(double v) { fBlackValue = v; }
  double WhiteValue() const { return fWhiteValue; }
  void SetWhiteValue(double v) { fWhiteValue = v; }
  int Contrast() const { return fContrast; }
  void SetContrast(int v) { fContrast = v; }
  int ChannelOffset(int i) const { return fChannelOffset[i]; }
  void SetChannelOffset(int i, int v) { fChannelOffset[i] = v; }
  bool EnableChannelOffset() const { return fEnableChannelOffset; }
  void SetEnableChannelOffset(bool v) { fEnableChannelOffset = v; }
  bool Full() const { return fFull; }
  void SetFull(bool v) { fFull = v; }
  bool IsAlpha() const { return fIsAlpha; }
  void* UndoInfo() const { return fUndoInfo; }
  void SetUndoInfo(void* v) { fUndoInfo = v; }
  int CanvasCurrentAlpha() const { return fCanvasCurrentAlpha; }

  // --- whole-image operations ---
  void Fill(double Value);
  void FillRect(int x1, int y1, int x2, int y2, double Value);
  void Assign(const TIEBitmap& Source);
  void AssignImage(const TIEBitmap& Source);
  void CopyRectTo(TIEBitmap& Dest, int SrcX, int SrcY, int DstX, int DstY, int RectWidth, int RectHeight) const;
  void MergeAlphaRectTo(TIEBitmap& Dest, int SrcX, int SrcY, int DstX, int DstY, int RectWidth, int RectHeight);
  // Copies a caller's buffer read with the given origin and row length.
  bool CopyFromMemory(const void* SrcBuffer, int SrcWidth, int SrcHeight, TIEPixelFormat SrcPixelFormat,
                      TIEBitmapOrigin SrcOrigin, int SrcRowLen);
  // Adopts a caller's buffer (never freed by this bitmap).
  void EncapsulateMemory(void* mem, int bmpWidth, int bmpHeight, TIEPixelFormat bmpPixelFormat, bool DoFreeImage,
                         TIEBitmapOrigin Origin = TIEBitmapOrigin::ieboBOTTOMLEFT);

  // Alpha channel.
  TIEBitmap* AlphaChannel();  // creates it on first use
  const TIEBitmap* AlphaChannelIfAny() const { return fAlphaChannel.get(); }
  void SetAlphaChannel(std::unique_ptr<TIEBitmap> alpha);
  bool HasAlphaChannel() const { return fAlphaChannel != nullptr; }
  void RemoveAlphaChannel(bool Merge = false, TColor BackgroundColor = clWhite);
  void SyncFull();
  void SynchronizeRGBA(bool RGBAtoAlpha);

  bool IsGrayScale() const;
  bool IsAllBlack() const;

  // Fills this bitmap (already allocated in its target format) from Source.
  // False when a conversion the core cannot make yet was asked for.
  bool CopyAndConvertFormat(TIEBitmap& Source);

  // --- drawing ---
  // A scaled copy into an ie24RGB bitmap that also writes its alpha channel.
  // (Drawing with opacity and blend operations: layers/RenderToTIEBitmap.h.)
  void StretchRectTo(TIEBitmap& Dest, int xDst, int yDst, int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc,
                     int dySrc, TResampleFilter Filter, int Transparency);

  // Mask exchange.
  void CopyToTIEMask(TIEMask& Dest) const;
  void CopyFromTIEMask(const TIEMask* Source);
  void CopyWithMask1(TIEBitmap& Dest, TIEMask& SourceMask);
  void CopyWithMask1(TIEBitmap& Dest, TIEMask& SourceMask, TColor Background);
  void CopyWithMask2(TIEBitmap& Dest, TIEMask& DestMask);

  // Raw serialisation ("TIEBITMAPRAW").
  int64_t CalcRAWSize() const;
  std::vector<uint8_t> SaveRAWToBuffer() const;
  void SaveRAWToStream(std::ostream& Stream) const;
  // False and no change when the data is not a complete, valid raw stream.
  bool LoadRAWFromBuffer(const uint8_t* Buffer, size_t Size);
  bool LoadRAWFromStream(std::istream& Stream);

 private:
  void ResetStoreFields();
  // Allocate without keeping anything; a memory store is left uncleared unless zeroed.
  bool AllocateNew(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat, bool zeroed);
  bool AllocateStore(bool zeroed);
  bool AllocateMemoryStore(int64_t size, bool zeroed);
  bool AllocateFragments();
  bool AllocateFileStore(int64_t size);
  void BuildRowTable();
  uint8_t* StoredRow(int64_t storeIndex) const;
  void CopyRowsFrom(const TIEBitmap& other);  // the smaller row length and height
  // A new store of the given geometry with the old rows copied in top-left,
  // keeping palette, alpha channel and Full; false (nothing changed) on failure.
  bool RebuildStore(int width, int height, int alignment, TIELocation location);
  // New size for a bitmap with a store, the alpha channel following; unchanged on failure.
  void ChangeSize(int width, int height);
  // A size given before there is a store, allocated once format and size are known.
  void SetPendingSize(int width, int height);
  void FlipRowsInPlace();
  void FillRow(uint8_t* row, int x1, int x2, double Value, bool& full) const;

  TIEFileBuffer fmemmap;
  std::vector<TRGB> fRGBPalette;
  std::unique_ptr<TIEBitmap> fAlphaChannel;
  uint8_t* fMemory = nullptr;
  void* fRealMemory = nullptr;
  std::vector<void*> fFragments;
  int fRowsPerFragment = 0;
  std::vector<uint8_t*> fRows;  // address of each row as callers see it
  TIEBitmapOrigin fOrigin = TIEBitmapOrigin::ieboBOTTOMLEFT;
  int fWidth = 0, fHeight = 0, fBitCount = 0, fChannelCount = 0, fRowLen = 0;
  int fPendingWidth = 0, fPendingHeight = 0;  // a size set before there is a store
  TIEPixelFormat fPixelFormat = TIEPixelFormat::ienull;
  bool fIsAlpha = false;
  TIELocation fLocation = TIELocation::ieFile;
  bool fFull = false;
  bool fEncapsulatedFromTBitmap = false;
  bool fEncapsulatedFromMemory = false;
  int64_t fMinFileSize = 0;
  TIEDitherMethod fDefaultDitherMethod = TIEDitherMethod::ieThreshold;
  int fPaletteUsed = 256;
  double fBlackValue = 0, fWhiteValue = 0;
  int fChannelOffset[4] = {0, 0, 0, 0};
  bool fEnableChannelOffset = false;
  int fContrast = 0;
  int fBitAlignment = 32;
  TIEMemoryAllocator fMemoryAllocator = TIEMemoryAllocator::iemaAuto;
  bool fFullReallocate = true;
  void* fUndoInfo = nullptr;
  int fCanvasCurrentAlpha = -1;
  TIEDataAccess fAccess = iedRead | iedWrite;
};

}  // namespace murolux
