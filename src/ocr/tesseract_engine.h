// Engines over libtesseract, one per language, from a folder of .traineddata files.
#pragma once
#include <string>

#include "ocr/engine.h"

namespace vantry::ocr {

// The folder Debian's tesseract-ocr-* packages install into.
std::string default_tessdata();

class TesseractFactory : public EngineFactory {
public:
    explicit TesseractFactory(std::string tessdata) : tessdata_(std::move(tessdata)) {}
    // An empty or missing folder has no language.
    bool has_language(const std::string& code) const override;
    Result<std::unique_ptr<Engine>> create(const std::string& code) const override;

private:
    std::string tessdata_;
};

}  // namespace vantry::ocr
