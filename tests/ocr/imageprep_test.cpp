// Image preparation: the pixel arithmetic and the text measures, on buffers made here.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "imageprep/imageprep.h"

using namespace vantry;
using imageprep::Bytes;

namespace {

Bytes bgra(std::initializer_list<std::array<uint8_t, 4>> pixels) {
    Bytes out;
    for (const auto& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes uniform_bgra(size_t n, uint8_t b, uint8_t g, uint8_t r) {
    Bytes out;
    for (size_t i = 0; i < n; ++i) out.insert(out.end(), {b, g, r, 255});
    return out;
}

// A grey page whose every pixel at an odd column and odd row is ink (0): never sampled for
// the tile backgrounds, and more than 1 % of the page, so the stretch maps 0..255 to itself.
struct Page {
    size_t w, h;
    Bytes px;
    Page(size_t w_, size_t h_, const std::function<uint8_t(size_t, size_t)>& paper) : w(w_), h(h_), px(w_ * h_) {
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) px[y * w + x] = (x % 2 && y % 2) ? 0 : paper(x, y);
    }
    uint8_t& at(size_t x, size_t y) { return px[y * w + x]; }
};

TEST(ToGray, LumaOfEveryWholePixel) {
    struct Case {
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {{}, {}},
        {{1, 2, 3}, {}},
        {bgra({{10, 20, 30, 255}}), {21}},  // (299·30 + 587·20 + 114·10) / 1000 = 21.85
        {bgra({{255, 255, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 0}}), {255, 76, 29}},
        {Bytes{0, 0, 0, 255, 9, 9, 9, 255, 7}, {0, 9}},  // trailing partial pixel ignored
    };
    for (const auto& c : cases) EXPECT_EQ(imageprep::to_gray(c.in), c.out);
}

TEST(GrayToBgra, GreyBecomesOpaqueColour) {
    EXPECT_EQ(imageprep::gray_to_bgra(Bytes{}), Bytes{});
    EXPECT_EQ(imageprep::gray_to_bgra(Bytes{0, 128, 255}),
              bgra({{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}));
}

TEST(NormalizeDocument, MalformedBuffersComeBackUnchanged) {
    const Bytes px{10, 20, 30, 40, 50, 60};
    struct Case {
        size_t w, h;
    };
    for (auto c : {Case{0, 6}, Case{6, 0}, Case{4, 2}, Case{2, 2}, Case{1, 5}})
        EXPECT_EQ(imageprep::normalize_document(px, c.w, c.h), px) << c.w << "x" << c.h;
}

TEST(NormalizeDocument, WhitePageWithBlackTextBecomesPureBlackOnWhite) {
    // Grey paper 200 with an 8×8 ink block of 50 in every tile: 6 % ink, under the 10 % that
    // would move a tile's background.
    const size_t w = 64, h = 64;
    Bytes px(w * h, 200);
    for (size_t ty = 0; ty < 2; ++ty)
        for (size_t tx = 0; tx < 2; ++tx)
            for (size_t y = 8; y < 16; ++y)
                for (size_t x = 8; x < 16; ++x) px[(ty * 32 + y) * w + tx * 32 + x] = 50;
    const Bytes out = imageprep::normalize_document(px, w, h);
    for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(out[i], px[i] == 50 ? 0 : 255) << i;
}

TEST(NormalizeDocument, UniformImages) {
    struct Case {
        uint8_t grey;
        int low, high;  // accepted output range
    };
    // Paper of 60 or more flattens to white (or one level below it from float rounding), and
    // the stretch is skipped; darker areas keep their value.
    for (auto c : {Case{60, 254, 255}, Case{77, 254, 255}, Case{200, 254, 255}, Case{255, 255, 255}, Case{59, 59, 59},
                   Case{0, 0, 0}}) {
        const Bytes out = imageprep::normalize_document(Bytes(50 * 40, c.grey), 50, 40);
        for (uint8_t v : out) ASSERT_TRUE(v >= c.low && v <= c.high) << int(c.grey) << " -> " << int(v);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](uint8_t v) { return v == out[0]; })) << int(c.grey);
    }
}

TEST(NormalizeDocument, BlendsTheBackgroundsOfTwoByTwoTiles) {
    // Tile backgrounds 100 | 200 over 120 | 240; probes sit at odd coordinates, which the
    // background sampling never reads.
    Page page(64, 64, [](size_t x, size_t y) -> uint8_t {
        static const uint8_t bg[2][2] = {{100, 200}, {120, 240}};
        return bg[y / 32][x / 32];
    });
    page.at(15, 15) = 51;   // clamped to the top-left tile centre: b = 100
    page.at(31, 15) = 101;  // between the two top centres: b = 200·0.484375 + 100·0.515625 = 148.4375
    page.at(31, 31) = 101;  // among all four: b = 178.125·0.484375 + 148.4375·0.515625 = 162.817…
    page.at(63, 1) = 101;   // right edge, clamped to the top-right centre: b = 200
    page.at(33, 33) = 30;   // under 60 after the blend? no: b ≈ 189, so it is scaled
    const Bytes out = imageprep::normalize_document(page.px, 64, 64);
    auto at = [&](size_t x, size_t y) { return int(out[y * 64 + x]); };
    EXPECT_EQ(at(15, 15), 130);  // 51·255/100 = 130.05
    EXPECT_EQ(at(31, 15), 173);  // 25755/148.4375 = 173.5
    EXPECT_EQ(at(31, 31), 158);  // 25755/162.817 = 158.18
    EXPECT_EQ(at(63, 1), 128);   // 25755/200 = 128.8
    EXPECT_EQ(at(1, 1), 0);
    EXPECT_EQ(at(0, 0), 255);
}

TEST(NormalizeDocument, DarkBackgroundsKeepTheirPixels) {
    // A dark tile (background 40) beside a light one (220): pixels whose blended background is
    // under 60 keep their source value.
    Page page(64, 32, [](size_t x, size_t) -> uint8_t { return x < 32 ? 40 : 220; });
    page.at(3, 3) = 35;    // b = 40: kept
    page.at(61, 3) = 110;  // b = 220: 110·255/220 = 127.5
    const Bytes out = imageprep::normalize_document(page.px, 64, 32);
    EXPECT_EQ(out[3 * 64 + 3], 35);
    EXPECT_EQ(out[3 * 64 + 61], 127);
}

TEST(NormalizeDocument, NarrowEdgeTilesSampleOnlyTheirOwnPixels) {
    // 40 wide: the second tile column is 8 pixels. Its background (100) must not pick up the
    // first tile's 200 from the next row.
    Page page(40, 8, [](size_t x, size_t) -> uint8_t { return x < 32 ? 200 : 100; });
    page.at(39, 1) = 101;  // fx = 0.734: b = 200·0.265625 + 100·0.734375 = 126.5625
    const Bytes out = imageprep::normalize_document(page.px, 40, 8);
    EXPECT_EQ(out[1 * 40 + 39], 203);  // 25755/126.5625 = 203.5
}

TEST(NormalizeDocument, StretchesBetweenTheOnePercentLevels) {
    // 100 pixels on white paper (flattening leaves them as they are): lo is the second
    // smallest value (count above 1), hi the largest (count above 99).
    Bytes px(100, 255);
    px[11] = 10;
    px[13] = 40;
    for (size_t i : {31, 33, 35, 37, 39, 51, 53, 55}) px[i] = 100;
    const Bytes out = imageprep::normalize_document(px, 10, 10);
    EXPECT_EQ(out[11], 0);   // (10 − 40)·255/215 < 0
    EXPECT_EQ(out[13], 0);
    EXPECT_EQ(out[31], 71);  // 60·255/215 = 71.2
    EXPECT_EQ(out[0], 255);
}

// The flattening written out pixel by pixel as documented, without the stretch: on a page whose
// darkest and brightest 1 % are 0 and 255 the stretch maps every value to itself.
Bytes flattened_by_formula(const Bytes& px, size_t w, size_t h) {
    const size_t tx = (w + 31) / 32, ty = (h + 31) / 32;
    std::vector<float> bg(tx * ty);
    for (size_t j = 0; j < ty; ++j)
        for (size_t i = 0; i < tx; ++i) {
            std::array<uint32_t, 256> hist{};
            uint32_t k = 0;
            for (size_t y = j * 32; y < std::min(j * 32 + 32, h); y += 2)
                for (size_t x = i * 32; x < std::min(i * 32 + 32, w); x += 2, ++k) ++hist[px[y * w + x]];
            const uint32_t threshold = uint32_t(0.9f * float(k));
            uint32_t cum = 0;
            int level = 255;
            for (int v = 0; v < 256; ++v)
                if ((cum += hist[v]) > threshold) {
                    level = v;
                    break;
                }
            bg[j * tx + i] = float(level);
        }
    Bytes out(px.size());
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const float fx = std::clamp((float(x) + 0.5f) / 32.0f - 0.5f, 0.0f, float(tx - 1));
            const float fy = std::clamp((float(y) + 0.5f) / 32.0f - 0.5f, 0.0f, float(ty - 1));
            const size_t x0 = size_t(std::floor(fx)), x1 = std::min(x0 + 1, tx - 1);
            const size_t y0 = size_t(std::floor(fy)), y1 = std::min(y0 + 1, ty - 1);
            const float ax = fx - float(x0), ay = fy - float(y0);
            float b = (bg[y1 * tx + x1] * ax + bg[y1 * tx + x0] * (1 - ax)) * ay +
                      (bg[y0 * tx + x1] * ax + bg[y0 * tx + x0] * (1 - ax)) * (1 - ay);
            b = std::max(b, 1.0f);
            float v = float(px[y * w + x]);
            if (b >= 60) v = std::min(v * 255 / b, 255.0f);
            out[y * w + x] = uint8_t(std::clamp(v, 0.0f, 255.0f));
        }
    return out;
}

TEST(NormalizeDocument, EqualsTheFormulaOnUnevenPages) {
    std::mt19937 rng(11);
    struct Size {
        size_t w, h;
    };
    for (auto s : {Size{97, 70}, Size{33, 129}, Size{200, 31}}) {
        // Light paper with a ramp and grain, dark below 60 in one corner, ink at odd/odd pixels
        // and white at some other unsampled ones (so the stretch keeps every value).
        Page page(s.w, s.h, [&](size_t x, size_t y) -> uint8_t {
            if (x % 2 && y % 4 == 0) return 255;
            if (x < 20 && y < 20) return uint8_t(30 + rng() % 20);
            return uint8_t(std::min<size_t>(255, 120 + x + y / 2 + rng() % 9));
        });
        EXPECT_EQ(imageprep::normalize_document(page.px, s.w, s.h), flattened_by_formula(page.px, s.w, s.h))
            << s.w << "x" << s.h;
    }
}

uint8_t sharpened_by_formula(const Bytes& in, size_t w, size_t x, size_t y) {
    const int c = in[y * w + x];
    const int v = 5 * c - in[(y - 1) * w + x] - in[(y + 1) * w + x] - in[y * w + x - 1] - in[y * w + x + 1];
    return uint8_t(std::clamp(v, 0, 255));
}

TEST(Sharpen, InteriorPixelsFollowTheFormulaAndBordersStay) {
    struct Case {
        uint8_t centre, around, expected;
    };
    for (auto c : {Case{100, 50, 255}, Case{10, 50, 0}, Case{60, 50, 100}, Case{50, 50, 50}}) {
        Bytes px(9, c.around);
        px[4] = c.centre;
        const Bytes out = imageprep::sharpen(px, 3, 3);
        EXPECT_EQ(out[4], c.expected) << int(c.centre);
        for (size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(out[i], c.around);
    }
    const Bytes small{1, 200, 3, 90};
    EXPECT_EQ(imageprep::sharpen(small, 2, 2), small);
    const Bytes strip{9, 200, 9, 9, 200, 9};
    EXPECT_EQ(imageprep::sharpen(strip, 3, 2), strip);
    EXPECT_EQ(imageprep::sharpen(strip, 2, 3), strip);
}

TEST(Sharpen, VectorisedRowsEqualTheFormula) {
    std::mt19937 rng(7);
    struct Size {
        size_t w, h;
    };
    for (auto s : {Size{3, 3}, Size{17, 5}, Size{18, 3}, Size{33, 33}, Size{101, 7}, Size{3, 50}, Size{1001, 4}}) {
        Bytes px(s.w * s.h);
        for (auto& v : px) v = uint8_t(rng());
        const Bytes out = imageprep::sharpen(px, s.w, s.h);
        for (size_t y = 0; y < s.h; ++y)
            for (size_t x = 0; x < s.w; ++x) {
                const bool border = x == 0 || y == 0 || x == s.w - 1 || y == s.h - 1;
                ASSERT_EQ(out[y * s.w + x], border ? px[y * s.w + x] : sharpened_by_formula(px, s.w, x, y))
                    << s.w << "x" << s.h << " at " << x << "," << y;
            }
    }
}

TEST(Rotate90, QuarterTurnsClockwise) {
    // 3 wide, 2 high:  a b c      turned:  d a
    //                  d e f               e b
    //                                      f c
    const Bytes px{'a', 'b', 'c', 'd', 'e', 'f'};
    auto once = imageprep::rotate90(px, 3, 2);
    EXPECT_EQ(once.width, 2u);
    EXPECT_EQ(once.height, 3u);
    EXPECT_EQ(once.pixels, (Bytes{'d', 'a', 'e', 'b', 'f', 'c'}));
    auto turned = once;
    for (int i = 0; i < 3; ++i) turned = imageprep::rotate90(turned.pixels, turned.width, turned.height);
    EXPECT_EQ(turned.pixels, px);
    EXPECT_EQ(turned.width, 3u);
    auto half = imageprep::rotate90(once.pixels, once.width, once.height);
    EXPECT_EQ(half.pixels, (Bytes{'f', 'e', 'd', 'c', 'b', 'a'}));
    EXPECT_EQ(imageprep::rotate90(Bytes{'x'}, 1, 1).pixels, Bytes{'x'});
}

TEST(PaperRatio, BrightColourlessSamplesRelativeToThe95thPercentile) {
    struct Case {
        const char* name;
        Bytes px;
        float expected;
    };
    // One sample in 7: every seventh pixel white, the rest black.
    Bytes sampled;
    for (int i = 0; i < 70; ++i) {
        uint8_t v = i % 7 == 0 ? 255 : 0;
        sampled.insert(sampled.end(), {v, v, v, 255});
    }
    // 20 samples: 10 white, 5 grey at 191 (= 255·3/4 with the reference 255), 5 at 190.
    Bytes threshold;
    for (int i = 0; i < 20; ++i) {
        uint8_t v = i < 10 ? 255 : i < 15 ? 191 : 190;
        Bytes p = uniform_bgra(7, v, v, v);
        threshold.insert(threshold.end(), p.begin(), p.end());
    }
    // Chroma 40 counts as colourless, 41 does not.
    Bytes chroma;
    for (int i = 0; i < 20; ++i) {
        Bytes p = i < 10 ? uniform_bgra(7, 255, 255, 255) : i < 15 ? uniform_bgra(7, 215, 215, 255) : uniform_bgra(7, 214, 214, 255);
        chroma.insert(chroma.end(), p.begin(), p.end());
    }
    const Case cases[] = {
        {"empty", {}, 0.0f},
        {"uniform 70", uniform_bgra(50, 70, 70, 70), 1.0f},
        {"uniform 60 is too dark", uniform_bgra(50, 60, 60, 60), 0.0f},
        {"saturated red", uniform_bgra(50, 0, 0, 255), 0.0f},
        {"every seventh pixel", sampled, 1.0f},
        {"luma threshold", threshold, 0.75f},
        {"chroma threshold", chroma, 0.75f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(imageprep::paper_ratio(c.px), c.expected) << c.name;
}

TEST(FlatRatio, IdenticalPairsOnEveryThirdRow) {
    struct Case {
        const char* name;
        Bytes px;
        size_t w, h;
        float expected;
    };
    // 5 wide (pairs 0-1 and 2-3), 4 high (rows 0 and 3): row 0 has its first pair flat, row 3
    // both; rows 1 and 2 are noise that must not count.
    Bytes mixed;
    const uint8_t rows[4][5] = {{1, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, {9, 9, 9, 9, 9}, {7, 7, 8, 8, 0}};
    for (auto& row : rows)
        for (uint8_t v : row) mixed.insert(mixed.end(), {v, v, v, 255});
    Bytes alpha = uniform_bgra(4, 10, 20, 30);
    alpha[3] = 0;
    const Case cases[] = {
        {"one pixel wide", uniform_bgra(4, 1, 1, 1), 1, 4, 0.0f},
        {"no rows", uniform_bgra(4, 1, 1, 1), 4, 0, 0.0f},
        {"buffer too short", uniform_bgra(7, 1, 1, 1), 4, 2, 0.0f},
        {"uniform", uniform_bgra(12, 5, 6, 7), 4, 3, 1.0f},
        {"alpha ignored", alpha, 2, 2, 1.0f},
        {"sampled rows and pairs", mixed, 5, 4, 0.75f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(imageprep::flat_ratio(c.px, c.w, c.h), c.expected) << c.name;
}

TEST(LightSpread, EvenPagesAndUnevenLight) {
    struct Case {
        const char* name;
        Bytes px;
        size_t w, h;
        int expected;
    };
    // 64 × 64: each tile of the 8 × 8 grid is 8 pixels square, sampled at offsets 0, 3 and 6.
    auto grey = [](size_t w, size_t h, const std::function<uint8_t(size_t, size_t)>& f) {
        Bytes out;
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) out.insert(out.end(), {f(x, y), f(x, y), f(x, y), 255});
        return out;
    };
    const Case cases[] = {
        {"uniform grey", grey(64, 64, [](size_t, size_t) { return uint8_t(180); }), 64, 64, 0},
        // one sample in nine is ink: the tile's light is the paper's
        {"ink on even paper", grey(64, 64, [](size_t x, size_t y) { return uint8_t(x % 8 == 3 && y % 8 == 3 ? 10 : 230); }),
         64, 64, 0},
        // tile column c is lit up to 4 × (8c + 6): 24 in the first column, 248 in the last
        {"light falling off across", grey(64, 64, [](size_t x, size_t) { return uint8_t(4 * x); }), 64, 64, 224},
        // six dark tiles of 64 are within the tenth left out; seven are not
        {"a dark picture on six tiles", grey(64, 64, [](size_t x, size_t y) { return uint8_t(x < 48 && y < 8 ? 20 : 220); }),
         64, 64, 0},
        {"a dark picture on seven tiles", grey(64, 64, [](size_t x, size_t y) { return uint8_t(x < 56 && y < 8 ? 20 : 220); }),
         64, 64, 200},
        {"smaller than the grid", uniform_bgra(49, 0, 0, 0), 7, 7, 0},
        {"buffer too short", uniform_bgra(64 * 63, 0, 0, 0), 64, 64, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(imageprep::light_spread(c.px, c.w, c.h), c.expected) << c.name;
}

TEST(WordScore, CountsWordLikeTokens) {
    struct Case {
        const char* text;
        size_t score;
    };
    const Case cases[] = {
        {"", 0},
        {"Facturer", 1},           // 7 letters
        {"2024", 0},               // 4 digits
        {"abc1", 1},               // 3 letters + 1 digit: 75 %
        {"de", 0},                 // 2 letters
        {"abc123", 0},             // 3 letters + 3 digits: 50 %
        {"été", 1},                // accented letters are letters
        {"n°", 0},                 // the degree sign is not a letter
        {"ab°", 0},
        {"TVA°", 1},               // 3 of 4
        {"  Facture\tn°\u00a012345 \u2003payée\n", 2},  // every Unicode white space separates
        {"Total: 12,50 €", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(imageprep::word_score(c.text), c.score) << c.text;
}

TEST(TextLines, LinesHoldingAWord) {
    struct Case {
        const char* text;
        size_t lines;
    };
    const Case cases[] = {
        {"", 0},
        {"Merci\n1234\n\nFacturer\r\n", 2},
        {"Merci", 1},
        {"\n\n", 0},
        {"un de\nfacture\npayée", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(imageprep::text_lines(c.text), c.lines) << c.text;
}

}  // namespace
