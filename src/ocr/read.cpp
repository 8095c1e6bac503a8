// Reading bitmaps with the engine list, and the passes that prepare a hard image.
#include <algorithm>

#include "imageprep/imageprep.h"
#include "ocr/imp.h"
#include "ocr/layout.h"
#include "util/text.h"

namespace vantry::ocr::imp {

namespace {

constexpr size_t kEnoughChars = 200;
constexpr size_t kAcceptWords = 25;
constexpr size_t kSharpenedEnough = 12;
constexpr size_t kFewWords = 3;
constexpr float kPaperLike = 0.15f;

std::string candidate_text(const Recognition& r) {
    if (!r.lines || r.lines->empty()) return r.text;
    std::vector<Piece> pieces;
    pieces.reserve(r.lines->size());
    for (const Line& line : *r.lines) {
        Piece p = empty_piece(line.text);
        for (const WordBox& w : line.words) {
            p.top = std::min(p.top, w.y);
            p.bottom = std::max(p.bottom, w.y + w.height);
            p.left = std::min(p.left, w.x);
        }
        pieces.push_back(std::move(p));
    }
    return layout_text(std::move(pieces));
}

}  // namespace

std::string read_bitmap(Engines& engines, const Bitmap& bitmap) {
    if (engines.empty() || bitmap.width > kMaxImageDimension || bitmap.height > kMaxImageDimension) return {};
    std::string best;
    size_t best_len = 0;
    for (auto& engine : engines) {
        auto r = engine->recognise(bitmap);
        std::string candidate = r ? candidate_text(r.value()) : std::string();
        const size_t len = text::code_points(text::trim(candidate));
        if (len > best_len) {
            best = std::move(candidate);
            best_len = len;
        }
        if (best_len > kEnoughChars) break;
    }
    return best;
}

ScoredRead scored(Engines& engines, const Bitmap& bitmap) {
    ScoredRead r{read_bitmap(engines, bitmap), 0};
    r.score = imageprep::word_score(r.text);
    return r;
}

std::vector<uint8_t> pixels(const Bitmap& bitmap) {
    if (bitmap.format == Bitmap::Format::gray) return imageprep::gray_to_bgra(bitmap.data);
    return bitmap.data;
}

Result<Bitmap> bitmap_from_gray(std::vector<uint8_t> gray, size_t width, size_t height) {
    if (gray.size() != width * height) return Err{"invalid_bitmap"};
    return Bitmap{Bitmap::Format::gray, width, height, std::move(gray)};
}

ImageRead classify(std::string text, float flat, float paper) {
    const size_t score = imageprep::word_score(text);
    const size_t lines = imageprep::text_lines(text);
    const bool photo = flat < 0.65f;
    const bool paper_page = paper >= 0.25f;
    const size_t min_lines = photo ? 2 : 4;
    const size_t min_words = photo ? (paper_page ? 4 : 8) : (paper_page ? 6 : 20);
    return {std::move(text), flat, paper, lines >= min_lines && score >= min_words, photo};
}

Result<ImageRead> read_image(Engines& engines, const Bitmap& colour) {
    ScoredRead best = scored(engines, colour);
    const std::vector<uint8_t> px = pixels(colour);
    const float paper = imageprep::paper_ratio(px);
    const float flat = imageprep::flat_ratio(px, colour.width, colour.height);
    auto done = [&] { return classify(std::move(best.text), flat, paper); };
    // Keeps a later pass only when it finds strictly more words.
    auto consider = [&](ScoredRead r) {
        if (r.score <= best.score) return false;
        best = std::move(r);
        return true;
    };

    const bool paper_like = paper >= kPaperLike;
    if (best.score >= kAcceptWords || (!paper_like && best.score < kFewWords)) return done();

    auto normalised = bitmap_from_gray(
        imageprep::normalize_document(imageprep::to_gray(px), colour.width, colour.height), colour.width,
        colour.height);
    if (!normalised) return Err{normalised.error()};
    const Bitmap& norm = normalised.value();
    if (consider(scored(engines, norm)) && best.score >= kAcceptWords) return done();

    auto sharp = bitmap_from_gray(imageprep::sharpen(norm.data, norm.width, norm.height), norm.width, norm.height);
    if (!sharp) return Err{sharp.error()};
    consider(scored(engines, sharp.value()));
    if (best.score >= kSharpenedEnough) return done();

    imageprep::GrayImage turned{norm.data, norm.width, norm.height};
    for (int quarter = 1; quarter <= 3; ++quarter) {
        turned = imageprep::rotate90(turned.pixels, turned.width, turned.height);
        auto bitmap = bitmap_from_gray(turned.pixels, turned.width, turned.height);
        if (!bitmap) return Err{bitmap.error()};
        if (consider(scored(engines, bitmap.value())) && best.score >= kAcceptWords) return done();
    }
    return done();
}

}  // namespace vantry::ocr::imp
