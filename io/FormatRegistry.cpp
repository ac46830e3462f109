/*
 * Builds the table of known file formats once and answers lookups on it by type code, by file
 * extension, or by the first bytes of a file. Each format row is joined by type code with the
 * read, write and try functions of a built-in codec; a row without a codec keeps null functions.
 * Lookups return pointers into the static table, and these stay valid for the program's life.
 * Extensions are compared case-insensitively within each row's semicolon-separated list.
 */
#include "io/FormatRegistry.h"

#include <cctype>

namespace murolux {

namespace {

std::string Lowered(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<TIEFileFormatInfo> BuildRegistry() {
  using enum TPreviewParams;
  struct TRow {
    int32_t FileType;
    const char* FullName;
    const char* Extensions;
    std::optional<TPreviewParams> DialogPage;
  };
  // Code 15 (video frames) is dispatched before the registry and has no entry;
  // code 29 needs platform support this system does not have. A format reads
  // and writes only through its codec: without one it does neither.
  static const TRow rows[] = {
      {1, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F;XIF", ppTIFF},
      {2, "CompuServe Bitmap", "GIF", ppGIF},
      {3, "JPEG Bitmap", "JPG;JPEG;JPE;JIF", ppJPEG},
      {4, "PaintBrush", "PCX", ppPCX},
      {5, "Windows Bitmap", "BMP;DIB;RLE", ppBMP},
      {6, "Windows Icon", "ICO", std::nullopt},
      {7, "Windows Cursor", "CUR", std::nullopt},
      {8, "Portable Network Graphics", "PNG", ppPNG},
      {9, "Windows Metafile", "WMF", std::nullopt},
      {10, "Enhanced Windows Metafile", "EMF", std::nullopt},
      {11, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", ppTGA},
      {12, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM;PAM;PNM", std::nullopt},
      {13, "JPEG2000", "JP2", ppJ2000},
      {14, "JPEG2000 Code Stream", "J2K;JPC;J2C", ppJ2000},
      {16, "Wireless Bitmap", "WBMP", std::nullopt},
      {17, "PostScript Level 2", "PS;EPS", std::nullopt},
      {18, "Adobe PDF", "PDF", std::nullopt},
      {19, "Multipage PCX", "DCX", std::nullopt},
      {20, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;SR2", std::nullopt},
      {21, "Raw Bitmap", "", std::nullopt},
      {24, "Photoshop PSD", "PSD", std::nullopt},
      {25, "Vectorial objects", "IEV", std::nullopt},
      {26, "Layers", "LYR", std::nullopt},
      {27, "Layers and objects", "ALL", std::nullopt},
      {28, "DICOM Bitmap", "DCM;DIC;DICOM;V2", std::nullopt},
      {30, "WebP Image", "WEBP", ppWEBP},
      {31, "High Efficiency Image File", "HEIC;HEIF;HIF", std::nullopt},
      {32, "AV1 Image File", "AVIF", ppAVIF},
  };
  std::vector<TIEFileFormatInfo> formats;
  for (const TRow& r : rows) {
    TIEFileFormatInfo f;
    f.FileType = r.FileType;
    f.FullName = r.FullName;
    f.Extensions = r.Extensions;
    f.DialogPage = r.DialogPage;
    // The loop does not stop at a match, so if two codecs had the same type the later one would
    // win.
    for (const TIECodec& codec : BuiltInCodecs()) {
      if (codec.FileType != r.FileType) continue;
      f.ReadFunction = codec.Read;
      f.WriteFunction = codec.Write;
      f.TryFunction = codec.Try;
    }
    formats.push_back(std::move(f));
  }
  return formats;
}

}  // namespace

const std::vector<TIEFileFormatInfo>& IEFileFormats() {
  // Built on the first call; a function-local static is initialised once, even when several
  // threads call at the same time.
  static const std::vector<TIEFileFormatInfo> formats = BuildRegistry();
  return formats;
}

const TIEFileFormatInfo* IEFileFormatByType(int32_t fileType) {
  for (const TIEFileFormatInfo& f : IEFileFormats())
    if (f.FileType == fileType) return &f;
  return nullptr;
}

// A leading dot is ignored, so ".JPG" and "jpg" both match the row "JPG;JPEG;JPE;JIF". A row with
// an empty list, like Raw Bitmap, is never found by extension.
const TIEFileFormatInfo* IEFileFormatByExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  if (ext.empty()) return nullptr;
  const std::string wanted = Lowered(ext);
  for (const TIEFileFormatInfo& f : IEFileFormats()) {
    std::string_view list = f.Extensions;
    while (!list.empty()) {
      // When no ';' is left, substr(0, npos) takes the rest of the list as the last entry.
      size_t semi = list.find(';');
      if (Lowered(list.substr(0, semi)) == wanted) return &f;
      if (semi == std::string_view::npos) break;
      list.remove_prefix(semi + 1);
    }
  }
  return nullptr;
}

const TIEFileFormatInfo* IEFileFormatByContent(const uint8_t* data, size_t size) {
  // Two passes: the first tries every readable format except TGA, and the second tries only TGA.
  // This lets every other format claim the data before TGA is tried.
  for (bool signatureLess : {false, true})
    for (const TIEFileFormatInfo& f : IEFileFormats())
      if ((f.FileType == ioFileType::TGA) == signatureLess && f.CanRead() && f.TryFunction != nullptr &&
          f.TryFunction(data, size))
        return &f;
  return nullptr;
}

// Returns the extension with its dot, lowered: "a/b.PNG" gives ".png". A dot that lies before the
// last '/', as in "dir.v2/photo", gives an empty result. Only '/' counts as a separator.
std::string IEExtractExtension(std::string_view fileName) {
  size_t sep = fileName.find_last_of('/');
  size_t dot = fileName.find_last_of('.');
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
  return Lowered(fileName.substr(dot));
}

}  // namespace murolux
