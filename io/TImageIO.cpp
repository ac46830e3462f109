/*
 * Implements the TImageIO front, which moves an image between files or streams and one bound
 * bitmap through the codecs in the format registry. A load reads all bytes into memory, runs the
 * format's ReadFunction on the bound bitmap, and then applies the input profile, DPI, aspect,
 * background and layer-stack steps. A save picks a writer from a fixed extension table or the
 * registry and writes through a TIEAtomicFile or the caller's stream. Codecs and the front share
 * fAborting and fErrorMessage through a TProgressRec: Fail keeps the first reason, Cancel adds
 * fCancelled, and Outcome turns the three into the returned TResult.
 */
#include "io/TImageIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <new>
#include <ostream>
#include <string_view>

#include "image/HugePages.h"
#include "image/TIEBitmap.h"
#include "io/AutoAdjustDpi.h"
#include "io/ColorProfile.h"
#include "io/FormatRegistry.h"
#include "io/TIEAtomicFile.h"
#include "layers/TLayerStack.h"

namespace murolux {

namespace {

// Shared prefix for unsupported-format reasons; NotSupported and the dispatch failures append
// their details to it.
constexpr std::string_view kNotSupported = "format not supported";

bool StartsWithUrlScheme(std::string_view name) {
  for (std::string_view scheme : {"http://", "https://", "ftp://"}) {
    if (name.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == scheme[i];
    if (same) return true;
  }
  return false;
}

// The save chain: extensions that name their writer directly, first match wins.
// Extensions missing here are looked up in the registry.
int32_t SaveChainFileType(std::string_view ext) {
  // The numbers are file-type codes handed to SaveFormat. Extensions are compared byte for byte,
  // so ".JPG" finds an entry only if IEExtractExtension returned it lowercased.
  static const struct {
    std::string_view Ext;
    int32_t FileType;
  } chain[] = {
      {".jpg", 3},    {".jpeg", 3}, {".jpe", 3},  {".jif", 3},   {".jp2", 13}, {".j2k", 14}, {".jpc", 14},
      {".j2c", 14},   {".pcx", 4},  {".dcx", 19}, {".gif", 2},   {".tif", 1},  {".tiff", 1}, {".fax", 1},
      {".g3f", 1},    {".g3n", 1},  {".png", 8},  {".bmp", 5},   {".dib", 5},  {".rle", 5},  {".tga", 11},
      {".targa", 11}, {".vda", 11}, {".icb", 11}, {".vst", 11},  {".win", 11}, {".pxm", 12}, {".pbm", 12},
      {".pgm", 12},   {".ppm", 12}, {".ico", 6},  {".wbmp", 16}, {".ps", 17},  {".eps", 17}, {".pdf", 18},
      {".psd", 24},   {".hdp", 29}, {".wdp", 29},
  };
  for (const auto& link : chain)
    if (link.Ext == ext) return link.FileType;
  // Zero means the extension is not in the table; SaveToFile then asks the registry.
  return 0;
}

// Yields "format not supported: " followed by the registry's FullName for a known type, and the
// bare prefix for a type the registry lacks.
std::string NotSupported(int32_t fileType) {
  const TIEFileFormatInfo* info = IEFileFormatByType(fileType);
  std::string reason(kNotSupported);
  if (info != nullptr) reason += ": " + info->FullName;
  return reason;
}

}  // namespace

// Failures before the buffer is sized leave data empty. A read error after sizing returns with
// data still at the file's size.
TResult IEReadWholeFile(const std::string& fileName, std::vector<uint8_t>& data) {
  data.clear();
  // O_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TResult::Failure(std::strerror(errno));
  struct stat st {};
  // A failed fstat lands here as well. st was zero-initialised, so S_ISDIR is false and the reason
  // is "not a regular file".
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return TResult::Failure(S_ISDIR(st.st_mode) ? "Is a directory" : "not a regular file");
  }
  try {
    // The buffer is reserved before the hint, so the hint covers the whole allocation; bad_alloc
    // from reserve or resize becomes a failure instead of escaping.
    data.reserve(size_t(st.st_size));
    IEAdviseHugePages(data.data(), data.capacity());
    data.resize(size_t(st.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return TResult::Failure("out of memory");
  }
  size_t done = 0;
  // read may return fewer bytes than asked for, so the loop continues from `done`; a call
  // interrupted by a signal (EINTR) is retried.
  while (done < data.size()) {
    ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The result is built before close, so that close cannot change errno before strerror reads
      // it.
      const TResult failed = TResult::Failure(std::strerror(errno));
      ::close(fd);
      return failed;
    }
    if (n == 0) break;  // the file shrank while we read it
    done += size_t(n);
  }
  // Trims to the bytes actually read, so a file that shrank yields a shorter buffer instead of
  // trailing zero bytes.
  data.resize(done);
  ::close(fd);
  return TResult::Ok();
}

// fParams is handed this front. fOnIntProgress is the relay that codecs call; it forwards to the
// user's OnProgress.
TImageIO::TImageIO() : fOwnBitmap(std::make_unique<TIEBitmap>()), fParams(this) {
  fIEBitmap = fOwnBitmap.get();
  // The lambda captures this; copying is deleted in the header, so the capture cannot end up in
  // another object.
  fOnIntProgress = [this](void* Sender, int per) { IntProgress(Sender, per); };
}

// No bitmap is owned here. A null target makes every load and save fail with "no target image" or
// "no image to save".
TImageIO::TImageIO(TIEBitmap* target) : fIEBitmap(target), fParams(this) {
  fOnIntProgress = [this](void* Sender, int per) { IntProgress(Sender, per); };
}

// Unregisters the stack's handler, whose lambda captures this, so the stack never calls into a
// destroyed front.
TImageIO::~TImageIO() { DetachLayerStack(); }

// Detaches first even when v is already the target. Rebinding the same pointer keeps an owned
// bitmap alive; any other pointer, null included, frees it.
void TImageIO::SetAttachedIEBitmap(TIEBitmap* v) {
  DetachLayerStack();
  if (v == fIEBitmap) return;
  fOwnBitmap.reset();
  fIEBitmap = v;
}

// Unregisters through the stored handle and zeroes the handle, so a second call does nothing.
void TImageIO::DetachLayerStack() {
  if (fLayerStack) fLayerStack->RemoveBitmapChangeEvent(fLayerStackBitmapChangeHandle);
  fLayerStack = nullptr;
  fLayerStackBitmapChangeHandle = 0;
}

void TImageIO::SetAttachedLayerStack(TLayerStack* View) {
  DetachLayerStack();
  if (View == nullptr) {
    fOwnBitmap = std::make_unique<TIEBitmap>();
    fIEBitmap = fOwnBitmap.get();
    return;
  }
  fLayerStack = View;
  fOwnBitmap.reset();
  fIEBitmap = View->IEBitmap();
  // The handler keeps the target in step with the stack: a change re-reads the current bitmap and
  // its DPI, and the stack's destruction gives the front its own bitmap.
  fLayerStackBitmapChangeHandle = View->RegisterBitmapChangeEvent([this](bool Destroying) {
    if (Destroying) {
      // The view's bitmaps go with it: fall back to an empty bitmap of our own.
      fLayerStack = nullptr;
      fOwnBitmap = std::make_unique<TIEBitmap>();
      fIEBitmap = fOwnBitmap.get();
      return;
    }
    fIEBitmap = fLayerStack->IEBitmap();
    fParams.SetDpiX(fLayerStack->DpiX());
    fParams.SetDpiY(fLayerStack->DpiY());
  });
}

TColor TImageIO::Background() const { return fLayerStack ? fLayerStack->Background() : fBackground; }

void TImageIO::Update() {
  if (!fLayerStack) return;
  fLayerStack->Update();
  fLayerStack->ImageChange();
}

// fAborting makes the running codec stop at its next check through the pointer in its
// TProgressRec, and fCancelled makes Outcome report Cancel instead of a failure. LoadFormat and
// SaveFormat reset both flags when they start, so a Cancel made before a call has no effect.
void TImageIO::Cancel() {
  fCancelled = true;
  fAborting = true;
}

// Cancel outranks failure: a cancelled codec that also called Fail still reports Cancel.
TResult TImageIO::Outcome() const {
  if (fCancelled) return TResult::Cancel();
  if (fAborting) return TResult::Failure(fErrorMessage);
  return TResult::Ok();
}

// First reason wins, e.g. Fail("a") then Fail("b") leaves "a", so a later failure such as a commit
// error cannot hide the cause.
void TImageIO::Fail(const std::string& reason) {
  fAborting = true;
  if (fErrorMessage.empty()) fErrorMessage = reason;
}

// Codecs receive pointers into this object; they stay valid only while the front lives.
TProgressRec TImageIO::MakeProgressRec() {
  TProgressRec rec;
  rec.fOnProgress = fOnIntProgress;
  rec.Sender = this;
  rec.Aborting = &fAborting;
  rec.ErrorMessage = &fErrorMessage;
  return rec;
}

void TImageIO::IntProgress(void* Sender, int per) {
  if (fOnProgress) fOnProgress(Sender, per);
}

// DPI values below 2 (e.g. 0 or 1) are replaced by IEDefaultDpi, per axis.
void TImageIO::DpiStep() {
  if (fParams.DpiX() < 2) fParams.SetDpiX(IEDefaultDpi().X);
  if (fParams.DpiY() < 2) fParams.SetDpiY(IEDefaultDpi().Y);
}

// Reports 100 through the relay before the finish event, so listeners see completion first.
void TImageIO::FinishStep() {
  fOnIntProgress(this, 100);
  if (fOnFinishWork) fOnFinishWork(this);
}

// --- dispatch ---

bool TImageIO::ReadForDispatch(const std::string& FileName, std::vector<uint8_t>& data) {
  // fAborting is not cleared here; a successful read leaves that reset to LoadFormat. Early
  // failures still call FinishStep, so OnFinishWork fires.
  fCancelled = false;
  fErrorMessage.clear();
  fExtensionFileType = 0;
  fFoundByContent = false;
  if (FileName.empty()) {
    Fail("no file name");
    FinishStep();
    return false;
  }
  // URLs are rejected before the file system is touched.
  if (StartsWithUrlScheme(FileName)) {
    Fail("loading from a URL is not supported");
    FinishStep();
    return false;
  }
  if (const TResult read = IEReadWholeFile(FileName, data); !read) {
    Fail(read.Message());
    FinishStep();
    return false;
  }
  return true;
}

TResult TImageIO::LoadFromFile(const std::string& FileName) {
  if (fIEBitmap == nullptr) return TResult::Failure("no target image");
  std::vector<uint8_t> data;
  if (!ReadForDispatch(FileName, data)) return Outcome();
  const std::string ext = IEExtractExtension(FileName);
  // ".avi" is kept out of the extension lookup, so such files are always dispatched by content.
  const TIEFileFormatInfo* named = ext == ".avi" ? nullptr : IEFileFormatByExtension(ext);
  fExtensionFileType = named != nullptr ? named->FileType : 0;
  // The extension decides while its format's signature is there (or it has no test).
  const bool fits = named != nullptr && named->CanRead() &&
                    (named->TryFunction == nullptr || named->TryFunction(data.data(), data.size()));
  // If the content lookup also fails, info stays the named format. LoadFormat then tries the named
  // reader, or fails with NotSupported when that format cannot read. A PNG saved as "x.jpg" fails
  // JPEG's test, is found by content, and sets fFoundByContent.
  const TIEFileFormatInfo* info = named;
  if (!fits) {
    if (const TIEFileFormatInfo* found = IEFileFormatByContent(data.data(), data.size())) {
      info = found;
      fFoundByContent = true;
    }
  }
  if (info == nullptr) {
    Fail(std::string(kNotSupported) +
         (ext.empty() ? ": the file name has no extension and the content is of no known format"
                      : ": unknown extension '" + ext + "' and the content is of no known format"));
    FinishStep();
    return Outcome();
  }
  // LoadFormat clears both fields when it starts, so they are saved here and restored afterwards.
  const int32_t extensionType = fExtensionFileType;
  const bool byContent = fFoundByContent;
  const TResult loaded = LoadFormat(info->FileType, &FileName, nullptr, &data);
  fExtensionFileType = extensionType;
  fFoundByContent = byContent;
  return loaded;
}

TResult TImageIO::LoadFromFileAuto(const std::string& FileName) {
  if (fIEBitmap == nullptr) return TResult::Failure("no target image");
  std::vector<uint8_t> data;
  if (!ReadForDispatch(FileName, data)) return Outcome();
  const TIEFileFormatInfo* info = IEFileFormatByContent(data.data(), data.size());
  if (info == nullptr) {
    Fail(std::string(kNotSupported) + ": the content is of no known format");
    FinishStep();
    return Outcome();
  }
  const TResult loaded = LoadFormat(info->FileType, &FileName, nullptr, &data);
  // Set after LoadFormat, which clears it; fExtensionFileType stays 0 for content-only loads.
  fFoundByContent = true;
  return loaded;
}

TResult TImageIO::SaveToFile(const std::string& FileName) {
  // This early return skips FinishStep, so OnFinishWork does not fire.
  if (FileName.empty()) return TResult::Ok();  // nothing asked for, nothing written
  fCancelled = false;
  fErrorMessage.clear();
  const std::string ext = IEExtractExtension(FileName);
  int32_t fileType = SaveChainFileType(ext);
  if (fileType == 0) {
    // Reached through the registry (".xif", ".pix", ".pam"): the entry's own writer.
    const TIEFileFormatInfo* info = IEFileFormatByExtension(ext);
    if (info == nullptr || !info->CanWrite()) {
      Fail(std::string(kNotSupported) +
           (ext.empty() ? ": the file name has no extension" : ": cannot write '" + ext + "' files"));
      return Outcome();
    }
    fileType = info->FileType;
  }
  // The name picks the Netpbm variant: ".pam" is always a P7 file.
  if (fileType == ioFileType::PXM) fParams.PXM_PAM = ext == ".pam";
  return SaveFormat(fileType, &FileName, nullptr);
}

// --- the common sequences ---

TResult TImageIO::LoadFormat(int32_t fileType, const std::string* fileName, std::istream* stream,
                             std::vector<uint8_t>* preloaded) {
  fCancelled = false;
  fErrorMessage.clear();
  fExtensionFileType = 0;
  fFoundByContent = false;
  fAborting = false;
  if (fIEBitmap == nullptr) {
    Fail("no target image");
    FinishStep();
    return Outcome();
  }
  const TIEFileFormatInfo* info = IEFileFormatByType(fileType);
  if (info == nullptr || !info->CanRead()) {
    Fail(NotSupported(fileType));
    FinishStep();
    return Outcome();
  }
  fParams.ResetInfo();

  std::vector<uint8_t> data;
  if (preloaded != nullptr) {
    // The swap takes the caller's bytes without a copy and leaves the caller's vector empty.
    data.swap(*preloaded);
  } else if (fileName != nullptr) {
    if (const TResult read = IEReadWholeFile(*fileName, data); !read) {
      Fail(read.Message());
      FinishStep();
      return Outcome();
    }
  } else {
    // Reads from the stream's current position to its end. A stream error only shortens the data;
    // the codec then judges it.
    data.assign(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
  }
  fAborting = false;
  TProgressRec progress = MakeProgressRec();
  fIEBitmap->RemoveAlphaChannel(false);
  // Only file loads seed PNG_Background from Background(); stream loads keep the value already in
  // fParams.
  if (fileType == ioFileType::PNG && fileName != nullptr) fParams.PNG_Background = TColor2TRGB(Background());

  // Codec exceptions become failures, so loads return a TResult instead of throwing.
  try {
    info->ReadFunction(data.data(), data.size(), *fIEBitmap, fParams, progress);
  } catch (const std::bad_alloc&) {
    Fail("out of memory");
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  // A codec that aborted without a reason gets a generic "invalid <FullName> data".
  if (fAborting && fErrorMessage.empty()) fErrorMessage = "invalid " + info->FullName + " data";
  // The input profile is applied only when decoding succeeded.
  if (!fAborting) IEApplyInputProfile(*fIEBitmap, fParams);

  // These steps run after a failed decode too: FileType names the format tried.
  DpiStep();
  if (fAutoAdjustDPI) IEAdjustAspect(*fIEBitmap, fParams, fFilteredAdjustDPI);
  // This runs even after a failed decode, so the stack takes the DPI that DpiStep settled.
  if (fLayerStack) {
    fLayerStack->LockUpdate();
    fLayerStack->SetDPI(fParams.DpiX(), fParams.DpiY());
    fLayerStack->UnLockUpdateEx();
  }
  fParams.FileName = fileName != nullptr ? *fileName : std::string();
  fParams.FileType = fileType;
  // The PNG background is taken even after a failed decode, unlike the GIF branch, which requires
  // success.
  if (fileType == ioFileType::PNG) {
    fBackground = TRGB2TColor(fParams.PNG_Background);
    if (fLayerStack && fChangeBackground) fLayerStack->SetBackground(fBackground);
  }
  if (fileType == ioFileType::GIF && !fAborting) {
    // The transparent colour, when flagged, takes precedence over the GIF's background colour.
    fBackground = TRGB2TColor(fParams.GIF_FlagTranspColor ? fParams.GIF_TranspColor : fParams.GIF_Background);
    if (fLayerStack && fChangeBackground) fLayerStack->SetBackground(fBackground);
  }
  Update();
  FinishStep();
  return Outcome();
}

TResult TImageIO::SaveFormat(int32_t fileType, const std::string* fileName, std::ostream* stream) {
  using enum TIEPixelFormat;
  fCancelled = false;
  fErrorMessage.clear();
  fAborting = false;
  if (fIEBitmap == nullptr) {
    Fail("no image to save");
    FinishStep();
    return Outcome();
  }
  const TIEFileFormatInfo* info = IEFileFormatByType(fileType);
  if (info == nullptr || !info->CanWrite()) {
    Fail(NotSupported(fileType));
    // Unlike the other failures, this one returns without FinishStep.
    return Outcome();
  }
  // Converts the bound bitmap itself, so a non-RGB image stays 24-bit RGB after a JPEG save; ie1g
  // and empty images are left as they are.
  if (fileType == ioFileType::JPEG && fIEBitmap->PixelFormat() != ie24RGB && fIEBitmap->PixelFormat() != ie1g &&
      !fIEBitmap->IsEmpty()) {
    fIEBitmap->SetPixelFormat(ie24RGB);
  }

  // Stays unopened for stream saves, where out is the caller's stream.
  TIEAtomicFile file;
  std::ostream* out = stream;
  if (fileName != nullptr) {
    if (!file.Open(*fileName)) {
      Fail(file.ErrorMessage());
      FinishStep();
      return Outcome();
    }
    out = &file.Stream();
  }
  fAborting = false;
  TProgressRec progress = MakeProgressRec();
  try {
    info->WriteFunction(*out, *fIEBitmap, fParams, progress);
  } catch (const std::bad_alloc&) {
    Fail("out of memory");
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  // Commit runs only after a successful encode. Stream output is flushed and the flush is checked,
  // so a stream that fails to write reports "write error".
  if (fAborting) {
    if (fErrorMessage.empty()) fErrorMessage = "cannot encode the image as " + info->FullName;
  } else if (fileName != nullptr) {
    if (!file.Commit()) Fail(file.ErrorMessage());
  } else if (!out->flush()) {
    Fail("write error");
  }
  // Without a Commit the temporary file goes away with `file`; the target is untouched.
  if (fileName != nullptr) {
    fParams.FileName = *fileName;
    fParams.FileType = fileType;
  }
  FinishStep();
  return Outcome();
}

// --- per-format entry points ---

TResult TImageIO::LoadFromFileTIFF(const std::string& FileName) {
  // Without preloaded data, LoadFormat reads the file itself, skipping ReadForDispatch's URL
  // check; an empty name fails inside IEReadWholeFile with the system's message.
  return LoadFormat(ioFileType::TIFF, &FileName, nullptr);
}
TResult TImageIO::LoadFromStreamTIFF(std::istream& Stream) {
  return LoadFormat(ioFileType::TIFF, nullptr, &Stream);
}
TResult TImageIO::SaveToFileTIFF(const std::string& FileName) {
  return SaveFormat(ioFileType::TIFF, &FileName, nullptr);
}
// There is no temporary file here: bytes written before a failure stay in Stream.
TResult TImageIO::SaveToStreamTIFF(std::ostream& Stream) { return SaveFormat(ioFileType::TIFF, nullptr, &Stream); }

TResult TImageIO::LoadFromFileGIF(const std::string& FileName) {
  return LoadFormat(ioFileType::GIF, &FileName, nullptr);
}
TResult TImageIO::LoadFromStreamGIF(std::istream& Stream) { return LoadFormat(ioFileType::GIF, nullptr, &Stream); }
TResult TImageIO::SaveToFileGIF(const std::string& FileName) {
  return SaveFormat(ioFileType::GIF, &FileName, nullptr);
}
TResult TImageIO::SaveToStreamGIF(std::ostream& Stream) { return SaveFormat(ioFileType::GIF, nullptr, &Stream); }

TResult TImageIO::LoadFromFileJpeg(const std::string& FileName) {
  return LoadFormat(ioFileType::JPEG, &FileName, nullptr);
}
TResult TImageIO::LoadFromStreamJpeg(std::istream& Stream) {
  return LoadFormat(ioFileType::JPEG, nullptr, &Stream);
}
TResult TImageIO::SaveToFileJpeg(const std::string& FileName) {
  return SaveFormat(ioFileType::JPEG, &FileName, nullptr);
}
TResult TImageIO::SaveToStreamJpeg(std::ostream& Stream) { return SaveFormat(ioFileType::JPEG, nullptr, &Stream); }

TResult TImageIO::LoadFromFilePCX(const std::string& FileName) {
  return LoadFormat(ioFileType::PCX, &FileName, nullptr);
}
TResult TImageIO::LoadFromStreamPCX(std::istream& Stream) { return LoadFormat(ioFileType::PCX, nullptr, &Stream); }
TResult TImageIO::SaveToFilePCX(const std::string& FileName) {
  return SaveFormat(ioFileType::PCX, &FileName, nullptr);
}
TResult TImageIO::SaveToStreamPCX(std::ostream& Stream) { return SaveFormat(ioFileType::PCX, nullptr, &Stream); }

TResult TImageIO::LoadFromFileBMP(const std::string& FileName) {
  return LoadFormat(ioFileType::BMP, &FileName, nullptr);
}
TResult TImageIO::LoadFromStreamBMP(std::istream& Stream) { return LoadFormat(ioFileType::BMP, nullptr, &Stream); }
TResult TImageIO::SaveToFileBMP(const std::string& FileName) {
  return SaveFormat(ioFileType::BMP, &FileName, nullptr);
}
TResult TImageIO::SaveToStreamBMP(std::ostream& Stream) { return SaveFormat(ioFileType::BMP, nullptr, &Stream); }

TResult TImageIO::LoadFromFilePNG(const std::string& FileName) {
  return LoadFormat(ioFileType::PNG, &FileName, nullptr);
}
TResult TImageIO::LoadFromStreamPNG(std::istream& Stream) { return LoadFormat(ioFileType::PNG, nullptr, &Stream); }
TResult TImageIO::SaveToFilePNG(const std::string& FileName) {
  return SaveFormat(ioFileType::PNG, &FileName, nullptr);
}
TResult TImageIO::SaveToStreamPNG(std::ostream& Stream) { return SaveFormat(ioFileType::PNG, nullptr, &Stream); }

TResult TImageIO::LoadFromFileTGA(const std::string& FileName) {
  return LoadFormat(ioFileType::TGA, &FileName, nullptr);
}
TResult TImageIO::LoadFromStreamTGA(std::istream& Stream) { return LoadFormat(ioFileType::TGA, nullptr, &Stream); }
TResult TImageIO::SaveToFileTGA(const std::string& FileName) {
  return SaveFormat(ioFileType::TGA, &FileName, nullptr);
}
TResult TImageIO::SaveToStreamTGA(std::ostream& Stream) { return SaveFormat(ioFileType::TGA, nullptr, &Stream); }

TResult TImageIO::LoadFromFilePXM(const std::string& FileName) {
  return LoadFormat(ioFileType::PXM, &FileName, nullptr);
}
TResult TImageIO::LoadFromStreamPXM(std::istream& Stream) { return LoadFormat(ioFileType::PXM, nullptr, &Stream); }
// PXM_PAM is not set here; the variant comes from whatever value fParams already holds.
TResult TImageIO::SaveToFilePXM(const std::string& FileName) {
  return SaveFormat(ioFileType::PXM, &FileName, nullptr);
}
TResult TImageIO::SaveToStreamPXM(std::ostream& Stream) { return SaveFormat(ioFileType::PXM, nullptr, &Stream); }

}  // namespace murolux
