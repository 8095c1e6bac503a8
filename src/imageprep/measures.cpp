// Image measures: share of paper-like pixels, of flat neighbour pairs, and evenness of the light.
#include <algorithm>
#include <array>

#include "imageprep/imageprep.h"

namespace vantry::imageprep {

// One pass fills two histograms, because the brightness threshold depends on the percentile and is
// known only once all samples are counted.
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
        // Counted under its luma, so the later sum can pick the colourless samples above any
        // threshold without revisiting pixels.
        if (chroma <= 40) ++colourless[luma];
    }
    // A zero-based rank among the sorted samples: with k = 100 it is 95, and the loop stops at the
    // level holding the 96th smallest. At least one sample exists here, so k - 1 can't wrap.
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
    // When even the bright end is this dark, nothing counts as paper; a relative threshold alone
    // would still find some.
    if (reference < 70) return 0.0f;
    uint64_t paper = 0;
    // Bright means at least three quarters of the reference: for 240, levels from 180 up.
    for (int v = reference * 3 / 4; v < 256; ++v) paper += colourless[v];
    return static_cast<float>(paper) / static_cast<float>(k);
}

float flat_ratio(View bgra, size_t width, size_t height) {
    // Dividing instead of multiplying width by height avoids overflow on huge sizes; width is
    // known to be nonzero by then.
    if (width < 2 || height == 0 || bgra.size() / 4 / width < height) return 0.0f;
    uint64_t flat = 0, visited = 0;
    for (size_t y = 0; y < height; y += 3) {
        const uint8_t* row = bgra.data() + y * width * 4;
        // Pairs don't overlap: a width of 5 compares pixels 0 with 1 and 2 with 3, leaving the
        // last one out. Alpha is ignored.
        for (size_t x = 0; x + 1 < width; x += 2, ++visited) {
            const uint8_t* a = row + x * 4;
            if (a[0] == a[4] && a[1] == a[5] && a[2] == a[6]) ++flat;
        }
    }
    return visited ? static_cast<float>(flat) / static_cast<float>(visited) : 0.0f;
}

int light_spread(View bgra, size_t width, size_t height) {
    constexpr size_t kGrid = 8, kStep = 3;
    // At least 8 pixels a side gives every tile at least one sample, so k is never 0 below.
    if (width < kGrid || height < kGrid || bgra.size() / 4 / width < height) return 0;
    std::array<int, kGrid * kGrid> backgrounds{};
    for (size_t ty = 0; ty < kGrid; ++ty)
        for (size_t tx = 0; tx < kGrid; ++tx) {
            std::array<uint32_t, 256> hist{};
            uint32_t k = 0;
            // Each tile ends where the next begins, so uneven sizes leave no gap: a height of 100
            // gives rows 0 to 11, then 12 to 24.
            for (size_t y = ty * height / kGrid; y < (ty + 1) * height / kGrid; y += kStep)
                for (size_t x = tx * width / kGrid; x < (tx + 1) * width / kGrid; x += kStep, ++k) {
                    const uint8_t* p = &bgra[(y * width + x) * 4];
                    ++hist[(299u * p[2] + 587u * p[1] + 114u * p[0]) / 1000u];
                }
            // The tile's light: its 90th percentile, above the ink.
            uint32_t seen = 0;
            int level = 255;
            for (int v = 0; v < 256; ++v) {
                seen += hist[v];
                // The first level at which more than nine tenths of the samples are covered, in
                // whole numbers: with k = 100, the 91st sample decides.
                if (seen * 10 > k * 9) {
                    level = v;
                    break;
                }
            }
            backgrounds[ty * kGrid + tx] = level;
        }
    std::sort(backgrounds.begin(), backgrounds.end());
    // A tenth of the tiles may be dark print (a banner, a picture) on an evenly lit page.
    const size_t tenth = backgrounds.size() / 10;
    // With 64 tiles, tenth is 6, so this is sorted entry 57 minus entry 6; the six brightest and
    // six darkest tiles have no say.
    return backgrounds[backgrounds.size() - 1 - tenth] - backgrounds[tenth];
}

}  // namespace vantry::imageprep
