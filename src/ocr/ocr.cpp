/*
 * Resolves a path, then sends it to the PDF reader or the image reader. The inner functions report
 * failures as error codes; the public wrappers turn both those and exceptions into empty results.
 * The overloads without an engine list build one for a single call and pass it on.
 */
#include "ocr/ocr.h"

#include <algorithm>
#include <filesystem>

#include "ocr/decode.h"
#include "ocr/imp.h"

namespace vantry::ocr {

namespace imp {

namespace {

Result<std::string> canonical(const std::string& path) {
    std::error_code ec;
    // Fails for a path that does not exist, and resolves symbolic links.
    auto p = std::filesystem::canonical(path, ec);
    if (ec) return Err{"not_found"};
    return p.string();
}

bool is_pdf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // std::tolower is undefined for negative values, which plain char can hold for non-ASCII
    // bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".pdf";
}

}  // namespace

Result<ImageRead> run_image(Engines& engines, const std::string& path) {
    if (engines.empty()) return ImageRead{};
    auto file = canonical(path);
    if (!file) return Err{file.error()};
    auto bitmap = load_image(file.value());
    if (!bitmap) return Err{bitmap.error()};
    return read_image(engines, bitmap.value());
}

Result<std::string> run(Engines& engines, const std::string& path) {
    // No engines counts as success with no text, decided before the path is looked at.
    if (engines.empty()) return std::string();
    auto file = canonical(path);
    if (!file) return Err{file.error()};
    // The extension comes from the path as given, not the resolved one: a link named scan.PDF is
    // read as a PDF whatever its target is called.
    if (is_pdf(path)) return pdf_text(engines, file.value());
    auto read = run_image(engines, path);
    if (!read) return Err{read.error()};
    return std::move(read.value().text);
}

}  // namespace imp

std::string ocr_file(Engines& engines, const std::string& path) {
    try {
        auto r = imp::run(engines, path);
        return r ? std::move(r.value()) : std::string();
    } catch (...) {
        return {};
    }
}

ImageRead ocr_image(Engines& engines, const std::string& path) {
    try {
        auto r = imp::run_image(engines, path);
        return r ? std::move(r.value()) : ImageRead{};
    } catch (...) {
        return {};
    }
}

std::string ocr_file(const std::string& path) {
    try {
        // Built inside the try, so an exception while listing engines also gives an empty result.
        Engines engines = installed_engines();
        return ocr_file(engines, path);
    } catch (...) {
        return {};
    }
}

ImageRead ocr_image(const std::string& path) {
    try {
        Engines engines = installed_engines();
        return ocr_image(engines, path);
    } catch (...) {
        return {};
    }
}

}  // namespace vantry::ocr
