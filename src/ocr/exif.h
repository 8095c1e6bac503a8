// Orientation (1 to 8) of JPEG files (EXIF) and TIFF files (tag 274 of their first directory):
// a small bounded parser. Anything malformed, or any other format, reads as 1 (upright).
#pragma once
#include <string>
#include <string_view>

namespace vantry::ocr::imp {

// The bytes of a whole JPEG file.
int exif_orientation(std::string_view file_bytes);
int exif_orientation_file(const std::string& path);
// The orientation of a whole TIFF file, whose tag is then set to 1 so that the decoder leaves
// the pixels as stored (Leptonica turns orientation 8 the wrong way).
int take_tiff_orientation(std::string& tiff_bytes);

}  // namespace vantry::ocr::imp
