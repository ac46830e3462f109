// The one list of codecs built into the program; add a line per codec.

#include "io/FormatRegistry.h"
#include "io/TIECodec.h"
#include "io/bmp/BmpCodec.h"
#include "io/gif/GifCodec.h"
#include "io/heif/HeifCodec.h"
#include "io/jpeg/JpegCodec.h"
#include "io/pcx/PcxCodec.h"
#include "io/png/PngCodec.h"
#include "io/pnm/PNMCodec.h"
#include "io/tga/TgaCodec.h"
#include "io/tiff/TiffCodec.h"
#include "io/webp/WebPCodec.h"

namespace murolux {

// Each entry joins a file type with its read, write and try functions. A null write function, as
// for HEIF, makes that format read-only, and AVIF reads through the HEIF reader. Each type should
// appear only once, since the registry keeps the last match.
std::span<const TIECodec> BuiltInCodecs() {
  static const TIECodec codecs[] = {
      {ioFileType::PXM, IEReadPNM, IEWritePNM, IETryPNM},
      {ioFileType::JPEG, IEReadJPEG, IEWriteJPEG, IETryJPEG},
      {ioFileType::PNG, IEReadPNG, IEWritePNG, IETryPNG},
      {ioFileType::GIF, IEReadGIF, IEWriteGIF, IETryGIF},
      {ioFileType::BMP, IEReadBMP, IEWriteBMP, IETryBMP},
      {ioFileType::PCX, IEReadPCX, IEWritePCX, IETryPCX},
      {ioFileType::TGA, IEReadTGA, IEWriteTGA, IETryTGA},
      {ioFileType::TIFF, IEReadTIFF, IEWriteTIFF, IETryTIFF},
      {ioFileType::WEBP, IEReadWebP, IEWriteWebP, IETryWebP},
      {ioFileType::HEIF, IEReadHEIF, nullptr, IETryHEIF},
      {ioFileType::AVIF, IEReadHEIF, IEWriteAVIF, IETryAVIF},
  };
  // The span views a static array, so it stays valid for the whole program.
  return codecs;
}

}  // namespace murolux
