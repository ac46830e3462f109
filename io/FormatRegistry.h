#pragma once
// The process-wide list of file formats: code, full name, extensions and the
// codec that reads and writes each (a format without one does neither). The
// front, the command line and the dialogs all read it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/TIECodec.h"

namespace murolux {

// The page of the parameters dialog for a format.
enum class TPreviewParams : uint8_t { ppTIFF, ppGIF, ppJPEG, ppPCX, ppBMP, ppPNG, ppTGA, ppJ2000, ppWEBP, ppAVIF };

// Format codes of the formats the system reads and writes itself.
namespace ioFileType {
constexpr int32_t TIFF = 1, GIF = 2, JPEG = 3, PCX = 4, BMP = 5, ICO = 6, CUR = 7, PNG = 8, WMF = 9, EMF = 10,
                  TGA = 11, PXM = 12, J2K = 13, J2KCodeStream = 14, AVI = 15, WBMP = 16, PS = 17, PDF = 18,
                  DCX = 19, RAW = 20, BMPRAW = 21, PSD = 24, IEV = 25, LYR = 26, ALL = 27, DICOM = 28, HDP = 29;
// Formats of today's phones and web pages, beyond the classic table.
constexpr int32_t WEBP = 30, HEIF = 31, AVIF = 32;
}  // namespace ioFileType

struct TIEFileFormatInfo {
  int32_t FileType = 0;
  std::string FullName;
  std::string Extensions;  // ";"-separated, upper case, without the period
  bool InternalFormat = true;
  std::optional<TPreviewParams> DialogPage;
  TIEReadFunction ReadFunction = nullptr;  // null until the codec is built
  TIEWriteFunction WriteFunction = nullptr;
  TIETryFunction TryFunction = nullptr;

  bool CanRead() const { return ReadFunction != nullptr; }
  bool CanWrite() const { return WriteFunction != nullptr; }
};

const std::vector<TIEFileFormatInfo>& IEFileFormats();
const TIEFileFormatInfo* IEFileFormatByType(int32_t fileType);
// The entry listing ext (with or without its leading period, any case).
const TIEFileFormatInfo* IEFileFormatByExtension(std::string_view ext);

// The format whose content test accepts data's first bytes, empty when none
// does. Formats with a real signature are asked first, in registry order;
// TGA, whose files have none, last.
const TIEFileFormatInfo* IEFileFormatByContent(const uint8_t* data, size_t size);

// The file name lowered, from the last period after the last path separator,
// period included; empty when there is none.
std::string IEExtractExtension(std::string_view fileName);

}  // namespace murolux
