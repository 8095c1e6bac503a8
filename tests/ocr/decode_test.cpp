// Decoding image files: formats, the size cap, scaling, alpha and the EXIF orientation.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <tiffio.h>

#include "fixtures.h"
#include "ocr/decode.h"
#include "ocr/exif.h"

using namespace vantry::ocr;
using namespace vantry::ocr::fixtures;

namespace {

// Colours are passed in the order they are stored, blue first, and every pixel is opaque.
Image solid(size_t w, size_t h, uint8_t b, uint8_t g, uint8_t r) {
    Image img{w, h, {}};
    for (size_t i = 0; i < w * h; ++i) img.bgra.insert(img.bgra.end(), {b, g, r, 255});
    return img;
}

// A long side under 2000 is raised to 2000, one over 4000 is lowered to 4000, and the short side
// follows in proportion.
TEST(ScaledSize, LongSideBetween2000And4000) {
    struct Case {
        uint32_t w, h, sw, sh;
    };
    // The short side is rounded to nearest: 1000 × 2000 / 1999 is 1000.5003, hence 1001, and 3000
    // × 4000 / 9000 gives 1333. No side drops below 1, even for an empty image.
    const Case cases[] = {
        {2480, 3508, 2480, 3508}, {600, 800, 1500, 2000},  {9000, 3000, 4000, 1333}, {1, 1, 2000, 2000},
        {4001, 1, 4000, 1},       {2000, 10, 2000, 10},    {4000, 4000, 4000, 4000}, {1999, 1000, 2000, 1001},
        {0, 0, 1, 1},             {30000, 30000, 4000, 4000},
    };
    for (auto c : cases) EXPECT_EQ(imp::scaled_size(c.w, c.h), (imp::Size{c.sw, c.sh})) << c.w << "x" << c.h;
}

TEST(LoadImage, EveryFormatDecodesAndScales) {
    TempDir dir;
    // 800 is raised to 2000, a factor of 2.5, so the width becomes 1500.
    const Image img = solid(600, 800, 30, 60, 90);
    struct Case {
        const char* name;
        Format format;
    };
    for (auto c : {Case{"a.png", Format::png}, Case{"a.jpg", Format::jpeg}, Case{"a.bmp", Format::bmp},
                   Case{"a.tif", Format::tiff}}) {
        write_file(dir / c.name, encode(img, c.format));
        auto bm = imp::load_image(dir / c.name);
        ASSERT_TRUE(bm.ok()) << c.name;
        EXPECT_EQ(bm.value().width, 1500u) << c.name;
        EXPECT_EQ(bm.value().height, 2000u) << c.name;
        EXPECT_EQ(bm.value().format, Bitmap::Format::bgra);
        // Rows are packed without padding. This must stop the test on a mismatch, because the
        // pixel read below relies on the size.
        ASSERT_EQ(bm.value().data.size(), 1500u * 2000 * 4);
        // Column 700 of row 1000, well inside the image.
        const uint8_t* p = &bm.value().data[(1000 * 1500 + 700) * 4];
        // The margin of 3 leaves room for JPEG loss and for rounding while scaling.
        EXPECT_NEAR(p[0], 30, 3) << c.name;
        EXPECT_NEAR(p[1], 60, 3) << c.name;
        EXPECT_NEAR(p[2], 90, 3) << c.name;
        EXPECT_EQ(p[3], 255) << c.name;
    }
}

TEST(LoadImage, GreyAndPalettedImagesBecomeColour) {
    // Both images are 40 × 20, so they grow fifty times to 2000 × 1000. Being of one colour, they
    // keep their value through the scaling and the first pixel can be compared exactly.
    TempDir dir;
    PIX* grey = pixCreate(40, 20, 8);
    pixSetAllArbitrary(grey, 77);
    pixWrite((dir / "grey.png").c_str(), grey, IFF_PNG);
    PIX* bits = pixCreate(40, 20, 1);
    pixSetAll(bits);  // 1 is black
    // Group 4 compression takes 1-bit images only, which is why this one has a depth of 1.
    pixWrite((dir / "bits.tif").c_str(), bits, IFF_TIFF_G4);
    pixDestroy(&grey);
    pixDestroy(&bits);
    struct Case {
        const char* name;
        uint8_t value;
    };
    for (auto c : {Case{"grey.png", 77}, Case{"bits.tif", 0}}) {
        auto bm = imp::load_image(dir / c.name);
        ASSERT_TRUE(bm.ok()) << c.name;
        EXPECT_EQ(bm.value().width, 2000u);
        EXPECT_EQ(bm.value().height, 1000u);
        EXPECT_EQ(bm.value().data[0], c.value);
        EXPECT_EQ(bm.value().data[2], c.value);
        EXPECT_EQ(bm.value().data[3], 255);
    }
}

TEST(LoadImage, TransparencyIsPremultipliedSoClearAreasTurnBlack) {
    TempDir dir;
    // A width of 2000 is already in range, so no scaling blends the two rows.
    PIX* pix = pixCreate(2000, 2, 32);
    // Leptonica writes the alpha channel of a 32-bit image to PNG only when it is marked as having
    // four samples per pixel.
    pixSetSpp(pix, 4);
    l_uint32* data = pixGetData(pix);
    // Leptonica keeps alpha in the low byte of each word. At 32 bits a row has no padding, so
    // indexes 0 to 1999 are the first row and the rest the second.
    for (int i = 0; i < 4000; ++i) data[i] = 0xFFFFFF00u | (i < 2000 ? 0u : 128u);  // white, alpha 0 then 128
    pixWrite((dir / "alpha.png").c_str(), pix, IFF_PNG);
    pixDestroy(&pix);
    auto bm = imp::load_image(dir / "alpha.png");
    ASSERT_TRUE(bm.ok());
    const auto& d = bm.value().data;
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Premultiplied white at alpha 128 is 255 × 128 / 255 = 128 in each colour channel, with alpha
    // itself unchanged.
    const size_t second_row = 2000 * 4;
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + second_row, d.begin() + second_row + 4),
              (std::vector<uint8_t>{128, 128, 128, 128}));
}

TEST(LoadImage, MultiPageTiffGivesItsFirstFrame) {
    TempDir dir;
    const std::string path = dir / "pages.tif";
    PIX* first = pixCreate(100, 100, 8);
    PIX* second = pixCreate(100, 100, 8);
    pixSetAllArbitrary(first, 200);
    pixSetAllArbitrary(second, 20);
    // "w" starts the file and "a" adds a second directory to it, so the order of these calls
    // decides which page is first. ZIP loses nothing, so 200 can be expected exactly.
    pixWriteTiff(path.c_str(), first, IFF_TIFF_ZIP, "w");
    pixWriteTiff(path.c_str(), second, IFF_TIFF_ZIP, "a");
    pixDestroy(&first);
    pixDestroy(&second);
    auto bm = imp::load_image(path);
    ASSERT_TRUE(bm.ok());
    EXPECT_EQ(bm.value().data[0], 200);
}

// The CRC-32 that PNG chunks use, one bit at a time. Reading the bytes as unsigned char keeps
// values above 127 from being sign-extended into the upper bits.
uint32_t crc32_of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The subtraction turns the low bit into a mask, all ones or all zeros, so the polynomial
        // is applied only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header is rewritten to claim another size.
std::string png_claiming(uint32_t w, uint32_t h) {
    std::string png = encode(solid(8, 8, 1, 2, 3), Format::png);
    auto put32 = [&](size_t at, uint32_t v) {
        // PNG integers are big-endian: 30001 is 0x7531 and is written as 00 00 75 31.
        for (int i = 0; i < 4; ++i) png[at + i] = char(v >> (24 - 8 * i));
    };
    put32(16, w);  // IHDR data starts after the signature (8), length (4) and type (4)
    put32(20, h);
    // The checksum covers the chunk type (4 bytes) and its data (13), so it must come after both
    // sizes are written. With the old one a decoder could refuse the header as corrupt, and the
    // size check would not be what is tested.
    put32(29, crc32_of(png.substr(12, 17)));
    return png;
}

TEST(LoadImage, RefusesHugeOrBrokenFilesBeforeDecoding) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Both sides of many.png are within 30000, so only a limit on the pixel count can refuse it.
    // In cut.png the signature and header take the first 33 bytes, so its size is still readable
    // and the failure comes later.
    const Case cases[] = {
        {"wide.png", png_claiming(30001, 10), "too_large"},
        {"tall.png", png_claiming(10, 30001), "too_large"},
        {"many.png", png_claiming(20000, 10001), "too_large"},  // 200,020,000 pixels
        {"empty.png", "", "unreadable"},
        {"text.jpg", "pas une image", "unreadable"},
        {"cut.png", encode(solid(64, 64, 1, 2, 3), Format::png).substr(0, 60), "unreadable"},
    };
    for (const auto& c : cases) {
        write_file(dir / c.name, c.bytes);
        auto bm = imp::load_image(dir / c.name);
        ASSERT_FALSE(bm.ok()) << c.name;
        EXPECT_EQ(bm.error(), c.error) << c.name;
    }
    EXPECT_FALSE(imp::load_image(dir / "missing.png").ok());
    // At the cap exactly the header passes (the pixels then fail to decode).
    write_file(dir / "edge.png", png_claiming(30000, 1));
    // Getting "unreadable" rather than "too_large" is what shows that a side of 30000 was let
    // through.
    auto edge = imp::load_image(dir / "edge.png");
    ASSERT_FALSE(edge.ok());
    EXPECT_EQ(edge.error(), "unreadable");
}

void write_tiff(const std::string& path, const Image& img, int orientation) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // A fatal assertion leaves only this function, not the test that called it; the caller notices
    // through its own check on the loaded image.
    ASSERT_NE(tif, nullptr);
    // TIFFSetField takes variable arguments and reads the size as 32 bits, so a size_t has to be
    // converted first.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(img.h));
    // The tag alone changes; the pixels are written as stored, and turning them is left to the
    // reader.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    std::vector<uint8_t> row(img.w * 3);
    for (uint32_t y = 0; y < img.h; ++y) {
        // The index 2 - k reverses BGR into the RGB order declared above, and alpha is dropped.
        for (size_t x = 0; x < img.w; ++x)
            for (int k = 0; k < 3; ++k) row[x * 3 + k] = img.bgra[(y * img.w + x) * 4 + 2 - k];
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
}

// 96 × 64 in 32-pixel blocks, every block its own colour:  R G B
//                                                           C M Y
const uint8_t kBlocks[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}}};

Image blocks() {
    Image img{96, 64, std::vector<uint8_t>(96 * 64 * 4)};
    for (size_t y = 0; y < 64; ++y)
        for (size_t x = 0; x < 96; ++x) {
            // Integer division finds the block: x = 70, y = 40 gives row 1, column 2, which is
            // yellow.
            const uint8_t* rgb = kBlocks[y / 32][x / 32];
            uint8_t* p = &img.bgra[(y * 96 + x) * 4];
            p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0], p[3] = 255;
        }
    return img;
}

// Block colour at a share of the decoded bitmap's width and height, as an index into kBlocks.
int block_at(const Bitmap& bm, double fx, double fy) {
    // Both shares must stay below 1, or the index leaves the bitmap. For 2000 × 1333, shares of
    // 1/6 and 0.1 read column 333 of row 133, in the first block.
    const uint8_t* p = &bm.data[(size_t(fy * bm.height) * bm.width + size_t(fx * bm.width)) * 4];
    for (int i = 0; i < 6; ++i) {
        const uint8_t* rgb = kBlocks[i / 3][i % 3];
        // Channels in kBlocks are 0 or 255, so two blocks differ by 255 somewhere and a margin of
        // 60 cannot match both.
        if (std::abs(p[2] - rgb[0]) < 60 && std::abs(p[1] - rgb[1]) < 60 && std::abs(p[0] - rgb[2]) < 60) return i;
    }
    return -1;
}

TEST(LoadImage, OrientationSetsTheImageUpright) {
    // Blocks 0 1 2 / 3 4 5 as stored; what the viewer sees in its top row and left column.
    struct Case {
        int orientation;
        bool swapped;
        std::vector<int> top_row, left_column;
    };
    // Orientation 6 needs a quarter turn clockwise: the stored left column, read from the bottom,
    // becomes the top row (3, 0), and the stored bottom row becomes the left column (3, 4, 5).
    // Values 5 to 8 swap width and height.
    const Case cases[] = {
        {1, false, {0, 1, 2}, {0, 3}},   {2, false, {2, 1, 0}, {2, 5}},   {3, false, {5, 4, 3}, {5, 2}},
        {4, false, {3, 4, 5}, {3, 0}},   {5, true, {0, 3}, {0, 1, 2}},    {6, true, {3, 0}, {3, 4, 5}},
        {7, true, {5, 2}, {5, 4, 3}},    {8, true, {2, 5}, {2, 1, 0}},
    };
    TempDir dir;
    const std::string jpeg = encode(blocks(), Format::jpeg);
    for (const auto& c : cases) {
        // JPEG with little- and big-endian Exif, and TIFF with its own tag.
        for (const char* kind : {"II", "MM", "tiff"}) {
            const bool little = kind[0] == 'I';
            // Orientation and kind are both in the name, as in "o6II.jpg", so the files in the
            // shared directory do not overwrite one another.
            const std::string path = dir / ("o" + std::to_string(c.orientation) + kind + (kind[0] == 't' ? ".tif" : ".jpg"));
            if (kind[0] == 't') write_tiff(path, blocks(), c.orientation);
            else write_file(path, with_exif(jpeg, c.orientation, little));
            auto bm = imp::load_image(path);
            ASSERT_TRUE(bm.ok()) << c.orientation;
            // 96 × 64 scales to 2000 × 1333, as 64 × 2000 / 96 is 1333.3.
            EXPECT_EQ(bm.value().width, c.swapped ? 1333u : 2000u) << c.orientation;
            EXPECT_EQ(bm.value().height, c.swapped ? 2000u : 1333u) << c.orientation;
            std::vector<int> top, left;
            // Samples are taken at block centres, 1/6, 1/2 and 5/6 for three blocks, away from the
            // edges where colours mix.
            for (size_t i = 0; i < c.top_row.size(); ++i) top.push_back(block_at(bm.value(), (i + 0.5) / c.top_row.size(), 0.1));
            for (size_t i = 0; i < c.left_column.size(); ++i)
                left.push_back(block_at(bm.value(), 0.05, (i + 0.5) / c.left_column.size()));
            EXPECT_EQ(top, c.top_row) << "orientation " << c.orientation << " " << kind;
            EXPECT_EQ(left, c.left_column) << "orientation " << c.orientation << " " << kind;
        }
    }
}

TEST(TiffOrientation, TakenAndClearedInTheFirstDirectory) {
    struct Case {
        const char* name;
        std::string bytes;
        int orientation;
        std::string after;
    };
    // Dropping 10 bytes removes the marker, the length and the Exif identifier, leaving a bare
    // TIFF. Its directory starts at 8, so the entry's type is at 12 and its value at 18.
    const std::string le = exif_segment(8, true).substr(10), be = exif_segment(5, false).substr(10);
    std::string le_cleared = le, be_cleared = be;
    // Cleared means set to 1, upright, in the file's own byte order: 1, 0 here and 0, 1 for
    // big-endian.
    le_cleared[18] = 1, le_cleared[19] = 0;
    be_cleared[18] = 0, be_cleared[19] = 1;
    std::string bad_type = le;
    bad_type[12] = 4;
    // When no orientation can be taken, the answer is 1 and the bytes must stay untouched. The cut
    // at 16 falls inside the entry, which runs from 10 to 21.
    const Case cases[] = {
        {"little-endian", le, 8, le_cleared},
        {"big-endian", be, 5, be_cleared},
        {"cut inside the directory", le.substr(0, 16), 1, le.substr(0, 16)},
        {"a long where a short belongs", bad_type, 1, bad_type},
        {"not a TIFF", "GIF89a", 1, "GIF89a"},
    };
    for (const auto& c : cases) {
        // The call edits its argument in place, so it gets a copy and the table keeps the input.
        std::string bytes = c.bytes;
        EXPECT_EQ(imp::take_tiff_orientation(bytes), c.orientation) << c.name;
        EXPECT_EQ(bytes, c.after) << c.name;
    }
}

TEST(ExifOrientation, MalformedOrHostileHeadersReadAsUpright) {
    const std::string soi{char(0xFF), char(0xD8)};
    // The length 16 counts its own two bytes, 5 for the identifier and 9 of filler. The explicit 5
    // keeps the zero byte that a plain literal would end at.
    const std::string app0 = std::string{char(0xFF), char(0xE0), 0, 16} + std::string("JFIF\0", 5) + std::string(9, '\0');
    // This segment has the same marker as Exif, so the reader must look at the content and move
    // on. Its length is 2 + 11 = 13.
    const std::string xmp = std::string{char(0xFF), char(0xE1), 0, 13} + "http://ns.a";
    const std::string good = exif_segment(6, true);
    // Bytes are overwritten one for one, so later offsets still hold. Offsets count from the
    // segment, before the two bytes of soi are put in front.
    auto patched = [&](size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Offsets in the segment: marker 0, length 2, "Exif" 4, TIFF header 10, IFD0 18
    // (count 18, tag 20, type 22, count 24, value 28).
    struct Case {
        const char* name;
        std::string bytes;
        int orientation;
    };
    // Segment lengths are big-endian whatever the TIFF inside uses, while the patched directory
    // offset is little-endian: 0x7FFFFFF0, so close to the signed 32-bit limit that adding 16
    // would overflow it. The rows expecting 6 or 8 matter too, since a reader that always answered
    // 1 would pass the others.
    const Case cases[] = {
        {"plain exif", soi + good, 6},
        {"big-endian exif", soi + exif_segment(8, false), 8},
        {"after a JFIF segment and an XMP packet", soi + app0 + xmp + good, 6},
        {"fill bytes before a marker", soi + std::string{char(0xFF), char(0xFF)} + good, 6},
        {"no exif", soi + app0, 1},
        {"not a JPEG", "GIF89a" + good, 1},
        {"empty", "", 1},
        {"segment length past the end", soi + patched(2, {char(0x7F), char(0xFF)}), 1},
        {"segment length under 2", soi + patched(2, {0, 1}) , 1},
        {"truncated inside the directory", soi + good.substr(0, 26), 1},
        {"directory offset past the end", soi + patched(14, {char(0xF0), char(0xFF), char(0xFF), char(0x7F)}), 1},
        {"entry count past the end", soi + patched(18, {char(0xFF), char(0xFF)}), 1},
        {"orientation stored as a long", soi + patched(22, {4, 0}), 1},
        {"orientation with count 0", soi + patched(24, {0, 0, 0, 0}), 1},
        {"orientation 0", soi + patched(28, {0, 0}), 1},
        {"orientation 9", soi + patched(28, {9, 0}), 1},
        {"wrong byte order mark", soi + patched(10, "IM"), 1},
        {"BigTIFF magic", soi + patched(12, {43, 0}), 1},
        {"scan before any exif", soi + std::string{char(0xFF), char(0xDA), 0, 2} + good, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(imp::exif_orientation(c.bytes), c.orientation) << c.name;
}

}  // namespace
