// Test images and scanned PDFs rendered in the test (cairo, pango, DejaVu Sans), encoded with
// Leptonica's writers; nothing is committed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vantry::ocr::fixtures {

// 8-bit BGRA, premultiplied, rows packed.
struct Image {
    size_t w = 0, h = 0;
    std::vector<uint8_t> bgra;
};

struct Colour {
    double r, g, b;
};

struct TextStyle {
    double font_px = 30;
    Colour paper{1, 1, 1};
    Colour ink{0, 0, 0};
    double margin = 0.08;  // share of the width
};

// Lines of text from the top margin; a tab splits a line into a label and a right-hand value.
Image render_text(size_t w, size_t h, const std::vector<std::string>& lines, const TextStyle& style = {});

// A French invoice: accents, "n°", "€", amounts and dates.
const std::vector<std::string>& invoice_lines();
// Ten words of the invoice that a good read must give back, accents included.
const std::vector<std::string>& chosen_words();
// How many of the chosen words a text holds.
int chosen_found(const std::string& text);

// The invoice on white paper, A4 proportions; the default is a half-resolution page whose long
// side is 2000 pixels (the full page is 2480 × 3508).
Image invoice_page(size_t w = 1414, size_t h = 2000);
// Turned clockwise by quarter turns in the buffer.
Image turned(const Image& img, int quarters);
// Grey ink on grey paper under an illumination gradient.
Image low_contrast(const Image& page);
// The page photographed with a phone: lying on a desk, seen at a slant, lit unevenly, with a
// warm tint and grain on every channel.
Image camera(const Image& page);
// A flatbed scan with noise on every channel.
Image scanner_noise(const Image& page);
// A flatbed scan of grey recycled paper with its grain.
Image grey_paper(const Image& page);
// Flat colours: a title bar, a panel and a few lines of text.
Image screenshot();
// Smooth colour noise with sensor grain and no text.
Image photo(size_t w = 1600, size_t h = 1200);

enum class Format { png, jpeg, bmp, tiff };
std::string encode(const Image& img, Format format);
// The JPEG with an EXIF APP1 segment after its start marker.
std::string with_exif(const std::string& jpeg, int orientation, bool little_endian = true);
// An APP1 "Exif" segment holding a TIFF directory with the orientation tag.
std::string exif_segment(int orientation, bool little_endian);

// A PDF whose pages each show one image, as a scanner makes them (no text layer).
void scanned_pdf(const std::string& path, const std::vector<Image>& pages, double width_pt, double height_pt);

void write_file(const std::string& path, const std::string& bytes);

// A fresh folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace vantry::ocr::fixtures
