#pragma once
// The one entry point for reading and writing image files. A front is bound to
// one target bitmap (its own, or one given to it), picks the codec by the file
// name's extension, carries the per-format parameters, reports progress, and
// fires OnFinishWork after every load and save.
//
// When the extension is missing, unknown, or names a format whose signature
// the file's first bytes lack, the format is chosen by the content instead.
//
// Loads and saves never throw: they return a TResult with the reason of a failure.
// A save writes a temporary file beside the target and renames it over the
// target only when the whole image was written.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "image/TResult.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"

namespace murolux {

class TIEBitmap;
class TLayerStack;
struct TIEFileFormatInfo;

class TImageIO {
 public:
  TImageIO();                            // with a bitmap of its own
  explicit TImageIO(TIEBitmap* target);  // bound to target, which it never frees
  TImageIO(const TImageIO&) = delete;
  TImageIO& operator=(const TImageIO&) = delete;
  virtual ~TImageIO();

  TIOParamsVals& Params() { return fParams; }
  const TIOParamsVals& Params() const { return fParams; }

  // Called from the progress handler: the codec stops at its next check and
  // the load or save under way returns Cancelled (a save leaves no file).
  void Cancel();

  const TIEProgressEvent& OnProgress() const { return fOnProgress; }
  void SetOnProgress(TIEProgressEvent v) { fOnProgress = std::move(v); }
  const TIENotifyEvent& OnFinishWork() const { return fOnFinishWork; }
  void SetOnFinishWork(TIENotifyEvent v) { fOnFinishWork = std::move(v); }

  // The target. Binding a bitmap frees one the front created itself; binding
  // nothing leaves the front without a target (loads and saves then fail).
  TIEBitmap* IEBitmap() const { return fIEBitmap; }
  void SetIEBitmap(TIEBitmap* v) { SetAttachedIEBitmap(v); }
  TIEBitmap* AttachedIEBitmap() const { return fIEBitmap; }
  void SetAttachedIEBitmap(TIEBitmap* v);

  // Binds the front to a layer stack (a document binds its own): the target
  // follows the current layer, a load pushes its resolution to the stack and
  // repaints it. Null detaches, giving the front a fresh bitmap of its own.
  TLayerStack* AttachedLayerStack() const { return fLayerStack; }
  void SetAttachedLayerStack(TLayerStack* View);

  // The view's background when a view is attached.
  TColor Background() const;
  void SetBackground(TColor v) { fBackground = v; }
  bool ChangeBackground() const { return fChangeBackground; }
  void SetChangeBackground(bool v) { fChangeBackground = v; }
  bool NativePixelFormat() const { return fParams.IsNativePixelFormat; }
  void SetNativePixelFormat(bool v) { fParams.IsNativePixelFormat = v; }
  // After a load, resize images with non-square pixels (off by default).
  bool AutoAdjustDPI() const { return fAutoAdjustDPI; }
  void SetAutoAdjustDPI(bool v) { fAutoAdjustDPI = v; }
  bool FilteredAdjustDPI() const { return fFilteredAdjustDPI; }
  void SetFilteredAdjustDPI(bool v) { fFilteredAdjustDPI = v; }
  TIEDitherMethod DefaultDitherMethod() const { return fDefaultDitherMethod; }
  void SetDefaultDitherMethod(TIEDitherMethod v) { fDefaultDitherMethod = v; }

  // Dispatch by the file name's extension (case-insensitive), or by content
  // where the extension does not fit the file.
  virtual TResult LoadFromFile(const std::string& FileName);
  // Dispatch by the file's content alone.
  TResult LoadFromFileAuto(const std::string& FileName);
  // After a load: the format the extension names (0 for none), and whether
  // the format was chosen by content because the extension did not fit.
  int32_t ExtensionFileType() const { return fExtensionFileType; }
  bool FoundByContent() const { return fFoundByContent; }
  virtual TResult SaveToFile(const std::string& FileName);

  // Per-format entry points. After a TIFF or GIF load, Params().ImageCount() is the file's image count.
  TResult LoadFromFileTIFF(const std::string& FileName);
  TResult LoadFromStreamTIFF(std::istream& Stream);
  TResult SaveToFileTIFF(const std::string& FileName);
  TResult SaveToStreamTIFF(std::ostream& Stream);
  TResult LoadFromFileGIF(const std::string& FileName);
  TResult LoadFromStreamGIF(std::istream& Stream);
  TResult SaveToFileGIF(const std::string& FileName);
  TResult SaveToStreamGIF(std::ostream& Stream);
  TResult LoadFromFileJpeg(const std::string& FileName);
  TResult LoadFromStreamJpeg(std::istream& Stream);
  TResult SaveToFileJpeg(const std::string& FileName);
  TResult SaveToStreamJpeg(std::ostream& Stream);
  TResult LoadFromFilePCX(const std::string& FileName);
  TResult LoadFromStreamPCX(std::istream& Stream);
  TResult SaveToFilePCX(const std::string& FileName);
  TResult SaveToStreamPCX(std::ostream& Stream);
  TResult LoadFromFileBMP(const std::string& FileName);
  TResult LoadFromStreamBMP(std::istream& Stream);
  TResult SaveToFileBMP(const std::string& FileName);
  TResult SaveToStreamBMP(std::ostream& Stream);
  TResult LoadFromFilePNG(const std::string& FileName);
  TResult LoadFromStreamPNG(std::istream& Stream);
  TResult SaveToFilePNG(const std::string& FileName);
  TResult SaveToStreamPNG(std::ostream& Stream);
  TResult LoadFromFileTGA(const std::string& FileName);
  TResult LoadFromStreamTGA(std::istream& Stream);
  TResult SaveToFileTGA(const std::string& FileName);
  TResult SaveToStreamTGA(std::ostream& Stream);
  TResult LoadFromFilePXM(const std::string& FileName);
  TResult LoadFromStreamPXM(std::istream& Stream);
  TResult SaveToFilePXM(const std::string& FileName);
  TResult SaveToStreamPXM(std::ostream& Stream);

 private:
  // The common load and save sequences; exactly one of fileName and stream is set.
  // data, when given, holds the file already read.
  TResult LoadFormat(int32_t fileType, const std::string* fileName, std::istream* stream,
                     std::vector<uint8_t>* data = nullptr);
  // Reads the whole file and picks its format; false after a failure (reported).
  bool ReadForDispatch(const std::string& FileName, std::vector<uint8_t>& data);
  TResult SaveFormat(int32_t fileType, const std::string* fileName, std::ostream* stream);
  // Sets the abort flag and keeps the first reason given.
  void Fail(const std::string& reason);
  // The last load's or save's outcome, from the abort flag and the reason.
  TResult Outcome() const;
  TProgressRec MakeProgressRec();
  void IntProgress(void* Sender, int per);
  void DpiStep();
  void FinishStep();
  // Makes the attached view show the target again.
  void Update();
  void DetachLayerStack();

  std::unique_ptr<TIEBitmap> fOwnBitmap;  // the bitmap the front created itself
  TIEBitmap* fIEBitmap = nullptr;
  TLayerStack* fLayerStack = nullptr;
  int fLayerStackBitmapChangeHandle = 0;
  TColor fBackground = clWhite;
  bool fChangeBackground = false;
  bool fAutoAdjustDPI = false;
  bool fFilteredAdjustDPI = false;
  TIEDitherMethod fDefaultDitherMethod = TIEDitherMethod::ieThreshold;
  TIOParamsVals fParams;
  // The codecs' relay: they stop at fAborting and leave their reason in fErrorMessage.
  bool fAborting = false;
  bool fCancelled = false;
  std::string fErrorMessage;
  int32_t fExtensionFileType = 0;
  bool fFoundByContent = false;
  TIEProgressEvent fOnIntProgress;
  TIEProgressEvent fOnProgress;
  TIENotifyEvent fOnFinishWork;
};

// Reads a whole file into data; a failure's message is the system's error text.
TResult IEReadWholeFile(const std::string& fileName, std::vector<uint8_t>& data);

}  // namespace murolux
