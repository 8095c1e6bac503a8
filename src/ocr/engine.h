// The recognition engine seam: a bitmap in, lines with their word boxes and the whole text out.
// The real engine is Tesseract (tesseract_engine.h); tests script their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace vantry::ocr {

// 8-bit BGRA with premultiplied alpha (decoded images, rendered pages), or one grey byte per
// pixel (prepared passes). Rows are packed.
struct Bitmap {
    enum class Format { bgra, gray };
    Format format = Format::bgra;
    size_t width = 0;
    size_t height = 0;
    std::vector<uint8_t> data;
};

struct WordBox {
    float x, y, width, height;
};

struct Line {
    std::string text;
    std::vector<WordBox> words;
};

struct Recognition {
    // nullopt when some line, word box or line text could not be read.
    std::optional<std::vector<Line>> lines;
    std::string text;
    // Mean confidence (0 to 100) of every word the engine saw, kept or not; 0 when none.
    float confidence = 0;
};

// One engine serves one thread at a time.
class Engine {
public:
    virtual ~Engine() = default;
    // Tesseract's language code ("fra", "eng").
    virtual const std::string& language() const = 0;
    virtual Result<Recognition> recognise(const Bitmap& bitmap) = 0;
    // Clockwise quarter turns (0 to 3) that set the page upright; none when the engine cannot
    // tell (no orientation data, too little text, or no clear answer).
    virtual std::optional<int> upright_turns(const Bitmap&) { return std::nullopt; }
};

using Engines = std::vector<std::unique_ptr<Engine>>;

class EngineFactory {
public:
    virtual ~EngineFactory() = default;
    virtual bool has_language(const std::string& code) const = 0;
    virtual Result<std::unique_ptr<Engine>> create(const std::string& code) const = 0;
};

}  // namespace vantry::ocr
