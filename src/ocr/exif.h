// EXIF orientation (1 to 8) of JPEG and TIFF files: a small bounded parser, since the image
// decoder applies none. Anything malformed, or any other format, reads as 1 (upright).
#pragma once
#include <string>
#include <string_view>

namespace vantry::ocr::imp {

// The bytes of a whole JPEG or TIFF file.
int exif_orientation(std::string_view file_bytes);
int exif_orientation_file(const std::string& path);

}  // namespace vantry::ocr::imp
