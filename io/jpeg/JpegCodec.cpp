/*
 * Front entry points of the JPEG codec. Reading delegates to ReadJpeg, then marks the params
 * fields a load fills, with EXIF, IPTC and XMP fields marked only when present. Writing lets
 * PrepareJpegSave update params before WriteJpeg; detection uses FindJpegStart.
 */
#include "io/jpeg/JpegCodec.h"

#include "io/TIOParamsVals.h"
#include "io/jpeg/JpegMarkers.h"
#include "io/jpeg/JpegReader.h"
#include "io/jpeg/JpegWriter.h"

namespace murolux {

void IEReadJPEG(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress) {
  ReadJpeg(data, size, bitmap, params, progress);
  for (const char* field : {"JPEG_ColorSpace", "JPEG_Progressive", "JPEG_Scale_Used", "JPEG_MarkerList",
                            "JPEG_WarningTot", "JPEG_WarningCode"})
    params.MarkFilled(field);
  if (params.EXIF_HasEXIFData)
    for (const char* field :
         {"EXIF_HasEXIFData", "EXIF_Orientation", "EXIF_XResolution", "EXIF_YResolution", "EXIF_ResolutionUnit"})
      params.MarkFilled(field);
  if (params.IPTC_Info.Count() > 0) params.MarkFilled("IPTC_Info");
  if (!params.XMP_Info.empty()) params.MarkFilled("XMP_Info");
}

void IEWriteJPEG(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  PrepareJpegSave(params);
  WriteJpeg(out, bitmap, params, progress);
}

bool IETryJPEG(const uint8_t* data, size_t size) { return FindJpegStart(data, size).has_value(); }

}  // namespace murolux
