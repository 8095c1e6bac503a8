// PDFs drawn for the tests and benchmarks with cairo and pango (DejaVu Sans): text pages,
// and "scanned" pages whose text is a picture with no text layer.
#pragma once
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace vantry::testing_pdf {

inline constexpr double kA4Width = 595, kA4Height = 842;

inline void draw_text(cairo_t* cr, const std::string& text, double x, double y, double width, const char* font) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

// One page per text, the text as a real text layer.
inline void write_text_pdf(const std::string& path, const std::vector<std::string>& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kA4Width, kA4Height);
    cairo_t* cr = cairo_create(surface);
    for (const auto& page : pages) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        draw_text(cr, page, 50, 50, kA4Width - 100, "DejaVu Sans 11");
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// An A4 page of black text on white paper as a 150 dpi picture (free with cairo_surface_destroy).
inline cairo_surface_t* text_picture(const std::string& text) {
    const double scale = 150.0 / 72.0;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kA4Width * scale),
                                                        static_cast<int>(kA4Height * scale));
    cairo_t* ic = cairo_create(image);
    cairo_set_source_rgb(ic, 1, 1, 1);
    cairo_paint(ic);
    cairo_set_source_rgb(ic, 0, 0, 0);
    cairo_scale(ic, scale, scale);
    draw_text(ic, text, 50, 50, kA4Width - 100, "DejaVu Sans 14");
    cairo_destroy(ic);
    cairo_surface_flush(image);
    return image;
}

inline void write_text_png(const std::string& path, const std::string& text) {
    cairo_surface_t* image = text_picture(text);
    cairo_surface_write_to_png(image, path.c_str());
    cairo_surface_destroy(image);
}

// One page whose text is drawn into a 150 dpi picture painted on the page; `text_layer`, when
// given, is also written as real text in a corner, in white: in the text layer, not in the picture.
inline void write_scanned_pdf(const std::string& path, const std::string& text, const std::string& text_layer = "") {
    const double scale = 150.0 / 72.0;
    cairo_surface_t* image = text_picture(text);

    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kA4Width, kA4Height);
    cairo_t* cr = cairo_create(surface);
    cairo_save(cr);
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (!text_layer.empty()) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        draw_text(cr, text_layer, 50, kA4Height - 40, 200, "DejaVu Sans 8");
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(image);
}

}  // namespace vantry::testing_pdf
