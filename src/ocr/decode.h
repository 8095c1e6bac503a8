// Decoding image files into the colour bitmap that recognition reads: size cap, scale to a
// long side of 2000 to 4000 pixels (nearest neighbour), then the EXIF orientation.
#pragma once
#include <cstdint>
#include <string>

#include "ocr/engine.h"

namespace vantry::ocr::imp {

// Images claiming more are refused before any pixel is decoded.
inline constexpr uint64_t kMaxSide = 30000;
inline constexpr uint64_t kMaxPixels = 200'000'000;

struct Size {
    uint32_t width;
    uint32_t height;
    bool operator==(const Size&) const = default;
};

// The size an image of the stored size is scaled to before recognition.
Size scaled_size(uint32_t width, uint32_t height);

Result<Bitmap> load_image(const std::string& path);

}  // namespace vantry::ocr::imp
