#pragma once
// One layer of a document: an image and how it is drawn over the layers below.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/IETypes.h"
#include "image/TIEBitmap.h"
#include "image/TResampleFilter.h"
#include "layers/TIERenderOperation.h"

namespace murolux {

class TLayerStack;

enum class TIEMagnifyStyle : uint8_t { iemRectangle, iemEllipse };
enum class TIEMagnifySource : uint8_t { iemBackgroundLayer, iemCanvas };

struct TIELayerMagnify {
  bool Enabled = false;
  double Rate = 2.0;
  TIEMagnifyStyle Style = TIEMagnifyStyle::iemRectangle;
  TIEMagnifySource Source = TIEMagnifySource::iemCanvas;
  friend bool operator==(const TIELayerMagnify&, const TIELayerMagnify&) = default;
};

// The rectangles of the last drawing, for hit tests.
struct TIELayerDrawingInfo {
  int XDst = 0, YDst = 0, WidthDst = 0, HeightDst = 0;
  int XSrc = 0, YSrc = 0, WidthSrc = 0, HeightSrc = 0;
  std::array<TPoint, 4> RotatedDest{};
};

using TIEGUID = std::array<uint8_t, 16>;

class TIELayer {
 public:
  // A new image with Template's size and pixel format (pixels not copied),
  // or an empty ie24RGB image without a template.
  TIELayer(TLayerStack* Owner, const TIEBitmap* TemplateBitmap);
  // Takes Bitmap itself as the layer's image.
  TIELayer(TLayerStack* Owner, std::unique_ptr<TIEBitmap> Bitmap);
  TIELayer(const TIELayer&) = delete;
  TIELayer& operator=(const TIELayer&) = delete;
  ~TIELayer();

  void SetDefaults();
  // Copies settings and image; not Rotate, GUID, the rotation centre or user data.
  void Assign(const TIELayer& Source);
  // Copies every setting and the identity, not the image: what undo records of a layer.
  void AssignState(const TIELayer& Source);
  // True when every setting AssignState copies is equal.
  bool SameState(const TIELayer& Other) const;

  TLayerStack* Owner() const { return fOwner; }
  TIEBitmap* Bitmap() const { return fBitmap.get(); }
  // Replaces the image; the old one is freed unless FreeBitmapOnDestroy is false.
  void SetBitmap(std::unique_ptr<TIEBitmap> v);

  // Shown size: the resized size when set, else the image's.
  int Width() const;
  int Height() const;
  int ResizedWidth() const { return fResizedWidth; }
  void SetResizedWidth(int v) { fResizedWidth = v; }
  int ResizedHeight() const { return fResizedHeight; }
  void SetResizedHeight(int v) { fResizedHeight = v; }

  double Rotate() const { return fRotate; }
  void SetRotate(double v);  // whole turns store exactly 0
  double RotateCenterX() const { return fRotateCenterX; }
  void SetRotateCenterX(double v) { fRotateCenterX = v; }
  double RotateCenterY() const { return fRotateCenterY; }
  void SetRotateCenterY(double v) { fRotateCenterY = v; }

  bool Visible() const { return fVisible; }
  void SetVisible(bool v) { fVisible = v; }
  bool VisibleBox() const { return fVisibleBox; }
  void SetVisibleBox(bool v) { fVisibleBox = v; }
  int Transparency() const { return fTransparency; }
  void SetTransparency(int v) { fTransparency = v < 0 ? 0 : (v > 255 ? 255 : v); }
  int PosX() const { return fPosX; }
  void SetPosX(int v) { fPosX = v; }
  int PosY() const { return fPosY; }
  void SetPosY(int v) { fPosY = v; }
  TRect ClientAreaBox() const { return fClientAreaBox; }
  void SetClientAreaBox(TRect v) { fClientAreaBox = v; }
  bool Cropped() const { return fCropped; }
  void SetCropped(bool v) { fCropped = v; }
  bool Locked() const { return fLocked; }
  void SetLocked(bool v) { fLocked = v; }
  bool Selectable() const { return fSelectable; }
  void SetSelectable(bool v) { fSelectable = v; }
  const TIELayerMagnify& Magnify() const { return fMagnify; }
  void SetMagnify(const TIELayerMagnify& v) { fMagnify = v; }
  TIERenderOperation Operation() const { return fOperation; }
  void SetOperation(TIERenderOperation v) { fOperation = v; }
  bool FreeBitmapOnDestroy() const { return fFreeBitmapOnDestroy; }
  void SetFreeBitmapOnDestroy(bool v) { fFreeBitmapOnDestroy = v; }
  TResampleFilter ResampleFilter() const { return fResampleFilter; }
  void SetResampleFilter(TResampleFilter v) { fResampleFilter = v; }
  bool UseResampleFilter() const { return fUseResampleFilter; }
  void SetUseResampleFilter(bool v) { fUseResampleFilter = v; }
  const std::string& Name() const { return fName; }
  void SetName(const std::string& v) { fName = v; }
  bool IsMask() const { return fIsMask; }
  void SetIsMask(bool v) { fIsMask = v; }
  bool DrawOuter() const { return fDrawOuter; }
  void SetDrawOuter(bool v) { fDrawOuter = v; }
  const TIELayerDrawingInfo& DrawingInfo() const { return fDrawingInfo; }
  void SetDrawingInfo(const TIELayerDrawingInfo& v) { fDrawingInfo = v; }
  const TIEGUID& GUID() const { return fGUID; }
  // A block of the application's, owned by the layer; not carried by Assign.
  const std::vector<uint8_t>& UserData() const { return fUserData; }
  void SetUserData(std::vector<uint8_t> v) { fUserData = std::move(v); }

  // A mask derived while drawing, dropped by every view Update.
  TIEBitmap* CachedLayerMask() const { return fCachedLayerMask.get(); }
  void SetCachedLayerMask(std::unique_ptr<TIEBitmap> v) { fCachedLayerMask = std::move(v); }

 private:
  // The settings Assign copies.
  void AssignSettings(const TIELayer& Source);

  int fResizedWidth = 0, fResizedHeight = 0;
  double fRotate = 0;
  std::unique_ptr<TIEBitmap> fCachedLayerMask;
  TLayerStack* fOwner = nullptr;
  std::unique_ptr<TIEBitmap> fBitmap;
  bool fVisible = true;
  bool fVisibleBox = true;
  int fTransparency = 255;
  int fPosX = 0, fPosY = 0;
  TRect fClientAreaBox;
  bool fCropped = false;
  bool fLocked = false;
  bool fSelectable = true;
  TIELayerMagnify fMagnify;
  TIERenderOperation fOperation = TIERenderOperation::ielNormal;
  std::vector<uint8_t> fUserData;
  bool fFreeBitmapOnDestroy = true;
  TResampleFilter fResampleFilter = TResampleFilter::rfNone;
  bool fUseResampleFilter = false;
  std::string fName;
  bool fIsMask = false;
  TIELayerDrawingInfo fDrawingInfo;
  bool fDrawOuter = false;
  TIEGUID fGUID{};
  double fRotateCenterX = 0.5, fRotateCenterY = 0.5;
};

}  // namespace murolux
