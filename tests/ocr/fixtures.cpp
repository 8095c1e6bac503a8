/*
 * Builds page images in memory, degrades them in controlled ways and turns them into file bytes or
 * PDFs. Text goes through render_text into an Image, and the effect functions take an Image and
 * return a new one, so they can be chained without altering their input. encode, scanned_pdf and
 * write_file then carry the result out of memory. Each random effect seeds its own generator with
 * a constant, so its output does not depend on which other functions ran before. Several effects
 * read only the green byte as the grey level, so they expect a neutral page rather than a coloured
 * one.
 */
#include "fixtures.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <leptonica/allheaders.h>
#include <pango/pangocairo.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace vantry::ocr::fixtures {

namespace {

// Deterministic noise, the same on every machine.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : s_(seed) {}
    uint32_t next() { return s_ = s_ * 1664525u + 1013904223u; }
    // Both ends are included: between(-14, 14) has 29 outcomes. The low 8 bits are dropped because
    // the low bits of a generator modulo 2^32 repeat after very short cycles.
    int between(int lo, int hi) { return lo + int((next() >> 8) % uint32_t(hi - lo + 1)); }

private:
    uint32_t s_;
};

// Rounds before clamping, so 254.6 gives 255 and -3.2 gives 0 instead of wrapping round.
uint8_t clamp8(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Copies the pixels out, so the caller still owns the surface and may destroy it afterwards.
Image from_surface(cairo_surface_t* s) {
    cairo_surface_flush(s);
    Image img{size_t(cairo_image_surface_get_width(s)), size_t(cairo_image_surface_get_height(s)), {}};
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    img.bgra.resize(img.w * img.h * 4);
    // Cairo may pad its rows, so the source advances by stride while the packed copy advances by w
    // * 4.
    for (size_t y = 0; y < img.h; ++y) std::copy_n(data + y * stride, img.w * 4, &img.bgra[y * img.w * 4]);
    return img;
}

// Calls f row by row with a pointer into a copy of src, so f reads the old pixel and overwrites it
// in place. Bytes f leaves alone, such as alpha, keep their source value. The fixed visiting order
// also fixes which random draw lands on which pixel.
template <class F>
Image per_pixel(const Image& src, F f) {
    Image out = src;
    for (size_t y = 0; y < src.h; ++y)
        for (size_t x = 0; x < src.w; ++x) f(x, y, &out.bgra[(y * src.w + x) * 4]);
    return out;
}

}  // namespace

Image render_text(size_t w, size_t h, const std::vector<std::string>& lines, const TextStyle& style) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, style.paper.r, style.paper.g, style.paper.b);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, style.ink.r, style.ink.g, style.ink.b);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in device units, so the text height in pixels does not depend on a font
    // resolution setting.
    pango_font_description_set_absolute_size(font, style.font_px * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    const double left = style.margin * double(w), right = double(w) - left;
    // The top margin is also a share of the width, which makes it equal to the left one.
    double y = style.margin * double(w);
    for (const std::string& line : lines) {
        const size_t tab = line.find('\t');
        // Without a tab, tab is npos and substr returns the whole line.
        pango_layout_set_text(layout, line.substr(0, tab).c_str(), -1);
        cairo_move_to(cr, left, y);
        pango_cairo_show_layout(cr, layout);
        if (tab != std::string::npos) {
            pango_layout_set_text(layout, line.substr(tab + 1).c_str(), -1);
            int tw = 0, th = 0;
            pango_layout_get_pixel_size(layout, &tw, &th);
            // The value's measured width is subtracted so that it ends at the right margin, on the
            // same y as its label.
            cairo_move_to(cr, right - tw, y);
            pango_cairo_show_layout(cr, layout);
        }
        // Empty lines advance too, which is how blank rows are made. At 30 px the step is 48 px.
        y += style.font_px * 1.6;
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    Image img = from_surface(s);
    cairo_surface_destroy(s);
    return img;
}

const std::vector<std::string>& invoice_lines() {
    // The amounts agree with each other: 38 × 2,15 = 81,70, the four items sum to 178,40, and 5,5
    // % of that is 9,81, giving 188,21. Keep this when editing a figure.
    static const std::vector<std::string> lines{
        "SOCIÉTÉ DES EAUX DU LÉMAN",
        "12 avenue de la Gare, 74200 Thonon-les-Bains",
        "",
        "Facture n° F-2024-0173",
        "Date d'émission : 14/03/2024",
        "Échéance : 13/04/2024",
        "Client : Hélène Dubois",
        "Référence client : CL-58213",
        "",
        "Désignation\tMontant",
        "Abonnement eau potable\t42,80 €",
        "Consommation 38 m3 à 2,15 €\t81,70 €",
        "Redevance assainissement\t35,90 €",
        "Prestation d'entretien du compteur\t18,00 €",
        "Montant hors taxes\t178,40 €",
        "TVA à 5,5 %\t9,81 €",
        "Total à payer\t188,21 €",
        "",
        "Règlement par prélèvement le 13/04/2024.",
        "Merci de votre confiance. Pour toute réclamation,",
        "contactez notre service clientèle au 04 50 71 22 10.",
    };
    return lines;
}

const std::vector<std::string>& chosen_words() {
    // Each entry must occur in invoice_lines with the same case and accents, or even a perfect
    // read could not reach the full count.
    static const std::vector<std::string> words{"Facture",      "Échéance",       "Référence",  "Désignation", "Abonnement",
                                                "Consommation", "assainissement", "Prestation", "Règlement",   "réclamation"};
    return words;
}

int chosen_found(const std::string& text) {
    // A case-sensitive byte search: a word counts once however often it occurs, and also when it
    // sits inside a longer word.
    return int(std::count_if(chosen_words().begin(), chosen_words().end(),
                             [&](const std::string& w) { return text.find(w) != std::string::npos; }));
}

Image invoice_page(size_t w, size_t h) {
    TextStyle style;
    // The font grows with the width, so the layout keeps its proportions: 30 px at 1414 wide,
    // about 52.6 px at 2480.
    style.font_px = 30.0 * double(w) / 1414.0;
    return render_text(w, h, invoice_lines(), style);
}

Image turned(const Image& img, int quarters) {
    Image cur = img;
    // Brings any count into 0..3, negatives included: -1 becomes 3 clockwise turns, and 4 returns
    // a plain copy.
    for (int q = 0; q < ((quarters % 4) + 4) % 4; ++q) {
        Image next{cur.h, cur.w, std::vector<uint8_t>(cur.bgra.size())};
        // Source row y becomes column h - 1 - y and source column x becomes row x. In a 3 × 2
        // image the top-left pixel lands in column 1 of row 0.
        for (size_t y = 0; y < cur.h; ++y)
            for (size_t x = 0; x < cur.w; ++x)
                std::copy_n(&cur.bgra[(y * cur.w + x) * 4], 4, &next.bgra[(x * next.w + (cur.h - 1 - y)) * 4]);
        cur = std::move(next);
    }
    return cur;
}

Image low_contrast(const Image& page) {
    return per_pixel(page, [&](size_t x, size_t y, uint8_t* p) {
        const double paper_share = p[1] / 255.0;  // black on white: 1 on paper, 0 on ink
        // Rises from 0.4 at the top left to nearly 1 at the bottom right. Paper therefore runs
        // from 90 to about 225 and ink from 60 to about 150, so paper in the dark corner is darker
        // than ink in the bright one and no single threshold separates them.
        const double light = 0.4 + 0.45 * double(x) / double(page.w) + 0.15 * double(y) / double(page.h);
        const uint8_t v = clamp8(light * (150.0 + paper_share * 75.0));
        p[0] = p[1] = p[2] = v;
    });
}

Image camera(const Image& page) {
    Lcg rng(20240314);
    Image out{page.w, page.h, std::vector<uint8_t>(page.bgra.size())};
    // The sheet lies on a desk, seen from above its foot: narrower at the top, with desk around it.
    const double top = 0.05 * double(page.h), bottom = 0.97 * double(page.h);
    // Works backwards from each output pixel to its place on the sheet, so the result has no
    // holes. fx and fy are shares of the sheet's width and height.
    for (size_t y = 0; y < page.h; ++y)
        for (size_t x = 0; x < page.w; ++x) {
            const double fy = (double(y) - top) / (bottom - top);
            // The side gap shrinks from 11 % of the width at the sheet's top edge to 4 % at its
            // foot, which gives the slant.
            const double inset = (0.11 - 0.07 * fy) * double(page.w);
            const double fx = (double(x) - inset) / (double(page.w) - 2 * inset);
            // The light falls off away from the lamp at the top left.
            const double light = 1.0 - 0.35 * (double(x) / double(page.w) + double(y) / double(page.h)) / 2;
            uint8_t* p = &out.bgra[(y * page.w + x) * 4];
            double r = 96, g = 72, b = 52;  // the desk
            // Outside 0..1 the pixel stays desk. The test also keeps negative values away from the
            // unsigned conversions below.
            if (fy >= 0 && fy < 1 && fx >= 0 && fx < 1) {
                const size_t sx = std::min(page.w - 1, size_t(fx * double(page.w)));
                const size_t sy = std::min(page.h - 1, size_t(fy * double(page.h)));
                const double v = page.bgra[(sy * page.w + sx) * 4 + 1];
                r = v * 0.99, g = v * 0.95, b = v * 0.88;
            }
            // Every pixel takes three draws in the order red, green, blue, desk included;
            // reordering them changes the whole image.
            p[2] = clamp8(r * light + rng.between(-14, 14));
            p[1] = clamp8(g * light + rng.between(-14, 14));
            p[0] = clamp8(b * light + rng.between(-14, 14));
            p[3] = 255;
        }
    return out;
}

Image scanner_noise(const Image& page) {
    Lcg rng(31);
    return per_pixel(page, [&](size_t, size_t, uint8_t* p) {
        // Each channel gets its own draw, so the noise is coloured. Clamping makes it one-sided at
        // the extremes: white ends up in 239..255 and black in 0..16. Alpha is not touched.
        for (int c = 0; c < 3; ++c) p[c] = clamp8(p[c] + rng.between(-16, 16));
    });
}

Image grey_paper(const Image& page) {
    Lcg rng(77);
    return per_pixel(page, [&](size_t, size_t, uint8_t* p) {
        const double v = p[1] / 255.0;  // 1 on paper, 0 on ink
        // One draw shared by the three channels, so the grain shifts brightness and not hue.
        // Before grain, paper is red 208, green 202, blue 190, and ink is 30 in each.
        const int grain = rng.between(-5, 5);
        p[2] = clamp8(30 + v * 178 + grain);
        p[1] = clamp8(30 + v * 172 + grain);
        p[0] = clamp8(30 + v * 160 + grain);
    });
}

Image screenshot() {
    const size_t w = 1280, h = 800;
    TextStyle style;
    style.font_px = 24;
    style.paper = {0.965, 0.965, 0.965};
    style.ink = {0.12, 0.12, 0.14};
    // Puts the first line at y = 128, clear of the 56 rows that the bar overwrites afterwards.
    style.margin = 0.1;
    Image img = render_text(w, h,
                            {"Paramètres du compte", "Adresse électronique : helene.dubois@exemple.fr",
                             "Dernière connexion le mardi 12 mars 2024", "Enregistrer les modifications"},
                            style);
    // A title bar of plain colour above the text.
    for (size_t y = 0; y < 56; ++y)
        for (size_t x = 0; x < w; ++x) {
            uint8_t* p = &img.bgra[(y * w + x) * 4];
            p[0] = 160, p[1] = 85, p[2] = 45;
        }
    return img;
}

Image photo(size_t w, size_t h) {
    Lcg rng(7);
    // One lattice point past the last cell is needed because the blend reads gx + 1 and gy + 1.
    // For w = 1600, gw is 18 and the last column, 1599, reads points 16 and 17.
    const size_t cell = 96, gw = w / cell + 2, gh = h / cell + 2;
    std::vector<Colour> grid(gw * gh);
    // These colours are on a 0..255 scale, unlike the 0..1 colours of TextStyle.
    for (auto& c : grid) c = {double(rng.between(20, 235)), double(rng.between(60, 220)), double(rng.between(10, 200))};
    Image img{w, h, std::vector<uint8_t>(w * h * 4)};
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const double fx = double(x) / cell, fy = double(y) / cell;
            const size_t gx = size_t(fx), gy = size_t(fy);
            // Smoothstep weights keep the blend free of creases.
            double ax = fx - gx, ay = fy - gy;
            ax = ax * ax * (3 - 2 * ax);
            ay = ay * ay * (3 - 2 * ay);
            // Blends the four surrounding lattice points for one channel, then adds a fresh draw,
            // so the calls below must keep their order for the image to stay the same.
            auto mix = [&](double Colour::*ch) {
                const double top = grid[gy * gw + gx].*ch * (1 - ax) + grid[gy * gw + gx + 1].*ch * ax;
                const double bottom = grid[(gy + 1) * gw + gx].*ch * (1 - ax) + grid[(gy + 1) * gw + gx + 1].*ch * ax;
                return top * (1 - ay) + bottom * ay + rng.between(-6, 6);
            };
            uint8_t* p = &img.bgra[(y * w + x) * 4];
            p[2] = clamp8(mix(&Colour::r));
            p[1] = clamp8(mix(&Colour::g));
            p[0] = clamp8(mix(&Colour::b));
            p[3] = 255;
        }
    return img;
}

std::string encode(const Image& img, Format format) {
    PIX* pix = pixCreate(int(img.w), int(img.h), 32);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (size_t y = 0; y < img.h; ++y)
        for (size_t x = 0; x < img.w; ++x) {
            const uint8_t* p = &img.bgra[(y * img.w + x) * 4];
            // Leptonica keeps red in the highest byte of a 32-bit word. Building the word by
            // shifts makes this independent of the machine's byte order. The source alpha is
            // replaced by 255.
            data[y * wpl + x] = l_uint32(p[2]) << 24 | l_uint32(p[1]) << 16 | l_uint32(p[0]) << 8 | 255;
        }
    l_uint8* bytes = nullptr;
    size_t size = 0;
    // Starts as failure, so a format matching no case ends in the exception; the writers return 0
    // on success.
    l_ok failed = 1;
    switch (format) {
        case Format::png: failed = pixWriteMemPng(&bytes, &size, pix, 0); break;
        case Format::jpeg: failed = pixWriteMemJpeg(&bytes, &size, pix, 92, 0); break;
        case Format::bmp: failed = pixWriteMemBmp(&bytes, &size, pix); break;
        case Format::tiff: failed = pixWriteMemTiff(&bytes, &size, pix, IFF_TIFF_ZIP); break;
    }
    // Released before the check so that the throw does not leak it.
    pixDestroy(&pix);
    if (failed || !bytes) throw std::runtime_error("encode failed");
    // The explicit size matters because the encoded bytes contain zeros.
    std::string out(reinterpret_cast<char*>(bytes), size);
    lept_free(bytes);
    return out;
}

std::string exif_segment(int orientation, bool little_endian) {
    auto u16 = [&](uint16_t v) {
        return little_endian ? std::string{char(v & 0xff), char(v >> 8)} : std::string{char(v >> 8), char(v & 0xff)};
    };
    auto u32 = [&](uint32_t v) {
        return little_endian ? u16(uint16_t(v & 0xffff)) + u16(uint16_t(v >> 16)) : u16(uint16_t(v >> 16)) + u16(uint16_t(v & 0xffff));
    };
    std::string tiff = little_endian ? "II" : "MM";
    // The byte order mark is followed by 42, the directory's offset from the start of the TIFF
    // data (8, right after this header) and its entry count.
    tiff += u16(42) + u32(8) + u16(1);
    // One entry: tag, type 3 (16-bit), count 1, then a 4-byte value field. A 16-bit value fills
    // the first two bytes in either byte order, so the zero padding comes after it.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(uint16_t(orientation)) + u16(0);
    // No further directory follows.
    tiff += u32(0);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34. It is big-endian
    // whatever order the TIFF part uses.
    const size_t len = payload.size() + 2;
    return std::string{char(0xFF), char(0xE1), char(len >> 8), char(len & 0xff)} + payload;
}

std::string with_exif(const std::string& jpeg, int orientation, bool little_endian) {
    // The first two bytes are the start marker. Input shorter than that makes substr(2) throw
    // std::out_of_range.
    return jpeg.substr(0, 2) + exif_segment(orientation, little_endian) + jpeg.substr(2);
}

void scanned_pdf(const std::string& path, const std::vector<Image>& pages, double width_pt, double height_pt) {
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), width_pt, height_pt);
    cairo_t* cr = cairo_create(pdf);
    for (const Image& page : pages) {
        // Cairo may write the image when the document ends; it owns its copy.
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(page.w), int(page.h));
        const int stride = cairo_image_surface_get_stride(img);
        for (size_t y = 0; y < page.h; ++y)
            std::copy_n(&page.bgra[y * page.w * 4], page.w * 4, cairo_image_surface_get_data(img) + y * stride);
        // Cairo must be told that the pixels were written directly, or it may use stale cached
        // content.
        cairo_surface_mark_dirty(img);
        cairo_save(cr);
        // Stretches the image over the full page whatever its proportions. The save and restore
        // around it stop the scale from accumulating from page to page.
        cairo_scale(cr, width_pt / double(page.w), height_pt / double(page.h));
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
        cairo_surface_destroy(img);
    }
    cairo_destroy(cr);
    // Completes the file, so it can be read once this function returns.
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
}

void write_file(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are flushed before the
    // function returns. Binary mode prevents newline translation.
    std::ofstream(path, std::ios::binary) << bytes;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantry-ocr-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the X characters in place, so it needs a writable
    // buffer and path_ is taken only afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing a filesystem error, which would end
    // the program if it escaped a destructor.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace vantry::ocr::fixtures
