#pragma once
// The one entry point for reading and writing image files. A front is bound to
// one target bitmap (its own, or one given to it), picks the codec by the file
// name's extension, carries the per-format parameters, reports progress and an
// abort flag, and fires OnFinishWork after every load and save.
//
// When the extension is missing, unknown, or names a format whose signature
// the file's first bytes lack, the format is chosen by the content instead.
//
// Failures never throw: they set Aborting and leave a reason in ErrorMessage.
// A save writes a temporary file beside the target and renames it over the
// target only when the whole image was written.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "io/TIOParamsVals.h"
#include "io/TProgressRec.h"

namespace murolux {

class TIEBitmap;
class TLayerStack;
struct TIEFileFormatInfo;

class TImageIO {
 public:
  TImageIO();  // with a bitmap of its own
  explicit TImageIO(TIEBitmap* target);  // bound to target, which it never frees
  TImageIO(const TImageIO&) = delete;
  TImageIO& operator=(const TImageIO&) = delete;
  virtual ~TImageIO();

  TIOParamsVals& Params() { return fParams; }
  const TIOParamsVals& Params() const { return fParams; }

  bool Aborting() const { return fAborting; }
  void SetAborting(bool v) { fAborting = v; }
  // Why the last load or save failed; empty after a success.
  const std::string& ErrorMessage() const { return fErrorMessage; }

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
  virtual void LoadFromFile(const std::string& FileName);
  // Dispatch by the file's content alone.
  void LoadFromFileAuto(const std::string& FileName);
  // After a load: the format the extension names (0 for none), and whether
  // the format was chosen by content because the extension did not fit.
  int32_t ExtensionFileType() const { return fExtensionFileType; }
  bool FoundByContent() const { return fFoundByContent; }
  virtual void SaveToFile(const std::string& FileName);

  // Per-format entry points. The TIFF and GIF loaders return the image count.
  int LoadFromFileTIFF(const std::string& FileName);
  int LoadFromStreamTIFF(std::istream& Stream);
  void SaveToFileTIFF(const std::string& FileName);
  void SaveToStreamTIFF(std::ostream& Stream);
  int LoadFromFileGIF(const std::string& FileName);
  int LoadFromStreamGIF(std::istream& Stream);
  void SaveToFileGIF(const std::string& FileName);
  void SaveToStreamGIF(std::ostream& Stream);
  void LoadFromFileJpeg(const std::string& FileName);
  void LoadFromStreamJpeg(std::istream& Stream);
  void SaveToFileJpeg(const std::string& FileName);
  void SaveToStreamJpeg(std::ostream& Stream);
  void LoadFromFilePCX(const std::string& FileName);
  void LoadFromStreamPCX(std::istream& Stream);
  void SaveToFilePCX(const std::string& FileName);
  void SaveToStreamPCX(std::ostream& Stream);
  void LoadFromFileBMP(const std::string& FileName);
  void LoadFromStreamBMP(std::istream& Stream);
  void SaveToFileBMP(const std::string& FileName);
  void SaveToStreamBMP(std::ostream& Stream);
  void LoadFromFilePNG(const std::string& FileName);
  void LoadFromStreamPNG(std::istream& Stream);
  void SaveToFilePNG(const std::string& FileName);
  void SaveToStreamPNG(std::ostream& Stream);
  void LoadFromFileTGA(const std::string& FileName);
  void LoadFromStreamTGA(std::istream& Stream);
  void SaveToFileTGA(const std::string& FileName);
  void SaveToStreamTGA(std::ostream& Stream);
  void LoadFromFilePXM(const std::string& FileName);
  void LoadFromStreamPXM(std::istream& Stream);
  void SaveToFilePXM(const std::string& FileName);
  void SaveToStreamPXM(std::ostream& Stream);

 private:
  // The common load and save sequences; exactly one of fileName and stream is set.
  // data, when given, holds the file already read.
  void LoadFormat(int32_t fileType, const std::string* fileName, std::istream* stream,
                  std::vector<uint8_t>* data = nullptr);
  // Reads the whole file and picks its format; false after a failure (reported).
  bool ReadForDispatch(const std::string& FileName, std::vector<uint8_t>& data);
  void SaveFormat(int32_t fileType, const std::string* fileName, std::ostream* stream);
  // Sets Aborting and keeps the first reason given.
  void Fail(const std::string& reason);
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
  bool fAborting = false;
  std::string fErrorMessage;
  int32_t fExtensionFileType = 0;
  bool fFoundByContent = false;
  TIEProgressEvent fOnIntProgress;
  TIEProgressEvent fOnProgress;
  TIENotifyEvent fOnFinishWork;
};

// Reads a whole file into data; false with a reason (the system's error text) on failure.
bool IEReadWholeFile(const std::string& fileName, std::vector<uint8_t>& data, std::string& error);

}  // namespace murolux
