// Background flattening and contrast stretch of a grey page. The arithmetic is 32-bit float
// where floats are named and integer elsewhere; results are truncated to integers, so the
// order of operations is kept exactly as written (this file builds without FP contraction).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "imageprep/imageprep.h"

namespace vantry::imageprep {

namespace {

constexpr size_t kTile = 32;
constexpr float kDarkBackground = 60.0f;

using Histogram = std::array<uint32_t, 256>;

// Smallest value whose cumulative count exceeds the threshold; 255 when none does.
int level_above(const Histogram& hist, uint32_t threshold) {
    uint64_t cumulative = 0;
    for (int v = 0; v < 256; ++v) {
        cumulative += hist[v];
        if (cumulative > threshold) return v;
    }
    return 255;
}

uint32_t share_of(float share, uint64_t count) {
    return static_cast<uint32_t>(share * static_cast<float>(count));
}

// Background level of every tile: the 90 % level of every second row and column.
std::vector<float> tile_backgrounds(View gray, size_t w, size_t h, size_t tx, size_t ty) {
    std::vector<float> out(tx * ty);
    for (size_t ty_i = 0; ty_i < ty; ++ty_i) {
        const size_t y0 = ty_i * kTile, y1 = std::min(y0 + kTile, h);
        for (size_t tx_i = 0; tx_i < tx; ++tx_i) {
            const size_t x0 = tx_i * kTile, x1 = std::min(x0 + kTile, w);
            Histogram hist{};
            uint64_t k = 0;
            for (size_t y = y0; y < y1; y += 2) {
                for (size_t x = x0; x < x1; x += 2) {
                    ++hist[gray[y * w + x]];
                    ++k;
                }
            }
            out[ty_i * tx + tx_i] = static_cast<float>(level_above(hist, share_of(0.9f, k)));
        }
    }
    return out;
}

// Where a coordinate falls among the tile centres: the lower tile, the upper one and the
// weight of the upper one.
struct Blend {
    size_t lo;
    size_t hi;
    float a;
};

Blend blend_at(size_t pos, size_t tiles) {
    float f = (static_cast<float>(pos) + 0.5f) / static_cast<float>(kTile) - 0.5f;
    f = std::clamp(f, 0.0f, static_cast<float>(tiles - 1));
    const size_t lo = static_cast<size_t>(std::floor(f));
    return {lo, std::min(lo + 1, tiles - 1), f - static_cast<float>(lo)};
}

void stretch(Bytes& img) {
    Histogram hist{};
    for (uint8_t v : img) ++hist[v];
    const int lo = level_above(hist, share_of(0.01f, img.size()));
    const int hi = level_above(hist, share_of(0.99f, img.size()));
    if (hi - lo < 20) return;
    std::array<uint8_t, 256> map{};
    for (int p = 0; p < 256; ++p) {
        const int v = (p - lo) * 255 / (hi - lo);
        map[p] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
    for (uint8_t& v : img) v = map[v];
}

}  // namespace

Bytes normalize_document(View gray, size_t width, size_t height) {
    if (width == 0 || height == 0 || gray.size() != width * height) return Bytes(gray.begin(), gray.end());
    const size_t tx = (width + kTile - 1) / kTile, ty = (height + kTile - 1) / kTile;
    const std::vector<float> bg = tile_backgrounds(gray, width, height, tx, ty);

    std::vector<Blend> cols(width);
    for (size_t x = 0; x < width; ++x) cols[x] = blend_at(x, tx);

    // The horizontal blends depend only on the pair of tile rows, so they are made once per pair;
    // the per-pixel operations stay those of the formula, in its order.
    Bytes out(gray.size());
    std::vector<float> upper(width), lower(width);
    size_t made_for = SIZE_MAX;
    for (size_t y = 0; y < height; ++y) {
        const Blend r = blend_at(y, ty);
        if (r.lo != made_for) {
            const float* top = &bg[r.lo * tx];
            const float* bottom = &bg[r.hi * tx];
            for (size_t x = 0; x < width; ++x) {
                const Blend& c = cols[x];
                lower[x] = bottom[c.hi] * c.a + bottom[c.lo] * (1.0f - c.a);
                upper[x] = top[c.hi] * c.a + top[c.lo] * (1.0f - c.a);
            }
            made_for = r.lo;
        }
        const uint8_t* src = gray.data() + y * width;
        uint8_t* dst = out.data() + y * width;
        const float ay = r.a, one_minus_ay = 1.0f - r.a;
        for (size_t x = 0; x < width; ++x) {
            const float b = std::max(lower[x] * ay + upper[x] * one_minus_ay, 1.0f);
            float v = static_cast<float>(src[x]);
            if (b >= kDarkBackground) v = std::min(v * 255.0f / b, 255.0f);
            dst[x] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
    stretch(out);
    return out;
}

}  // namespace vantry::imageprep
