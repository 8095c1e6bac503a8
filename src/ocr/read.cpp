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
// Light spread (luma levels) up to which a picture is lit as evenly as a scanner lights a page.
constexpr int kEvenLight = 20;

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

bool fits(const Bitmap& bitmap) { return bitmap.width <= kMaxImageDimension && bitmap.height <= kMaxImageDimension; }

// The text and confidence of read_bitmap's choice.
ScoredRead best_read(Engines& engines, const Bitmap& bitmap) {
    ScoredRead best;
    if (!fits(bitmap)) return best;
    size_t best_len = 0;
    for (auto& engine : engines) {
        auto r = engine->recognise(bitmap);
        std::string candidate = r ? candidate_text(r.value()) : std::string();
        const size_t len = text::code_points(text::trim(candidate));
        if (len > best_len) {
            best = {std::move(candidate), 0, r.value().confidence};
            best_len = len;
        }
        if (best_len > kEnoughChars) break;
    }
    return best;
}

}  // namespace

Bitmap turned(const Bitmap& in, int quarters) {
    Bitmap out = in;
    for (int q = 0; q < quarters % 4; ++q) {
        if (out.format == Bitmap::Format::gray) {
            auto t = imageprep::rotate90(out.data, out.width, out.height);
            out = {Bitmap::Format::gray, t.width, t.height, std::move(t.pixels)};
            continue;
        }
        const size_t w = out.width, h = out.height;
        Bitmap next{Bitmap::Format::bgra, h, w, std::vector<uint8_t>(w * h * 4)};
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                std::copy_n(&out.data[(y * w + x) * 4], 4, &next.data[(x * h + (h - 1 - y)) * 4]);
        out = std::move(next);
    }
    return out;
}

std::string read_bitmap(Engines& engines, const Bitmap& bitmap) { return best_read(engines, bitmap).text; }

ScoredRead scored(Engines& engines, const Bitmap& bitmap) {
    ScoredRead r = best_read(engines, bitmap);
    r.score = imageprep::word_score(r.text);
    return r;
}

UprightRead upright_read(Engines& engines, Bitmap& grey, size_t enough_words) {
    UprightRead out{scored(engines, grey), 0};
    if (engines.empty() || !fits(grey) || (out.read.confidence >= kSureRead && out.read.score >= enough_words)) return out;
    out.turns = engines.front()->upright_turns(grey);
    if (out.turns && *out.turns) {
        grey = turned(grey, *out.turns);
        out.read = scored(engines, grey);
    }
    return out;
}

std::vector<uint8_t> pixels(const Bitmap& bitmap) {
    if (bitmap.format == Bitmap::Format::gray) return imageprep::gray_to_bgra(bitmap.data);
    return bitmap.data;
}

Result<Bitmap> bitmap_from_gray(std::vector<uint8_t> gray, size_t width, size_t height) {
    if (gray.size() != width * height) return Err{"invalid_bitmap"};
    return Bitmap{Bitmap::Format::gray, width, height, std::move(gray)};
}

ImageRead classify(std::string text, float flat, float paper, int light_spread) {
    const size_t score = imageprep::word_score(text);
    const size_t lines = imageprep::text_lines(text);
    // Few identical neighbours: a camera's grain, or a scanner's noise and grey paper. Only
    // uneven light tells the camera.
    const bool photo = flat < 0.65f && light_spread > kEvenLight;
    const bool paper_page = paper >= 0.25f;
    const size_t min_lines = photo ? 2 : 4;
    const size_t min_words = photo ? (paper_page ? 4 : 8) : (paper_page ? 6 : 20);
    return {std::move(text), flat, paper, lines >= min_lines && score >= min_words, photo};
}

Bitmap grey_of(const Bitmap& bitmap) {
    if (bitmap.format == Bitmap::Format::gray) return bitmap;
    return {Bitmap::Format::gray, bitmap.width, bitmap.height, imageprep::to_gray(bitmap.data)};
}

Result<ImageRead> read_image(Engines& engines, const Bitmap& stored) {
    // The engine reads grey pixels: it works on grey itself, and a quarter of the bytes is all
    // it copies. The colour bitmap serves only the measures.
    Bitmap grey = grey_of(stored);
    // The orientation is settled before any read is accepted: turned print reads as plausible
    // letter soup, sometimes enough of it to pass the word count, but never as a sure read.
    UprightRead first = upright_read(engines, grey, kAcceptWords);
    const std::optional<int> turns = first.turns;
    const Bitmap upright = turns && *turns ? turned(stored, *turns) : Bitmap{};
    const Bitmap& colour = turns && *turns ? upright : stored;

    ScoredRead best = std::move(first.read);
    const std::vector<uint8_t> widened = colour.format == Bitmap::Format::gray ? pixels(colour) : std::vector<uint8_t>();
    const std::vector<uint8_t>& px = colour.format == Bitmap::Format::gray ? widened : colour.data;
    const float paper = imageprep::paper_ratio(px);
    const float flat = imageprep::flat_ratio(px, colour.width, colour.height);
    const int spread = imageprep::light_spread(px, colour.width, colour.height);
    // Keeps a later pass only when it finds strictly more words.
    auto consider = [&](ScoredRead r) {
        if (r.score <= best.score) return false;
        best = std::move(r);
        return true;
    };
    auto done = [&] { return classify(std::move(best.text), flat, paper, spread); };
    // Without the engine's word on the orientation, an accepted read must also beat its half turn.
    auto accept = [&](const Bitmap& read) {
        if (!turns) consider(scored(engines, turned(read, 2)));
        return done();
    };

    const bool paper_like = paper >= kPaperLike;
    if (best.score >= kAcceptWords) return accept(grey);
    if (!paper_like && best.score < kFewWords) return done();

    auto normalised =
        bitmap_from_gray(imageprep::normalize_document(grey.data, grey.width, grey.height), grey.width, grey.height);
    if (!normalised) return Err{normalised.error()};
    const Bitmap& norm = normalised.value();
    if (consider(scored(engines, norm)) && best.score >= kAcceptWords) return accept(norm);

    auto sharp = bitmap_from_gray(imageprep::sharpen(norm.data, norm.width, norm.height), norm.width, norm.height);
    if (!sharp) return Err{sharp.error()};
    const bool sharp_best = consider(scored(engines, sharp.value()));
    if (best.score >= kSharpenedEnough) return accept(sharp_best ? sharp.value() : norm);

    imageprep::GrayImage turning{norm.data, norm.width, norm.height};
    for (int quarter = 1; quarter <= 3; ++quarter) {
        turning = imageprep::rotate90(turning.pixels, turning.width, turning.height);
        auto bitmap = bitmap_from_gray(turning.pixels, turning.width, turning.height);
        if (!bitmap) return Err{bitmap.error()};
        if (consider(scored(engines, bitmap.value())) && best.score >= kAcceptWords) return done();
    }
    return done();
}

}  // namespace vantry::ocr::imp
