// Grey/colour conversion, sharpening and quarter turns.
#include <algorithm>
#include <cassert>

#include "imageprep/imageprep.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantry::imageprep {

// The weights add up to 1000, so the result can't exceed 255 and the cast loses nothing; the
// division rounds down. Pure red (255, 0, 0) gives 76245 / 1000 = 76. Alpha isn't read.
Bytes to_gray(View bgra) {
    const size_t n = bgra.size() / 4;
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &bgra[i * 4];
        out[i] = static_cast<uint8_t>((299u * p[2] + 587u * p[1] + 114u * p[0]) / 1000u);
    }
    return out;
}

Bytes gray_to_bgra(View gray) {
    Bytes out(gray.size() * 4);
    for (size_t i = 0; i < gray.size(); ++i) {
        uint8_t* p = &out[i * 4];
        p[0] = p[1] = p[2] = gray[i];
        p[3] = 255;
    }
    return out;
}

namespace {

// The pixel needs a neighbour on all four sides, so callers pass interior pixels only. A centre of
// 100 among four neighbours of 90 gives 500 - 360 = 140; results outside 0 to 255 are clamped.
inline uint8_t sharpened(const uint8_t* c, size_t stride) {
    int v = 5 * c[0] - c[-static_cast<std::ptrdiff_t>(stride)] - c[stride] - c[-1] - c[1];
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Interior pixels [from, to) of one row; 16 at a time where the CPU allows.
void sharpen_row(const uint8_t* in, uint8_t* out, size_t from, size_t to, size_t stride) {
    size_t x = from;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zero widens 16 bytes into two sets of eight 16-bit values, leaving room
    // for the sums.
    auto lanes = [&](const uint8_t* p, __m128i& lo, __m128i& hi) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        lo = _mm_unpacklo_epi8(v, zero);
        hi = _mm_unpackhi_epi8(v, zero);
    };
    // The load at c + 1 ends at byte x + 16, which is at most `to`, the row's last column, so it
    // stays within the row.
    for (; x + 16 <= to; x += 16) {
        const uint8_t* c = in + x;
        __m128i cl, ch, ul, uh, dl, dh, ll, lh, rl, rh;
        lanes(c, cl, ch);
        lanes(c - stride, ul, uh);
        lanes(c + stride, dl, dh);
        lanes(c - 1, ll, lh);
        lanes(c + 1, rl, rh);
        // 5c - the neighbours stays within -1020 .. 1275: exact in 16 bits.
        __m128i lo = _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(cl, 2), cl),
                                   _mm_add_epi16(_mm_add_epi16(ul, dl), _mm_add_epi16(ll, rl)));
        __m128i hi = _mm_sub_epi16(_mm_add_epi16(_mm_slli_epi16(ch, 2), ch),
                                   _mm_add_epi16(_mm_add_epi16(uh, dh), _mm_add_epi16(lh, rh)));
        // The packing saturates to 0 to 255, matching the clamp in sharpened(), so vector and
        // scalar pixels agree.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    // Finishes the pixels left over from the blocks of 16, or the whole row without SSE2.
    for (; x < to; ++x) out[x] = sharpened(in + x, stride);
}

}  // namespace

Bytes sharpen(View gray, size_t width, size_t height) {
    Bytes out(gray.begin(), gray.end());
    if (width <= 2 || height <= 2 || gray.size() < width * height) return out;
    for (size_t y = 1; y + 1 < height; ++y) {
        const size_t row = y * width;
        // Reads the source and writes the copy: working in place would feed sharpened pixels into
        // the rows below.
        sharpen_row(gray.data() + row, out.data() + row, 1, width - 1, width);
    }
    return out;
}

GrayImage rotate90(View gray, size_t width, size_t height) {
    assert(gray.size() >= width * height);
    GrayImage out{Bytes(width * height), height, width};
    // Square blocks keep both the rows read and the columns written in cache.
    constexpr size_t kBlock = 64;
    for (size_t by = 0; by < height; by += kBlock) {
        const size_t y_end = std::min(by + kBlock, height);
        for (size_t bx = 0; bx < width; bx += kBlock) {
            const size_t x_end = std::min(bx + kBlock, width);
            for (size_t x = bx; x < x_end; ++x) {
                // Source (x, y) lands in row x, column height - 1 - y. In an image 3 wide and 2
                // high, the bottom-left pixel (0, 1) goes to index 0, the top-left corner.
                uint8_t* dst = out.pixels.data() + x * height + (height - 1);
                for (size_t y = by; y < y_end; ++y) *(dst - y) = gray[y * width + x];
            }
        }
    }
    return out;
}

}  // namespace vantry::imageprep
