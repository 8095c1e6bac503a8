/*
 * Filters pieces, sorts them by vertical centre, gathers them into rows and joins the texts with
 * spaces and newlines. Rows hold pointers into the filtered list, so that list must not change
 * once grouping starts.
 */
#include "ocr/layout.h"

#include <algorithm>
#include <compare>
#include <limits>

#include "util/text.h"

namespace vantry::ocr {

Piece empty_piece(std::string text) {
    constexpr float kMax = std::numeric_limits<float>::max();
    // Inverted extremes let the first word box merged by min and max replace them; left untouched,
    // bottom stays below top.
    return {std::move(text), kMax, -kMax, kMax};
}

namespace {

// IEEE total order, so NaN and signed zeros sort deterministically.
bool total_less(float a, float b) { return std::strong_order(a, b) < 0; }

}  // namespace

std::string layout_text(std::vector<Piece> pieces) {
    std::vector<Piece> kept;
    kept.reserve(pieces.size());
    for (auto& p : pieces) {
        std::string t = text::trim(p.text);
        // The negated comparison also drops a piece with a NaN edge.
        if (t.empty() || !(p.bottom > p.top)) continue;
        p.text = std::move(t);
        kept.push_back(std::move(p));
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Piece& a, const Piece& b) { return total_less(a.top + a.bottom, b.top + b.bottom); });

    std::vector<std::vector<const Piece*>> rows;
    float band_top = 0, band_bottom = 0;
    for (const Piece& p : kept) {
        const float centre = (p.top + p.bottom) * 0.5f;
        if (!rows.empty()) {
            // A fifth of the smaller height: a band from 100 to 140 and a piece 20 high give 4, so
            // centres from 96 to 144 join the row.
            const float tol = 0.2f * std::min(band_bottom - band_top, p.bottom - p.top);
            if (band_top - tol <= centre && centre <= band_bottom + tol) {
                rows.back().push_back(&p);
                band_top = std::min(band_top, p.top);
                band_bottom = std::max(band_bottom, p.bottom);
                continue;
            }
        }
        rows.push_back({&p});
        band_top = p.top;
        band_bottom = p.bottom;
    }

    std::string out;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const Piece* a, const Piece* b) { return total_less(a->left, b->left); });
        if (!out.empty()) out += '\n';
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out += ' ';
            out += row[i]->text;
        }
    }
    return out;
}

}  // namespace vantry::ocr
