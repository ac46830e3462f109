/*
 * Implements the bitmap's store and its pixel operations. Allocation chooses among a 64-byte
 * aligned memory block, a set of memory fragments and a file mapping. BuildRowTable then maps each
 * logical row to its place in that store, according to the store kind and the origin. Geometry and
 * format changes build the new store in a temporary bitmap and move it over with SwitchTo, so a
 * failed rebuild leaves the old image, while palette and alpha are carried across by hand. fFull
 * records whether every pixel is at its format's maximum and is cleared by lower writes;
 * fFullReallocate forces the next Allocate to build a new store.
 */
#include "image/TIEBitmap.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "image/ColorSpace.h"
#include "image/HugePages.h"
#include "image/Limits.h"

namespace murolux {

using enum TIEPixelFormat;

// One settings object shared by every bitmap, created on first use.
TIEImageSettings& IEGlobalSettings() {
  static TIEImageSettings settings;
  return settings;
}

int64_t PhysicalMemorySize() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf reports -1 for an unavailable value; 0 then stands for unknown.
  if (pages <= 0 || pageSize <= 0) return 0;
  return int64_t(pages) * pageSize;
}

namespace {

int64_t InitialMinFileSize() {
  const int64_t preset = IEGlobalSettings().DefaultMinFileSize;
  // -1 means no preset, so the threshold follows the machine's memory.
  if (preset != -1) return preset;
  const int64_t mem = PhysicalMemorySize();
  // With unknown memory, the threshold is 32 MiB.
  if (mem <= 0) return 0x2000000;
  // An image larger than about 77 percent of physical memory goes to a file: 16 GiB gives a
  // threshold of about 12.3 GiB.
  return ClampToInt64(double(mem) / 1.3);
}

// Block of size bytes plus slack, zeroed unless asked otherwise, or null;
// requests above the configured contiguous limit fail as an allocator would.
void* AllocateBlock(int64_t size, bool zeroed = true) {
  // Requests above MaxContiguousBlock fail as an allocator would, which sends AllocateStore on to
  // fragments or a file.
  if (size <= 0 || size > IEGlobalSettings().MaxContiguousBlock) return nullptr;
  void* block = zeroed ? std::calloc(size_t(size), 1) : std::malloc(size_t(size));
  // IEAdviseHugePages ignores null and any block under 4 MiB.
  IEAdviseHugePages(block, size_t(size));
  return block;
}

// Floor division by 256 for values that may be negative.
inline int FloorDiv256(int v) { return v >> 8; }

// Unaligned load and store of the pixel at column x of a row of T-sized pixels.
template <typename T>
T LoadPixel(const uint8_t* row, int x) {
  T v;
  // memcpy places no alignment requirement on the pixel address.
  std::memcpy(&v, row + sizeof(T) * size_t(x), sizeof(T));
  return v;
}
template <typename T>
void StorePixel(uint8_t* row, int x, const T& v) {
  std::memcpy(row + sizeof(T) * size_t(x), &v, sizeof(T));
}

// Decides whether a fill value is the format's maximum. For ie1g any non-zero value counts, for
// ie32f exactly 1.0, and for each colour format white in the low 24 bits, such as 0xFFFFFF.
bool IsMaxOfFormat(TIEPixelFormat f, int64_t v, double value) {
  switch (f) {
    case ie1g:
      return v != 0;
    case ie8p:
    case ie8g:
      return (v & 0xFF) == 255;
    case ie16g:
      return (v & 0xFFFF) == 65535;
    case ie32f:
      return value == 1.0;
    default:
      return (v & 0xFFFFFF) == 0xFFFFFF;
  }
}

}  // namespace

// ---------------------------------------------------------------- lifetime

TIEBitmap::TIEBitmap() : fMinFileSize(InitialMinFileSize()) {}

// A failed Allocate leaves an empty bitmap; the constructor does not report it.
TIEBitmap::TIEBitmap(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat) : TIEBitmap() {
  Allocate(ImageWidth, ImageHeight, ImagePixelFormat);
}

TIEBitmap::TIEBitmap(const TIEBitmap& image) : TIEBitmap() { Assign(image); }

TIEBitmap::~TIEBitmap() { FreeImage(true); }

// The ieTBitmap location is not kept for the channel, which is stored in memory instead. The
// channel starts fully opaque, and a failed allocation returns an empty bitmap.
std::unique_ptr<TIEBitmap> TIEBitmap::CreateAsAlphaChannel(int ImageWidth, int ImageHeight,
                                                           TIELocation ImageLocation) {
  auto alpha = std::make_unique<TIEBitmap>();
  alpha->fIsAlpha = true;
  alpha->fLocation = ImageLocation == TIELocation::ieTBitmap ? TIELocation::ieMemory : ImageLocation;
  if (alpha->Allocate(ImageWidth, ImageHeight, ie8g)) alpha->Fill(255);
  return alpha;
}

// ---------------------------------------------------------------- store

void TIEBitmap::ResetStoreFields() {
  fmemmap.DeAllocate();
  // Memory handed in through EncapsulateMemory belongs to its caller and is not freed.
  if (fRealMemory && !fEncapsulatedFromMemory) std::free(fRealMemory);
  fRealMemory = nullptr;
  fMemory = nullptr;
  for (void* f : fFragments) std::free(f);
  fFragments.clear();
  fRowsPerFragment = 0;
  fRows.clear();
  fEncapsulatedFromMemory = false;
  fEncapsulatedFromTBitmap = false;
  fWidth = fHeight = fBitCount = fChannelCount = fRowLen = 0;
}

void TIEBitmap::FreeImage(bool freeAlpha) {
  fRGBPalette.clear();
  ResetStoreFields();
  // The palette is cleared in every case; the alpha channel only on request.
  if (freeAlpha) fAlphaChannel.reset();
  fFull = false;
}

bool TIEBitmap::Allocate(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat) {
  // The same size and format keep the old store and its pixels, which are not cleared.
  // fFullReallocate forces a new, zeroed store.
  if (!fFullReallocate && !IsEmpty() && ImageWidth == fWidth && ImageHeight == fHeight &&
      ImagePixelFormat == fPixelFormat)
    return true;
  return AllocateNew(ImageWidth, ImageHeight, ImagePixelFormat, true);
}

bool TIEBitmap::AllocateNew(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat, bool zeroed) {
  // Palette and alpha channel are dropped along with the old store.
  FreeImage(true);
  fPendingWidth = fPendingHeight = 0;
  fPixelFormat = ImagePixelFormat;
  fWidth = ImageWidth;
  fHeight = ImageHeight;
  const bool ok = AllocateStore(zeroed);
  if (!ok) {
    // After a failure the bitmap is empty but still carries the requested format.
    FreeImage(true);
  }
  fFullReallocate = false;
  return ok;
}

bool TIEBitmap::AllocateStore(bool zeroed) {
  if (fWidth <= 0 || fHeight <= 0 || fPixelFormat == ienull || !ImageSizeAllowed(fWidth, fHeight)) return false;
  if (fLocation == TIELocation::ieTBitmap) {
    // The platform-bitmap store holds only what such a bitmap can: 1, 8, 24 and 32 bits.
    switch (fPixelFormat) {
      case ie16g:
        // ie16g is stored as ie8g here, so the bitmap may end up in a different format than the
        // one asked for.
        fPixelFormat = ie8g;
        break;
      case ie32f:
      case ieCMYK:
      case ie48RGB:
      case ieCIELab:
        return false;
      default:
        break;
    }
  }
  // An ie8p image always starts with 256 black entries.
  if (fPixelFormat == ie8p) fRGBPalette.assign(256, TRGB{});
  const int bits = BitsPerPixelOf(fPixelFormat);
  const auto rowLen = CheckedRowLen(fWidth, bits, fBitAlignment);
  if (!rowLen) return false;
  const auto size = CheckedMul(*rowLen, fHeight);
  if (!size) return false;
  const int width = fWidth, height = fHeight;
  fBitCount = bits;
  fChannelCount = ChannelsOf(fPixelFormat);
  fRowLen = int(*rowLen);

  // fMinFileSize is the threshold between the two stores. With 32 MiB, a 10 MiB image asked for on
  // file goes to memory, and a 40 MiB image asked for in memory goes to a file.
  if (fLocation == TIELocation::ieFile && *size < fMinFileSize) fLocation = TIELocation::ieMemory;
  if (fLocation == TIELocation::ieMemory && *size > fMinFileSize) fLocation = TIELocation::ieFile;

  bool ok = false;
  if (fLocation == TIELocation::ieFile) {
    ok = AllocateFileStore(*size);
    // A failed file store falls back to memory.
    if (!ok) fLocation = TIELocation::ieMemory;
  }
  if (!ok) {
    ok = AllocateMemoryStore(*size, zeroed);
    // The fallbacks run in order: one block, then fragments, then a file, each only when the
    // settings allow it.
    if (!ok && fLocation == TIELocation::ieMemory && IEGlobalSettings().AutoFragmentBitmap)
      ok = AllocateFragments();
    if (!ok && fLocation == TIELocation::ieMemory && IEGlobalSettings().UseDiskOnMemoryFailure) {
      fLocation = TIELocation::ieFile;
      ok = AllocateFileStore(*size);
    }
  }
  if (!ok) return false;
  fWidth = width;
  fHeight = height;
  // fRows must point into the new store before any row is read.
  BuildRowTable();
  fFull = false;
  return true;
}

bool TIEBitmap::AllocateMemoryStore(int64_t size, bool zeroed) {
  // 128 spare bytes: 64 for the alignment step and at least 64 after the last row.
  void* block = AllocateBlock(size + 128, zeroed);
  if (!block) return false;
  fRealMemory = block;
  const uintptr_t p = reinterpret_cast<uintptr_t>(block);
  // Moves up past the next 64-byte boundary by 1 to 64 bytes: a block at 0x1010 gives 0x1040. This
  // leaves at least 64 spare bytes after the last row.
  fMemory = reinterpret_cast<uint8_t*>((p + 64) & ~uintptr_t(63));
  return true;
}

bool TIEBitmap::AllocateFragments() {
  // Tries 4 fragments, then 8, 16 and so on: a 1000-row image gets 250 rows per fragment, then
  // 125. It stops once fragments would fall under 10 MiB, or once each fragment would hold a
  // single row.
  for (int64_t k = 4;; k *= 2) {
    const int64_t rowsPerFragment = (fHeight + k - 1) / k;
    const int64_t fragmentSize = rowsPerFragment * fRowLen;
    if (k > 4 && fragmentSize < 0xA00000) return false;
    const int64_t blocks = (fHeight + rowsPerFragment - 1) / rowsPerFragment;
    bool ok = true;
    for (int64_t i = 0; i < blocks && ok; ++i) {
      // Fragments are always zeroed; AllocateStore's zeroed flag does not reach here.
      void* b = AllocateBlock(fragmentSize);
      if (b) fFragments.push_back(b);
      else ok = false;
    }
    if (ok) {
      fRowsPerFragment = int(rowsPerFragment);
      return true;
    }
    // A partial set is freed before the next, smaller try.
    for (void* f : fFragments) std::free(f);
    fFragments.clear();
    if (k >= fHeight) return false;
  }
}

bool TIEBitmap::AllocateFileStore(int64_t size) {
  return fmemmap.AllocateFile(size, "IMG", true, IEGlobalSettings().DefaultTempDirectory);
}

uint8_t* TIEBitmap::StoredRow(int64_t storeIndex) const {
  // Fragment storeIndex / fRowsPerFragment holds the row at offset storeIndex % fRowsPerFragment.
  // With 250 rows per fragment, row 600 is row 100 of fragment 2.
  if (!fFragments.empty())
    return static_cast<uint8_t*>(fFragments[size_t(storeIndex / fRowsPerFragment)]) +
           (storeIndex % fRowsPerFragment) * fRowLen;
  // A file mapping takes precedence over fMemory.
  uint8_t* base = fmemmap.IsAllocated() ? fmemmap.Data() : fMemory;
  return base + storeIndex * fRowLen;
}

void TIEBitmap::BuildRowTable() {
  // A contiguous memory block is bottom-up by default (like a device-independent
  // bitmap); fragments and files are top-down by default. TOPLEFT mirrors both.
  const bool contiguousMemory = fFragments.empty() && !fmemmap.IsAllocated();
  // Rows run bottom-up when a contiguous block has origin BOTTOMLEFT, or a fragmented or file
  // store has origin TOPLEFT. Logical row 0 is then the last stored row.
  const bool bottomUp = contiguousMemory == (fOrigin == TIEBitmapOrigin::ieboBOTTOMLEFT);
  fRows.resize(size_t(fHeight));
  for (int y = 0; y < fHeight; ++y) fRows[size_t(y)] = StoredRow(bottomUp ? fHeight - 1 - y : y);
}

void TIEBitmap::CopyRowsFrom(const TIEBitmap& other) {
  const int rows = std::min(fHeight, other.fHeight);
  // Only what both images hold is copied, so differing sizes or alignments copy the overlap of
  // each row.
  const size_t len = size_t(std::min(fRowLen, other.fRowLen));
  auto copy = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) std::memcpy(Scanline(y), other.Scanline(y), len);
  };
  // One core alone does not fill the memory's bandwidth, so a large copy is shared with a second.
  constexpr size_t kSharedCopyBytes = size_t(16) << 20;
  if (size_t(rows) * len >= kSharedCopyBytes && std::thread::hardware_concurrency() > 1) {
    std::thread lower;
    try {
      // The second thread takes the lower half. If it cannot be started, this thread copies
      // everything.
      lower = std::thread(copy, rows / 2, rows);
    } catch (const std::system_error&) {
      // No thread to be had: this one copies every row.
    }
    copy(0, lower.joinable() ? rows / 2 : rows);
    // Joined before returning, because copy captures locals by reference.
    if (lower.joinable()) lower.join();
    return;
  }
  copy(0, rows);
}

void TIEBitmap::FlipRowsInPlace() {
  std::vector<uint8_t> tmp(static_cast<size_t>(fRowLen));
  // Swaps row contents end for end through the current row table; the middle row of an odd height
  // stays where it is.
  for (int y = 0, z = fHeight - 1; y < z; ++y, --z) {
    std::memcpy(tmp.data(), Scanline(y), tmp.size());
    std::memcpy(Scanline(y), Scanline(z), tmp.size());
    std::memcpy(Scanline(z), tmp.data(), tmp.size());
  }
}

// Moves this bitmap's store, palette and alpha to Target and leaves this one empty. Preferences
// are copied but not reset here. Black and white values, channel offsets and contrast do not move.
void TIEBitmap::SwitchTo(TIEBitmap& Target) {
  if (&Target == this) return;
  Target.FreeImage(true);
  Target.fmemmap = std::move(fmemmap);
  Target.fMemory = std::exchange(fMemory, nullptr);
  Target.fRealMemory = std::exchange(fRealMemory, nullptr);
  Target.fFragments = std::exchange(fFragments, {});
  Target.fRowsPerFragment = std::exchange(fRowsPerFragment, 0);
  Target.fRows = std::exchange(fRows, {});
  Target.fWidth = std::exchange(fWidth, 0);
  Target.fHeight = std::exchange(fHeight, 0);
  Target.fBitCount = std::exchange(fBitCount, 0);
  Target.fChannelCount = std::exchange(fChannelCount, 0);
  Target.fRowLen = std::exchange(fRowLen, 0);
  Target.fPixelFormat = std::exchange(fPixelFormat, ienull);
  Target.fLocation = fLocation;
  Target.fOrigin = std::exchange(fOrigin, TIEBitmapOrigin::ieboBOTTOMLEFT);
  Target.fEncapsulatedFromMemory = std::exchange(fEncapsulatedFromMemory, false);
  Target.fEncapsulatedFromTBitmap = std::exchange(fEncapsulatedFromTBitmap, false);
  Target.fRGBPalette = std::exchange(fRGBPalette, {});
  Target.fAlphaChannel = std::move(fAlphaChannel);
  Target.fFull = std::exchange(fFull, false);
  Target.fDefaultDitherMethod = fDefaultDitherMethod;
  Target.fBitAlignment = fBitAlignment;
  Target.fMemoryAllocator = fMemoryAllocator;
  Target.fPaletteUsed = fPaletteUsed;
  // Both sides must build a new store on their next Allocate.
  Target.fFullReallocate = true;
  fFullReallocate = true;
}

// Reuses the plain memory block, without zeroing, for a new geometry of the same total byte size:
// at 32-bit alignment, 100x100 ie24RGB and 300x100 ie8g both need 30000 bytes. Any other case,
// encapsulated memory, fragments and files included, goes through Allocate.
bool TIEBitmap::AllocateKeepingStore(int ImageWidth, int ImageHeight, TIEPixelFormat ImagePixelFormat) {
  const bool plainMemory = fRealMemory && !fEncapsulatedFromMemory && fFragments.empty() &&
                           !fmemmap.IsAllocated() && fLocation == TIELocation::ieMemory;
  if (!plainMemory || ImageWidth <= 0 || ImageHeight <= 0 || ImagePixelFormat == ienull ||
      !ImageSizeAllowed(ImageWidth, ImageHeight))
    return Allocate(ImageWidth, ImageHeight, ImagePixelFormat);
  const int bits = BitsPerPixelOf(ImagePixelFormat);
  const auto rowLen = CheckedRowLen(ImageWidth, bits, fBitAlignment);
  const auto size = rowLen ? CheckedMul(*rowLen, ImageHeight) : std::nullopt;
  if (!size || *size != int64_t(fRowLen) * fHeight) return Allocate(ImageWidth, ImageHeight, ImagePixelFormat);
  fRGBPalette.clear();
  // The old image's alpha and palette do not belong to the new geometry.
  fAlphaChannel.reset();
  if (ImagePixelFormat == ie8p) fRGBPalette.assign(256, TRGB{});
  fPendingWidth = fPendingHeight = 0;
  fPixelFormat = ImagePixelFormat;
  fWidth = ImageWidth;
  fHeight = ImageHeight;
  fBitCount = bits;
  fChannelCount = ChannelsOf(ImagePixelFormat);
  fRowLen = int(*rowLen);
  BuildRowTable();
  fFull = false;
  fFullReallocate = false;
  return true;
}

// Swaps store and geometry only; palette, alpha channel and the remaining preferences stay with
// each bitmap.
void TIEBitmap::ExchangeStore(TIEBitmap& Other) {
  if (&Other == this) return;
  std::swap(fmemmap, Other.fmemmap);
  std::swap(fMemory, Other.fMemory);
  std::swap(fRealMemory, Other.fRealMemory);
  std::swap(fFragments, Other.fFragments);
  std::swap(fRowsPerFragment, Other.fRowsPerFragment);
  std::swap(fRows, Other.fRows);
  std::swap(fWidth, Other.fWidth);
  std::swap(fHeight, Other.fHeight);
  std::swap(fBitCount, Other.fBitCount);
  std::swap(fChannelCount, Other.fChannelCount);
  std::swap(fRowLen, Other.fRowLen);
  std::swap(fPixelFormat, Other.fPixelFormat);
  std::swap(fLocation, Other.fLocation);
  std::swap(fOrigin, Other.fOrigin);
  std::swap(fBitAlignment, Other.fBitAlignment);
  std::swap(fEncapsulatedFromMemory, Other.fEncapsulatedFromMemory);
  std::swap(fEncapsulatedFromTBitmap, Other.fEncapsulatedFromTBitmap);
  std::swap(fFull, Other.fFull);
  std::swap(fFullReallocate, Other.fFullReallocate);
}

// ---------------------------------------------------------------- geometry setters

namespace {
// A bitmap with the same storage preferences as ref, for rebuilding ref's store.
std::unique_ptr<TIEBitmap> StoreLike(const TIEBitmap& ref) {
  auto b = std::make_unique<TIEBitmap>();
  b->SetMinFileSize(ref.MinFileSize());
  b->SetMemoryAllocator(ref.MemoryAllocator());
  b->SetBitAlignment(ref.BitAlignment());
  // Location and origin are set while the bitmap is empty, so they only take effect at its first
  // Allocate.
  b->SetLocation(ref.Location());
  b->SetOrigin(ref.Origin());
  return b;
}
}  // namespace

// Builds the new store in a temporary first, so a failure returns false and leaves this bitmap
// unchanged. Rows are copied as far as both sizes reach. Palette, alpha and fFull are saved across
// SwitchTo, which would otherwise replace them.
bool TIEBitmap::RebuildStore(int width, int height, int alignment, TIELocation location) {
  auto tmp = StoreLike(*this);
  tmp->fBitAlignment = alignment;
  tmp->fLocation = location;
  if (!tmp->Allocate(width, height, fPixelFormat)) return false;
  tmp->CopyRowsFrom(*this);
  std::vector<TRGB> palette = std::move(fRGBPalette);
  auto alpha = std::move(fAlphaChannel);
  const bool full = fFull;
  tmp->SwitchTo(*this);
  fRGBPalette = std::move(palette);
  fAlphaChannel = std::move(alpha);
  fFull = full;
  return true;
}

// An empty bitmap remembers the size and allocates only once width, height and a format are all
// set, whichever setter comes last.
void TIEBitmap::SetPendingSize(int width, int height) {
  fPendingWidth = width;
  fPendingHeight = height;
  if (fPixelFormat != ienull && fPendingWidth > 0 && fPendingHeight > 0)
    Allocate(fPendingWidth, fPendingHeight, fPixelFormat);
}

void TIEBitmap::ChangeSize(int width, int height) {
  // The alpha is resized first; if it cannot be, the image keeps its size too.
  if (fAlphaChannel) {
    fAlphaChannel->ChangeSize(width, height);
    // No store for the alpha: nothing changes.
    if (fAlphaChannel->Width() != width || fAlphaChannel->Height() != height) return;
  }
  // If the image cannot be rebuilt, the alpha is resized back, so the two keep matching sizes.
  if (RebuildStore(width, height, fBitAlignment, fLocation)) fFull = false;
  else if (fAlphaChannel) fAlphaChannel->ChangeSize(fWidth, fHeight);
}

void TIEBitmap::SetWidth(int v) {
  if (IsEmpty()) return SetPendingSize(v, fPendingHeight);
  if (v != fWidth) ChangeSize(v, fHeight);
}

void TIEBitmap::SetHeight(int v) {
  if (IsEmpty()) return SetPendingSize(fPendingWidth, v);
  if (v != fHeight) ChangeSize(fWidth, v);
}

void TIEBitmap::SetPixelFormat(TIEPixelFormat v) {
  if (v == fPixelFormat) return;
  if (IsEmpty()) {
    fPixelFormat = v;
    return SetPendingSize(fPendingWidth, fPendingHeight);
  }
  auto tmp = StoreLike(*this);
  tmp->fPaletteUsed = fPaletteUsed;
  tmp->fDefaultDitherMethod = fDefaultDitherMethod;
  tmp->fBlackValue = fBlackValue;
  tmp->fWhiteValue = fWhiteValue;
  // Conversion to ienull, or a failed allocation or conversion, leaves the bitmap as it was.
  if (v == ienull || !tmp->Allocate(fWidth, fHeight, v)) return;
  if (!tmp->CopyAndConvertFormat(*this)) return;
  auto alpha = std::move(fAlphaChannel);
  // An alpha channel produced by the conversion replaces the old one; otherwise the old one is
  // kept.
  if (tmp->fAlphaChannel) alpha = std::move(tmp->fAlphaChannel);
  tmp->SwitchTo(*this);
  fAlphaChannel = std::move(alpha);
  fFullReallocate = false;
}

void TIEBitmap::SetBitAlignment(int v) {
  if (v != 8 && v != 16 && v != 32) return;
  // Set even for an unchanged alignment, so the next Allocate builds a fresh store.
  fFullReallocate = true;
  if (v == fBitAlignment) return;
  if (IsEmpty()) {
    fBitAlignment = v;
    return;
  }
  RebuildStore(fWidth, fHeight, v, fLocation);
  fFullReallocate = true;
}

void TIEBitmap::SetLocation(TIELocation v) {
  if (v == fLocation) return;
  if (IsEmpty()) {
    fLocation = v;
    return;
  }
  RebuildStore(fWidth, fHeight, fBitAlignment, v);
}

void TIEBitmap::SetOrigin(TIEBitmapOrigin v) {
  if (v == fOrigin) return;
  // The rows are reversed in the store, and the row table is then rebuilt for the new origin,
  // which reverses the mapping as well.
  if (!IsEmpty()) FlipRowsInPlace();
  fOrigin = v;
  if (!IsEmpty()) BuildRowTable();
}

void TIEBitmap::MoveRegion(int x1, int y1, int x2, int y2, int DstX, int DstY, double BackgroundValue,
                           bool FillSource) {
  if (IsEmpty()) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, fWidth - 1);
  y2 = std::min(y2, fHeight - 1);
  if (x2 < x1 || y2 < y1) return;
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // A temporary copy lets source and destination overlap. With FillSource, the source is cleared
  // before the copy is put back.
  TIEBitmap tmp;
  tmp.SetLocation(TIELocation::ieMemory);
  if (!tmp.Allocate(w, h, fPixelFormat)) return;
  CopyRectTo(tmp, x1, y1, 0, 0, w, h);
  if (FillSource) FillRect(x1, y1, x2, y2, BackgroundValue);
  tmp.CopyRectTo(*this, 0, 0, DstX, DstY, w, h);
  fFull = false;
}

void TIEBitmap::Resize(int NewWidth, int NewHeight, double BackgroundValue, double AlphaValue,
                       TIEHAlign HorizAlign, TIEVAlign VertAlign) {
  if (IsEmpty() || NewWidth <= 0 || NewHeight <= 0) return;
  const int W = fWidth, H = fHeight;
  // Before shrinking, bring the part the alignment keeps to the top-left corner.
  auto shrinkStep = [&](TIEBitmap& b, double bg) {
    if (NewWidth < W) {
      const int d = W - NewWidth;
      // Centre keeps the middle part: width 100 to 60 moves columns 20 to 79 to the left edge.
      if (HorizAlign == TIEHAlign::iehCenter) b.MoveRegion(d / 2, 0, d / 2 + NewWidth - 1, H - 1, 0, 0, bg, true);
      else if (HorizAlign == TIEHAlign::iehRight) b.MoveRegion(W - NewWidth, 0, W - 1, H - 1, 0, 0, bg, true);
    }
    if (NewHeight < H) {
      const int d = H - NewHeight;
      if (VertAlign == TIEVAlign::ievCenter) b.MoveRegion(0, d / 2, W - 1, d / 2 + NewHeight - 1, 0, 0, bg, true);
      else if (VertAlign == TIEVAlign::ievBottom) b.MoveRegion(0, H - NewHeight, W - 1, H - 1, 0, 0, bg, true);
    }
  };
  auto growStep = [&](TIEBitmap& b, double bg) {
    if (W < NewWidth) {
      // The new area is filled first, then the old image moves to its aligned place. Width 60 to
      // 100 centred moves columns 0 to 59 to 20 and fills the columns left behind.
      b.FillRect(W, 0, NewWidth - 1, b.Height() - 1, bg);
      if (HorizAlign == TIEHAlign::iehCenter)
        b.MoveRegion(0, 0, W - 1, std::min(H, NewHeight) - 1, (NewWidth - W) / 2, 0, bg, true);
      else if (HorizAlign == TIEHAlign::iehRight)
        b.MoveRegion(0, 0, W - 1, std::min(H, NewHeight) - 1, NewWidth - W, 0, bg, true);
    }
    if (H < NewHeight) {
      b.FillRect(0, H, b.Width() - 1, NewHeight - 1, bg);
      if (VertAlign == TIEVAlign::ievCenter)
        b.MoveRegion(0, 0, b.Width() - 1, H - 1, 0, (NewHeight - H) / 2, bg, true);
      else if (VertAlign == TIEVAlign::ievBottom)
        b.MoveRegion(0, 0, b.Width() - 1, H - 1, 0, NewHeight - H, bg, true);
    }
  };
  shrinkStep(*this, BackgroundValue);
  if (fAlphaChannel) shrinkStep(*fAlphaChannel, AlphaValue);
  // SetWidth and SetHeight crop or extend while keeping the top-left part.
  SetWidth(NewWidth);
  SetHeight(NewHeight);
  // Without a store of the new size, moving rows about would only destroy them.
  if (fWidth != NewWidth || fHeight != NewHeight) return;
  growStep(*this, BackgroundValue);
  if (fAlphaChannel) growStep(*fAlphaChannel, AlphaValue);
  fFull = false;
}

// ---------------------------------------------------------------- pixels

void TIEBitmap::SetPixelBit(int x, int y, bool v) {
  // Bits run from the high bit of each byte, so column 0 is 0x80.
  uint8_t& byte = Scanline(y)[x >> 3];
  const uint8_t mask = uint8_t(0x80 >> (x & 7));
  if (v) {
    byte |= mask;
  } else {
    byte &= uint8_t(~mask);
    // Clearing a bit clears fFull; setting one never sets it, which is left to SyncFull.
    fFull = false;
  }
}

void TIEBitmap::SetPixel8(int x, int y, uint8_t v) {
  Scanline(y)[x] = v;
  if (v < 255) fFull = false;
}

uint16_t TIEBitmap::Pixel16(int x, int y) const { return LoadPixel<uint16_t>(Scanline(y), x); }

void TIEBitmap::SetPixel16(int x, int y, uint16_t v) {
  StorePixel(Scanline(y), x, v);
  if (v < 65535) fFull = false;
}

float TIEBitmap::Pixel32f(int x, int y) const { return LoadPixel<float>(Scanline(y), x); }

void TIEBitmap::SetPixel32f(int x, int y, float v) {
  StorePixel(Scanline(y), x, v);
  // Written so that NaN clears fFull as well.
  if (!(v >= 1.0f)) fFull = false;
}

TCMYK TIEBitmap::PixelCMYK(int x, int y) const { return LoadPixel<TCMYK>(Scanline(y), x); }

void TIEBitmap::SetPixelCMYK(int x, int y, TCMYK v) {
  StorePixel(Scanline(y), x, v);
  if (!(v == TCMYK{255, 255, 255, 255})) fFull = false;
}

void TIEBitmap::SetPixel24(int x, int y, TRGB v) {
  reinterpret_cast<TRGB*>(Scanline(y))[x] = v;
  if (!(v == TRGB{255, 255, 255})) fFull = false;
}

TRGB48 TIEBitmap::Pixel48(int x, int y) const { return LoadPixel<TRGB48>(Scanline(y), x); }

void TIEBitmap::SetPixel48(int x, int y, TRGB48 v) {
  StorePixel(Scanline(y), x, v);
  if (!(v == TRGB48{65535, 65535, 65535})) fFull = false;
}

TCIELab TIEBitmap::PixelLab(int x, int y) const { return LoadPixel<TCIELab>(Scanline(y), x); }

void TIEBitmap::SetPixelLab(int x, int y, TCIELab v) {
  StorePixel(Scanline(y), x, v);
  // Lab values never count as full.
  fFull = false;
}

uint8_t TIEBitmap::AlphaPixel(int x, int y) {
  // Reading creates an opaque channel when there is none; 255 comes back only when none can be
  // made.
  TIEBitmap* a = AlphaChannel();
  return a ? a->Pixel8(x, y) : 255;
}

void TIEBitmap::SetAlphaPixel(int x, int y, uint8_t v) {
  TIEBitmap* a = AlphaChannel();
  if (!a) return;
  a->Scanline(y)[x] = v;
  if (v < 255) {
    a->fFull = false;
    fFull = false;
  }
}

TRGB TIEBitmap::PixelRGB(int x, int y) const {
  auto gray = [](int v) { return TRGB{uint8_t(v), uint8_t(v), uint8_t(v)}; };
  switch (fPixelFormat) {
    case ie1g:
      return gray(PixelBit(x, y) ? 255 : 0);
    case ie8p:
      return Palette(Pixel8(x, y));
    case ie8g:
      return gray(Pixel8(x, y));
    case ie16g:
      // The high byte of the 16-bit value.
      return gray(Pixel16(x, y) >> 8);
    case ie24RGB:
      return Pixel24(x, y);
    case ie32f:
      // Scaled, truncated and clamped: 0.5 gives 127.
      return gray(TruncClamp(double(Pixel32f(x, y)) * 255, 0, 255));
    case ieCMYK:
      return IECMYK2RGB(PixelCMYK(x, y));
    case ie48RGB: {
      const TRGB48 p = Pixel48(x, y);
      // TRGB48 holds red first and TRGB blue first, so the fields are matched by name and each
      // keeps its high byte.
      return TRGB{uint8_t(p.b >> 8), uint8_t(p.g >> 8), uint8_t(p.r >> 8)};
    }
    case ieCIELab:
      return IECIELab2RGB(PixelLab(x, y));
    case ie32RGB: {
      const uint8_t* p = Scanline(y) + 4 * size_t(x);
      // The first three bytes are blue, green and red; the fourth is not read.
      return TRGB{p[0], p[1], p[2]};
    }
    case ienull:
      break;
  }
  return TRGB{};
}

// ---------------------------------------------------------------- palette

TRGB TIEBitmap::Palette(int index) const {
  // An out-of-range index reads black.
  if (index < 0 || index >= PaletteLength()) return TRGB{};
  return fRGBPalette[size_t(index)];
}

void TIEBitmap::SetPalette(int index, TRGB v) {
  if (index < 0 || index >= PaletteLength()) return;
  fRGBPalette[size_t(index)] = v;
}

void TIEBitmap::SetPaletteEntries(const TRGB* entries, int n) {
  fRGBPalette.assign(size_t(std::max(n, 0)), TRGB{});
  if (entries && n > 0) std::copy(entries, entries + n, fRGBPalette.begin());
}

// A source without a palette gives Dest an empty palette with PaletteUsed 256.
void TIEBitmap::CopyPaletteTo(TIEBitmap& Dest) const {
  if (&Dest == this) return;
  Dest.fRGBPalette.clear();
  Dest.fPaletteUsed = 256;
  if (!fRGBPalette.empty()) {
    Dest.fRGBPalette = fRGBPalette;
    Dest.fPaletteUsed = fPaletteUsed;
  }
}

// ---------------------------------------------------------------- fill

void TIEBitmap::FillRow(uint8_t* row, int x1, int x2, double Value, bool& full) const {
  // Value is the integer itself for integer formats and a TColor 0x00BBGGRR for colour formats;
  // ie32f takes it as a float. For example, 0x0000FF fills ie24RGB with red.
  const int64_t v = ClampToInt64(Value);
  full = IsMaxOfFormat(fPixelFormat, v, Value);
  const TRGB rgb = TColor2TRGB(TColor(v & 0xFFFFFF));
  switch (fPixelFormat) {
    case ie1g:
      for (int x = x1; x <= x2; ++x) {
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        if (v != 0) row[x >> 3] |= mask;
        else row[x >> 3] &= uint8_t(~mask);
      }
      break;
    case ie8p:
    case ie8g:
      std::memset(row + x1, int(v & 0xFF), size_t(x2 - x1 + 1));
      break;
    case ie16g: {
      const uint16_t w = uint16_t(v & 0xFFFF);
      for (int x = x1; x <= x2; ++x) StorePixel(row, x, w);
      break;
    }
    case ie24RGB: {
      TRGB* p = reinterpret_cast<TRGB*>(row);
      std::fill(p + x1, p + x2 + 1, rgb);
      break;
    }
    case ie32f: {
      const float f = float(Value);
      for (int x = x1; x <= x2; ++x) StorePixel(row, x, f);
      break;
    }
    case ieCMYK: {
      const TCMYK c = IERGB2CMYK(rgb);
      for (int x = x1; x <= x2; ++x) StorePixel(row, x, c);
      break;
    }
    case ie48RGB: {
      // Multiplying by 257 maps 255 to 65535 and 0 to 0.
      const TRGB48 w{uint16_t(rgb.r * 257), uint16_t(rgb.g * 257), uint16_t(rgb.b * 257)};
      for (int x = x1; x <= x2; ++x) StorePixel(row, x, w);
      break;
    }
    case ieCIELab: {
      const TCIELab l = IERGB2CIELab(rgb);
      for (int x = x1; x <= x2; ++x) StorePixel(row, x, l);
      break;
    }
    case ie32RGB:
      // The fourth byte is left as it is.
      for (int x = x1; x <= x2; ++x) {
        uint8_t* p = row + 4 * size_t(x);
        p[0] = rgb.b;
        p[1] = rgb.g;
        p[2] = rgb.r;
      }
      break;
    case ienull:
      break;
  }
}

void TIEBitmap::Fill(double Value) {
  if (IsEmpty()) return;
  bool full = false;
  if (fPixelFormat == ie1g || fPixelFormat == ie8p || fPixelFormat == ie8g) {
    // Whole rows, padding included.
    const int64_t v = ClampToInt64(Value);
    // For ie1g, any non-zero value sets all eight bits of each byte.
    const int byte = fPixelFormat == ie1g ? (v != 0 ? 255 : 0) : int(v & 0xFF);
    for (int y = 0; y < fHeight; ++y) std::memset(Scanline(y), byte, size_t(fRowLen));
    full = IsMaxOfFormat(fPixelFormat, v, Value);
  } else if (fPixelFormat == ie32RGB) {
    // Filled row by row, because each pixel's fourth byte differs and must be kept.
    for (int y = 0; y < fHeight; ++y) FillRow(Scanline(y), 0, fWidth - 1, Value, full);
  } else {
    FillRow(Scanline(0), 0, fWidth - 1, Value, full);
    // Other formats build row 0 once and copy it, padding included, to every other row.
    for (int y = 1; y < fHeight; ++y) std::memcpy(Scanline(y), Scanline(0), size_t(fRowLen));
  }
  fFull = full;
}

void TIEBitmap::FillRect(int x1, int y1, int x2, int y2, double Value) {
  if (IsEmpty()) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, fWidth - 1);
  y2 = std::min(y2, fHeight - 1);
  if (x2 < x1 || y2 < y1) return;
  bool full = false;
  for (int y = y1; y <= y2; ++y) FillRow(Scanline(y), x1, x2, Value, full);
  // A fill can only clear fFull; setting it would need the rest of the image checked.
  if (!full) fFull = false;
}

// ---------------------------------------------------------------- copies

void TIEBitmap::Assign(const TIEBitmap& Source) {
  if (&Source == this) return;
  FreeImage(true);
  // Copied before AllocateNew, which reads it to size the rows.
  fBitAlignment = Source.fBitAlignment;
  // Every row is copied over whole (the same alignment gives the same row length).
  if (AllocateNew(Source.fWidth, Source.fHeight, Source.fPixelFormat, false)) {
    CopyRowsFrom(Source);
    fFull = Source.fFull;
  } else {
    // A failed copy of an empty source still takes over its format.
    fPixelFormat = Source.fPixelFormat;
    // No store for the source's pixels: an alpha channel alone would describe nothing.
    if (!Source.IsEmpty()) {
      fFullReallocate = true;
      return;
    }
  }
  if (!fIsAlpha) {
    if (Source.fAlphaChannel) {
      fAlphaChannel = std::make_unique<TIEBitmap>();
      fAlphaChannel->fIsAlpha = true;
      // The copy's alpha uses this bitmap's location and file threshold, not those of the source
      // alpha.
      fAlphaChannel->fLocation = fLocation;
      fAlphaChannel->fMinFileSize = fMinFileSize;
      fAlphaChannel->Assign(*Source.fAlphaChannel);
      if (fAlphaChannel->IsEmpty() && !Source.fAlphaChannel->IsEmpty()) {
        // No room for the alpha channel: the copy fails as a whole rather
        // than carry an alpha channel without pixels.
        FreeImage(true);
        fFullReallocate = true;
        return;
      }
    } else {
      fAlphaChannel.reset();
    }
  }
  Source.CopyPaletteTo(*this);
  fDefaultDitherMethod = Source.fDefaultDitherMethod;
  fFullReallocate = true;
}

void TIEBitmap::AssignImage(const TIEBitmap& Source) {
  if (&Source == this || Source.IsEmpty()) return;
  // The current alpha channel is set aside, because Allocate frees it, and is reattached
  // afterwards.
  auto alpha = std::move(fAlphaChannel);
  if (!Allocate(Source.fWidth, Source.fHeight, Source.fPixelFormat)) return;
  CopyRowsFrom(Source);
  Source.CopyPaletteTo(*this);
  fFull = false;
  if (alpha && (alpha->Width() != fWidth || alpha->Height() != fHeight)) {
    // Keep the alpha channel in step with the new size; new area opaque.
    const int oldW = alpha->Width(), oldH = alpha->Height();
    alpha->SetWidth(fWidth);
    alpha->SetHeight(fHeight);
    // The two fills cover the new columns and the new rows; an alpha that shrank gets no fill.
    alpha->FillRect(oldW, 0, fWidth - 1, fHeight - 1, 255);
    alpha->FillRect(0, oldH, fWidth - 1, fHeight - 1, 255);
    // An alpha channel that could not grow would be read past its end.
    if (alpha->Width() != fWidth || alpha->Height() != fHeight) alpha.reset();
  }
  fAlphaChannel = std::move(alpha);
}

namespace {
// Clips a copy between two images: a negative destination start moves the
// source start by the same amount; the size is cut to what both can hold.
bool ClipCopyRect(int srcW, int srcH, int dstW, int dstH, int& sx, int& sy, int& dx, int& dy, int& w, int& h) {
  // Example: dx -5 with sx 10 and w 20 becomes dx 0, sx 15, w 15.
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  // Then cut to what fits in both images from the adjusted starts.
  w = std::min({w, srcW - sx, dstW - dx});
  h = std::min({h, srcH - sy, dstH - dy});
  return w > 0 && h > 0;
}
}  // namespace

void TIEBitmap::CopyRectTo(TIEBitmap& Dest, int SrcX, int SrcY, int DstX, int DstY, int RectWidth,
                           int RectHeight) const {
  if (IsEmpty() || Dest.IsEmpty()) return;
  if (!ClipCopyRect(fWidth, fHeight, Dest.fWidth, Dest.fHeight, SrcX, SrcY, DstX, DstY, RectWidth, RectHeight))
    return;
  const TIEPixelFormat sf = fPixelFormat, df = Dest.fPixelFormat;
  // For the same format other than ie1g, whole bytes per row are moved with memmove, so a copy
  // inside one bitmap may overlap.
  if (sf == df && sf != ie1g) {
    const size_t bpp = size_t(BytesPerPixelOf(sf));
    for (int y = 0; y < RectHeight; ++y)
      std::memmove(Dest.Scanline(DstY + y) + DstX * bpp, Scanline(SrcY + y) + SrcX * bpp, RectWidth * bpp);
  } else if (sf == ie1g && df == ie1g) {
    // Each row's source bits are collected before any of them is written.
    std::vector<uint8_t> bits(static_cast<size_t>(RectWidth));
    for (int y = 0; y < RectHeight; ++y) {
      const uint8_t* s = Scanline(SrcY + y);
      for (int x = 0; x < RectWidth; ++x) bits[size_t(x)] = (s[(SrcX + x) >> 3] >> (7 - ((SrcX + x) & 7))) & 1;
      uint8_t* d = Dest.Scanline(DstY + y);
      for (int x = 0; x < RectWidth; ++x) {
        const int dx = DstX + x;
        const uint8_t mask = uint8_t(0x80 >> (dx & 7));
        if (bits[size_t(x)]) d[dx >> 3] |= mask;
        else d[dx >> 3] &= uint8_t(~mask);
      }
    }
  } else if (sf == ie1g && df == ie24RGB) {
    for (int y = 0; y < RectHeight; ++y) {
      const uint8_t* s = Scanline(SrcY + y);
      TRGB* d = reinterpret_cast<TRGB*>(Dest.Scanline(DstY + y)) + DstX;
      for (int x = 0; x < RectWidth; ++x) {
        const uint8_t v = ((s[(SrcX + x) >> 3] >> (7 - ((SrcX + x) & 7))) & 1) ? 255 : 0;
        d[x] = TRGB{v, v, v};
      }
    }
  } else {
    // Other format pairs copy nothing and leave Dest's full flag as it was.
    return;
  }
  Dest.fFull = false;
}

void TIEBitmap::MergeAlphaRectTo(TIEBitmap& Dest, int SrcX, int SrcY, int DstX, int DstY, int RectWidth,
                                 int RectHeight) {
  // AlphaChannel creates an opaque channel on either side when one is absent.
  TIEBitmap* sa = AlphaChannel();
  TIEBitmap* da = Dest.AlphaChannel();
  if (!sa || !da || sa->fPixelFormat != ie8g || da->fPixelFormat != ie8g) return;
  if (!ClipCopyRect(sa->fWidth, sa->fHeight, da->fWidth, da->fHeight, SrcX, SrcY, DstX, DstY, RectWidth,
                    RectHeight))
    return;
  for (int y = 0; y < RectHeight; ++y) {
    const uint8_t* s = sa->Scanline(SrcY + y) + SrcX;
    uint8_t* d = da->Scanline(DstY + y) + DstX;
    // The larger alpha wins, so the merged area is at least as opaque as either side.
    for (int x = 0; x < RectWidth; ++x) d[x] = std::max(d[x], s[x]);
  }
}

bool TIEBitmap::CopyFromMemory(const void* SrcBuffer, int SrcWidth, int SrcHeight, TIEPixelFormat SrcPixelFormat,
                               TIEBitmapOrigin SrcOrigin, int SrcRowLen) {
  if (!SrcBuffer || SrcRowLen <= 0) return false;
  if (!Allocate(SrcWidth, SrcHeight, SrcPixelFormat)) return false;
  const auto* src = static_cast<const uint8_t*>(SrcBuffer);
  // Only the shorter of the two row lengths is copied, so any source bytes past fRowLen are
  // ignored.
  const size_t len = size_t(std::min(fRowLen, SrcRowLen));
  for (int y = 0; y < fHeight; ++y) {
    // A bottom-left buffer holds the image's bottom row first.
    const int64_t srcRow = SrcOrigin == TIEBitmapOrigin::ieboTOPLEFT ? y : fHeight - 1 - y;
    std::memcpy(Scanline(y), src + srcRow * SrcRowLen, len);
  }
  fFull = false;
  return true;
}

void TIEBitmap::EncapsulateMemory(void* mem, int bmpWidth, int bmpHeight, TIEPixelFormat bmpPixelFormat,
                                  bool DoFreeImage, TIEBitmapOrigin Origin) {
  // With DoFreeImage the palette and alpha are dropped too; otherwise the palette is kept and
  // reused.
  if (DoFreeImage) FreeImage(true);
  if (!mem || !ImageSizeAllowed(bmpWidth, bmpHeight) || bmpPixelFormat == ienull) return;
  // The row length follows this bitmap's current alignment, which must match the caller's buffer.
  const auto rowLen = CheckedRowLen(bmpWidth, BitsPerPixelOf(bmpPixelFormat), fBitAlignment);
  if (!rowLen) return;
  std::vector<TRGB> palette = std::move(fRGBPalette);
  ResetStoreFields();
  // fRealMemory points at the caller's memory, which ResetStoreFields leaves alone because
  // fEncapsulatedFromMemory is set.
  fRealMemory = mem;
  fMemory = static_cast<uint8_t*>(mem);
  fEncapsulatedFromMemory = true;
  fLocation = TIELocation::ieMemory;
  fOrigin = Origin;
  fPixelFormat = bmpPixelFormat;
  fWidth = bmpWidth;
  fHeight = bmpHeight;
  fBitCount = BitsPerPixelOf(bmpPixelFormat);
  fChannelCount = ChannelsOf(bmpPixelFormat);
  fRowLen = int(*rowLen);
  fRGBPalette = std::move(palette);
  if (fPixelFormat == ie8p && fRGBPalette.empty()) fRGBPalette.assign(256, TRGB{});
  fFull = false;
  fFullReallocate = true;
  BuildRowTable();
}

// ---------------------------------------------------------------- alpha

TIEBitmap* TIEBitmap::AlphaChannel() {
  // An alpha channel has no alpha channel of its own.
  if (fIsAlpha) return nullptr;
  if (!fAlphaChannel) {
    if (IsEmpty()) return nullptr;
    // Created on first request, fully opaque and of the image's size; null when it cannot be
    // allocated.
    auto alpha = CreateAsAlphaChannel(fWidth, fHeight, fLocation);
    if (alpha->IsEmpty()) return nullptr;
    fAlphaChannel = std::move(alpha);
  }
  return fAlphaChannel.get();
}

void TIEBitmap::SetAlphaChannel(std::unique_ptr<TIEBitmap> alpha) {
  // Whatever is passed in is marked as an alpha channel; its size is not checked against the
  // image.
  if (alpha) alpha->fIsAlpha = true;
  fAlphaChannel = std::move(alpha);
}

void TIEBitmap::RemoveAlphaChannel(bool Merge, TColor BackgroundColor) {
  if (fIsAlpha || !fAlphaChannel) return;
  // Merging happens only for an ie24RGB image with an ie8g alpha of its size; otherwise the alpha
  // is simply dropped.
  if (Merge && fPixelFormat == ie24RGB && fAlphaChannel->fWidth == fWidth && fAlphaChannel->fHeight == fHeight &&
      fAlphaChannel->fPixelFormat == ie8g) {
    const TRGB bg = TColor2TRGB(BackgroundColor);
    for (int y = 0; y < fHeight; ++y) {
      TRGB* p = reinterpret_cast<TRGB*>(Scanline(y));
      const uint8_t* a = fAlphaChannel->Scanline(y);
      for (int x = 0; x < fWidth; ++x) {
        const int av = a[x];
        // Blends toward the background: with alpha 128, red 200 on black gives 100, and 0 on
        // background 255 gives 127.
        p[x].r = uint8_t(bg.r + FloorDiv256((p[x].r - bg.r) * av));
        p[x].g = uint8_t(bg.g + FloorDiv256((p[x].g - bg.g) * av));
        p[x].b = uint8_t(bg.b + FloorDiv256((p[x].b - bg.b) * av));
      }
    }
    fFull = false;
  }
  fAlphaChannel.reset();
}

void TIEBitmap::SyncFull() {
  if (IsEmpty()) {
    fFull = false;
    return;
  }
  // Only bits that belong to pixels count, so row padding is ignored: ie1g width 10 checks byte 0
  // whole and the top two bits of byte 1 (mask 0xC0).
  const size_t len = (size_t(fWidth) * size_t(fBitCount) + 7) / 8;
  const int tailBits = int((size_t(fWidth) * size_t(fBitCount)) % 8);
  for (int y = 0; y < fHeight; ++y) {
    const uint8_t* r = Scanline(y);
    const size_t whole = tailBits ? len - 1 : len;
    for (size_t i = 0; i < whole; ++i)
      if (r[i] != 255) {
        fFull = false;
        return;
      }
    if (tailBits) {
      const uint8_t mask = uint8_t(0xFF << (8 - tailBits));
      if ((r[len - 1] & mask) != mask) {
        fFull = false;
        return;
      }
    }
  }
  fFull = true;
}

void TIEBitmap::SynchronizeRGBA(bool RGBAtoAlpha) {
  if (fPixelFormat != ie32RGB || IsEmpty()) return;
  if (RGBAtoAlpha) {
    TIEBitmap* a = AlphaChannel();
    if (!a) return;
    for (int y = 0; y < fHeight; ++y) {
      const uint8_t* s = Scanline(y);
      uint8_t* d = a->Scanline(y);
      // The fourth byte of each ie32RGB pixel holds its alpha.
      for (int x = 0; x < fWidth; ++x) d[x] = s[4 * x + 3];
    }
    a->SyncFull();
  } else if (fAlphaChannel) {
    // Without an alpha channel nothing is written back; this direction does not create one.
    for (int y = 0; y < fHeight; ++y) {
      const uint8_t* s = fAlphaChannel->Scanline(y);
      uint8_t* d = Scanline(y);
      for (int x = 0; x < fWidth; ++x) d[4 * x + 3] = s[x];
    }
  }
}

// ---------------------------------------------------------------- queries

bool TIEBitmap::IsGrayScale() const {
  switch (fPixelFormat) {
    case ie8p:
      // Every palette entry is checked, whether used or not.
      return std::all_of(fRGBPalette.begin(), fRGBPalette.end(), [](TRGB c) { return c.r == c.g && c.g == c.b; });
    case ie24RGB:
      for (int y = 0; y < fHeight; ++y) {
        const TRGB* p = reinterpret_cast<const TRGB*>(Scanline(y));
        for (int x = 0; x < fWidth; ++x)
          if (p[x].r != p[x].g || p[x].g != p[x].b) return false;
      }
      return true;
    case ie48RGB:
      for (int y = 0; y < fHeight; ++y)
        for (int x = 0; x < fWidth; ++x) {
          const TRGB48 p = Pixel48(x, y);
          if (p.r != p.g || p.g != p.b) return false;
        }
      return true;
    case ie32RGB:
      for (int y = 0; y < fHeight; ++y) {
        const uint8_t* p = Scanline(y);
        for (int x = 0; x < fWidth; ++x, p += 4)
          if (p[0] != p[1] || p[1] != p[2]) return false;
      }
      return true;
    // Other formats, CMYK and Lab among them, count as gray scale without any check.
    default:
      return true;
  }
}

bool TIEBitmap::IsAllBlack() const {
  // Only the bytes holding pixel bits are checked. An empty bitmap has no rows and counts as all
  // black.
  const size_t len = (size_t(fWidth) * size_t(fBitCount) + 7) / 8;
  for (int y = 0; y < fHeight; ++y) {
    const uint8_t* r = Scanline(y);
    for (size_t i = 0; i < len; ++i)
      if (r[i] != 0) return false;
  }
  return true;
}

}  // namespace murolux
