// Image measures: share of paper-like pixels and of flat neighbour pairs.
#include <algorithm>
#include <array>

#include "imageprep/imageprep.h"

namespace vantry::imageprep {

float paper_ratio(View bgra) {
    constexpr size_t kStep = 7;
    const size_t pixels = bgra.size() / 4;
    if (pixels == 0) return 0.0f;
    // A luma histogram gives the same percentile as sorting the samples.
    std::array<uint32_t, 256> hist{};
    std::array<uint32_t, 256> colourless{};
    uint64_t k = 0;
    for (size_t i = 0; i < pixels; i += kStep, ++k) {
        const uint8_t* p = &bgra[i * 4];
        const uint8_t b = p[0], g = p[1], r = p[2];
        const uint8_t luma = static_cast<uint8_t>((299u * r + 587u * g + 114u * b) / 1000u);
        const int chroma = std::max({r, g, b}) - std::min({r, g, b});
        ++hist[luma];
        if (chroma <= 40) ++colourless[luma];
    }
    const uint64_t index = std::min(k - 1, k * 95 / 100);
    uint64_t seen = 0;
    int reference = 255;
    for (int v = 0; v < 256; ++v) {
        seen += hist[v];
        if (seen > index) {
            reference = v;
            break;
        }
    }
    if (reference < 70) return 0.0f;
    uint64_t paper = 0;
    for (int v = reference * 3 / 4; v < 256; ++v) paper += colourless[v];
    return static_cast<float>(paper) / static_cast<float>(k);
}

float flat_ratio(View bgra, size_t width, size_t height) {
    if (width < 2 || height == 0 || bgra.size() / 4 / width < height) return 0.0f;
    uint64_t flat = 0, visited = 0;
    for (size_t y = 0; y < height; y += 3) {
        const uint8_t* row = bgra.data() + y * width * 4;
        for (size_t x = 0; x + 1 < width; x += 2, ++visited) {
            const uint8_t* a = row + x * 4;
            if (a[0] == a[4] && a[1] == a[5] && a[2] == a[6]) ++flat;
        }
    }
    return visited ? static_cast<float>(flat) / static_cast<float>(visited) : 0.0f;
}

}  // namespace vantry::imageprep
