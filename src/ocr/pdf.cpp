// Scanned PDF pages: the first pages rendered 1800 pixels wide on white and read as they are
// (in grey, as the engines read).
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "imageprep/imageprep.h"
#include "ocr/imp.h"
#include "util/text.h"

namespace vantry::ocr::imp {

namespace {

constexpr int kMaxPages = 3;
constexpr size_t kEnoughChars = 1500;
constexpr float kPageWidth = 1800.0f;

// Height of a page rendered 1800 pixels wide, halves away from zero.
int rendered_height(float width_pt, float height_pt) {
    const float h = std::max(1.0f, height_pt / std::max(width_pt, 1.0f) * kPageWidth);
    return static_cast<int>(std::min(std::round(h), static_cast<float>(std::numeric_limits<int>::max() / 8)));
}

// Page sides in points, swapped for pages turned a quarter.
std::pair<float, float> page_size(const poppler::page& page) {
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    const float w = static_cast<float>(box.width()), h = static_cast<float>(box.height());
    const auto turn = page.orientation();
    if (turn == poppler::page::landscape || turn == poppler::page::seascape) return {h, w};
    return {w, h};
}

// The page as the grey bitmap the engines read (poppler's ARGB32 is BGRA premultiplied in
// memory on little-endian machines, on white paper), or nullopt when it cannot be rendered.
std::optional<Bitmap> render(poppler::page& page, float pw, float ph, int height) {
    poppler::page_renderer renderer;
    renderer.set_paper_color(0xffffffff);
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing |
                              poppler::page_renderer::text_hinting);
    const double xres = kPageWidth * 72.0 / std::max(pw, 1.0f), yres = height * 72.0 / std::max(ph, 1.0f);
    poppler::image img = renderer.render_page(&page, xres, yres, 0, 0, static_cast<int>(kPageWidth), height);
    if (!img.is_valid() || img.format() != poppler::image::format_argb32 || img.width() <= 0 || img.height() <= 0)
        return std::nullopt;
    const size_t w = size_t(img.width()), h = size_t(img.height()), row = w * 4, stride = size_t(img.bytes_per_row());
    const auto* bytes = reinterpret_cast<const uint8_t*>(img.const_data());
    Bitmap out{Bitmap::Format::gray, w, h, {}};
    if (stride == row) {
        out.data = imageprep::to_gray({bytes, row * h});
    } else {
        out.data.reserve(w * h);
        for (size_t y = 0; y < h; ++y) {
            auto line = imageprep::to_gray({bytes + y * stride, row});
            out.data.insert(out.data.end(), line.begin(), line.end());
        }
    }
    return out;
}

}  // namespace

Result<std::string> pdf_text(Engines& engines, const std::string& path) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) return Err{"unreadable"};
    if (doc->is_locked()) return Err{"locked"};
    std::string out;
    const int pages = std::min(doc->pages(), kMaxPages);
    for (int i = 0; i < pages; ++i) {
        // A page that cannot be rendered ends the read; the pages before it keep their text.
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page) break;
        const auto [pw, ph] = page_size(*page);
        const int height = rendered_height(pw, ph);
        // A page too tall for the engine reads as no text; it is not rendered at all.
        if (static_cast<size_t>(height) <= kMaxImageDimension) {
            auto bitmap = render(*page, pw, ph, height);
            if (!bitmap) break;
            // A page scanned upside down or sideways is set upright when the engine can tell.
            out += upright_read(engines, *bitmap, 0).read.text;
        }
        out += '\n';
        if (text::code_points(text::trim(out)) > kEnoughChars) break;
    }
    return out;
}

}  // namespace vantry::ocr::imp
