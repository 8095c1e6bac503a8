// The steps behind the entry points of ocr.h, exposed for the worker and the tests.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ocr/engine.h"
#include "ocr/ocr.h"

namespace vantry::ocr::imp {

// Largest width or height handed to an engine.
inline constexpr size_t kMaxImageDimension = 10000;

// Reads one environment variable; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;
std::optional<std::string> process_env(const char* name);

// Tesseract code of the user's language: the first of LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES and LANG that is set and is not "C" or "POSIX"; empty when none or unknown.
std::string profile_language(const EnvLookup& env);
// The profile language when installed, then French, then English; one engine per language.
Engines engines(const EngineFactory& factory, const std::string& profile_code);
// The same list with each engine loaded on its first read: an engine after the first is
// loaded only when those before it read too little. One that fails to load reads nothing.
Engines lazy_engines(std::shared_ptr<const EngineFactory> factory, const std::string& profile_code);

// Best text of the engines in order; stops once a text has more than 200 characters.
std::string read_bitmap(Engines& engines, const Bitmap& bitmap);

struct ScoredRead {
    std::string text;
    size_t score = 0;         // imageprep::word_score of the text
    float confidence = 0;     // of the engine whose text it is
};
ScoredRead scored(Engines& engines, const Bitmap& bitmap);

// Mean word confidence from which a read is taken to be of upright print.
inline constexpr float kSureRead = 80.0f;

struct UprightRead {
    ScoredRead read;
    // The engine's quarter turns; 0 without asking when the first read was sure, with at least
    // `enough_words` words; none when the engine could not tell.
    std::optional<int> turns;
};
// Reads the grey page as given. Turned print reads as letter soup the engine is unsure of, so
// only an unsure or short read asks the engine which way is up; a turned page is then turned
// in place and read again.
UprightRead upright_read(Engines& engines, Bitmap& grey, size_t enough_words);

// The grey bitmap the engines read (the luma of a colour one).
Bitmap grey_of(const Bitmap& bitmap);
// The bitmap turned clockwise by quarter turns.
Bitmap turned(const Bitmap& bitmap, int quarters);

// Colour buffer of a bitmap (grey bitmaps are widened).
std::vector<uint8_t> pixels(const Bitmap& bitmap);
Result<Bitmap> bitmap_from_gray(std::vector<uint8_t> gray, size_t width, size_t height);

// The passes over a decoded colour bitmap: as is, prepared, sharpened, then turned.
Result<ImageRead> read_image(Engines& engines, const Bitmap& colour);
// Marks of a chosen text given the colour bitmap's measures (light spread: imageprep::light_spread).
ImageRead classify(std::string text, float flat, float paper, int light_spread);

Result<ImageRead> run_image(Engines& engines, const std::string& path);
Result<std::string> run(Engines& engines, const std::string& path);
// Text of the first scanned pages of a PDF.
Result<std::string> pdf_text(Engines& engines, const std::string& path);

}  // namespace vantry::ocr::imp
