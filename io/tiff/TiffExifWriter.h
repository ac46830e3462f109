#pragma once
// The EXIF tags of an image directory, with its EXIF and GPS directories,
// written from the EXIF_ fields of the parameters.

namespace murolux {
class TIOParamsVals;
}

namespace murolux::tiff {

class TTiffFileWriter;

// Adds the image directory's EXIF tags (description, resolution,
// orientation, names, XP texts, colour tags) and writes the EXIF directory
// (with the user comment and the maker note) and, when EXIF_GPSVersionID is
// set, the GPS directory, pointing the image directory at them.
void AddExifTags(TTiffFileWriter& file, const TIOParamsVals& params);

}  // namespace murolux::tiff
