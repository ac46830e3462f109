#include "io/jpeg/JpegCodec.h"

#include "io/TIOParamsVals.h"
#include "io/jpeg/JpegMarkers.h"
#include "io/jpeg/JpegReader.h"
#include "io/jpeg/JpegWriter.h"

namespace murolux {

void IEReadJPEG(const uint8_t* data, size_t size, TIEBitmap& bitmap, TIOParamsVals& params,
                TProgressRec& progress) {
  ReadJpeg(data, size, bitmap, params, progress);
  for (const char* field : {"JPEG_ColorSpace", "JPEG_Progressive", "JPEG_Scale_Used",
                            "JPEG_MarkerList", "JPEG_WarningTot", "JPEG_WarningCode"})
    params.MarkFilled(field);
}

void IEWriteJPEG(std::ostream& out, TIEBitmap& bitmap, TIOParamsVals& params,
                 TProgressRec& progress) {
  PrepareJpegSave(params);
  WriteJpeg(out, bitmap, params, progress);
}

bool IETryJPEG(const uint8_t* data, size_t size) { return FindJpegStart(data, size).has_value(); }

}  // namespace murolux
