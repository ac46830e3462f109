#pragma once
// The descriptive tags of a TIFF image directory (names, pages, resolution,
// EXIF and GPS directories, IPTC, XMP, annotations, colour profile) into the
// front's parameters, each filled field marked for reporting.

namespace murolux {
class TIOParamsVals;
}

namespace murolux::tiff {

class TTiffDirectory;

void ReadTiffMetadata(const TTiffDirectory& dir, TIOParamsVals& params);

// The EXIF fields of an image directory (names, XP texts, colour tags) and
// of the EXIF and GPS directories it points to; EXIF_HasEXIFData is set when
// one of those directories loads.
void ReadExifImageTags(const TTiffDirectory& dir, TIOParamsVals& params);

// The fields of an EXIF directory and of a GPS directory alone (as the
// TIFF structure inside a JPEG EXIF block also holds them).
void ReadExifDirectory(const TTiffDirectory& exif, TIOParamsVals& params);
void ReadGpsDirectory(const TTiffDirectory& gps, TIOParamsVals& params);

}  // namespace murolux::tiff
