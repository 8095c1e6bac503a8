/*
 * Decodes an image with Leptonica into packed BGRA rows. The size claimed by the header is checked
 * before decoding and the real size after it; then the pixels are scaled, turned upright and
 * converted. Each step yields a new owned image that replaces the one before, and a step that
 * returns null ends the load with "unreadable".
 */
#include "ocr/decode.h"

#include <leptonica/allheaders.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include "ocr/exif.h"

namespace vantry::ocr::imp {

namespace {

// pixDestroy drops one reference and frees the image with the last, so a clone and its original
// can each have an owner.
struct PixDeleter {
    void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// Converting a float outside the target's range is undefined, hence the limits. The negated test
// also sends NaN to 0.
uint32_t saturating_round(float v) {
    const float r = std::round(v);
    if (!(r > 0.0f)) return 0;
    if (r >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(r);
}

// The sign is tested before the casts, and the side limits keep the product far from overflowing.
// 8000 x 25000 is exactly at the pixel cap and passes; 20000 x 20000 is within the side limit but
// refused.
bool within_cap(int64_t w, int64_t h) {
    return w > 0 && h > 0 && uint64_t(w) <= kMaxSide && uint64_t(h) <= kMaxSide && uint64_t(w) * uint64_t(h) <= kMaxPixels;
}

// Returns a new image and leaves `p` with its owner. pixRotateOrth counts clockwise quarter turns,
// so orientation 8 takes three.
PixPtr oriented(PIX* p, int orientation) {
    switch (orientation) {
        case 2: return PixPtr(pixFlipLR(nullptr, p));
        case 3: return PixPtr(pixRotateOrth(p, 2));
        case 4: return PixPtr(pixFlipTB(nullptr, p));
        case 5:  // transpose: a quarter turn, then a mirror
        case 7: {  // transverse: a quarter turn, then upside down
            PixPtr turned(pixRotateOrth(p, 1));
            if (!turned) return nullptr;
            return PixPtr(orientation == 5 ? pixFlipLR(nullptr, turned.get()) : pixFlipTB(nullptr, turned.get()));
        }
        case 6: return PixPtr(pixRotateOrth(p, 1));
        case 8: return PixPtr(pixRotateOrth(p, 3));
        default: return PixPtr(pixCopy(nullptr, p));
    }
}

bool read_whole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Adding 127 rounds to nearest instead of down: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
inline uint8_t premultiplied(uint32_t c, uint32_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

Bitmap bgra_of(PIX* pix32, bool has_alpha) {
    const size_t w = pixGetWidth(pix32), h = pixGetHeight(pix32);
    // Leptonica's rows are counted in 32-bit words, and the channels are taken out by shifts,
    // which works in either byte order.
    const size_t wpl = pixGetWpl(pix32);
    const l_uint32* data = pixGetData(pix32);
    Bitmap out{Bitmap::Format::bgra, w, h, std::vector<uint8_t>(w * h * 4)};
    uint8_t* dst = out.data.data();
    for (size_t y = 0; y < h; ++y) {
        const l_uint32* line = data + y * wpl;
        for (size_t x = 0; x < w; ++x, dst += 4) {
            const l_uint32 v = line[x];
            uint32_t r = v >> L_RED_SHIFT & 0xff, g = v >> L_GREEN_SHIFT & 0xff, b = v >> L_BLUE_SHIFT & 0xff;
            const uint32_t a = has_alpha ? v >> L_ALPHA_SHIFT & 0xff : 255;
            if (a != 255) {
                r = premultiplied(r, a);
                g = premultiplied(g, a);
                b = premultiplied(b, a);
            }
            dst[0] = uint8_t(b);
            dst[1] = uint8_t(g);
            dst[2] = uint8_t(r);
            dst[3] = uint8_t(a);
        }
    }
    return out;
}

}  // namespace

// 6000 x 3000 becomes 4000 x 2000, 1000 x 500 becomes 2000 x 1000, and 3000 x 100 stays. A very
// thin image keeps at least one pixel on its short side, and a zero size does not divide by zero.
Size scaled_size(uint32_t width, uint32_t height) {
    const uint32_t longest = std::max(width, height);
    float factor = 1.0f;
    if (longest > 4000) factor = 4000.0f / static_cast<float>(longest);
    else if (longest < 2000) factor = 2000.0f / static_cast<float>(std::max<uint32_t>(longest, 1));
    if (std::fabs(factor - 1.0f) <= FLT_EPSILON) return {width, height};
    return {saturating_round(std::max(1.0f, static_cast<float>(width) * factor)),
            saturating_round(std::max(1.0f, static_cast<float>(height) * factor))};
}

Result<Bitmap> load_image(const std::string& path) {
    // This level is global to Leptonica, not limited to this call.
    setMsgSeverity(L_SEVERITY_ERROR);
    l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
    if (pixReadHeader(path.c_str(), &format, &w, &h, &bps, &spp, &cmap) != 0) return Err{"unreadable"};
    if (!within_cap(w, h)) return Err{"too_large"};
    // A TIFF is decoded from memory with its orientation tag cleared; the turn is ours, as for JPEG.
    int orientation = 1;
    PixPtr pix;
    if (format >= IFF_TIFF && format <= IFF_TIFF_JPEG) {
        std::string bytes;
        if (!read_whole(path, bytes)) return Err{"unreadable"};
        orientation = take_tiff_orientation(bytes);
        pix.reset(pixReadMem(reinterpret_cast<const l_uint8*>(bytes.data()), bytes.size()));
    } else {
        orientation = exif_orientation_file(path);
        pix.reset(pixRead(path.c_str()));
    }
    if (!pix) return Err{"unreadable"};
    w = pixGetWidth(pix.get());
    h = pixGetHeight(pix.get());
    if (!within_cap(w, h)) return Err{"too_large"};
    // Read from the image as decoded, before the steps below replace it. Without real alpha the
    // fourth byte is ignored and the pixel is made opaque.
    const bool has_alpha = pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4;

    const Size size = scaled_size(uint32_t(w), uint32_t(h));
    // A quarter turn swaps the sides but keeps the longer one, so the stored size can be used
    // before turning.
    if (size != Size{uint32_t(w), uint32_t(h)}) {
        PixPtr scaled(pixScaleBySamplingToSize(pix.get(), int(size.width), int(size.height)));
        if (!scaled) return Err{"unreadable"};
        pix = std::move(scaled);
    }
    if (orientation != 1) {
        PixPtr turned = oriented(pix.get(), orientation);
        if (!turned) return Err{"unreadable"};
        pix = std::move(turned);
    }
    // A 32-bit image is read where it is: converting it would copy every pixel.
    PixPtr pix32(pixGetDepth(pix.get()) == 32 ? pixClone(pix.get()) : pixConvertTo32(pix.get()));
    if (!pix32) return Err{"unreadable"};
    return bgra_of(pix32.get(), has_alpha);
}

}  // namespace vantry::ocr::imp
