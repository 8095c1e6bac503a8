// Text recognition of image files and scanned PDF pages, and the image measures that tell a
// photographed document from a photo. Every entry point returns an empty result on failure and
// never throws; none keeps state between calls.
#pragma once
#include <string>
#include <string_view>

#include "ocr/engine.h"

namespace vantry::ocr {

// The result of reading an image file. The empty value (every failure) has no text, ratios 0
// and both marks false.
struct ImageRead {
    std::string text;   // the chosen recognised text, untrimmed
    float flat = 0.0f;  // share of flat pixel pairs of the scaled colour bitmap
    float paper = 0.0f; // share of paper-like pixels of the scaled colour bitmap
    bool doc_like = false;
    bool photo = false;  // few flat pairs and uneven light: a camera photograph
    bool operator==(const ImageRead&) const = default;
};

// The installed engines: the profile language first (from the locale), then French and English,
// each loaded when first needed.
Engines installed_engines();

// Recognised text of an image, or of the first pages of a PDF (extension "pdf").
std::string ocr_file(const std::string& path);
// Recognised text and classification of an image file.
ImageRead ocr_image(const std::string& path);

// The same with engines kept loaded between calls (a worker serving several files).
std::string ocr_file(Engines& engines, const std::string& path);
ImageRead ocr_image(Engines& engines, const std::string& path);

}  // namespace vantry::ocr
