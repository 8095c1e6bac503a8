#include "main/extract_commands.h"

#include "extract/excerpts.h"
#include "main/blocking.h"

namespace vantry {

void arm_extract_text_excerpts(fw::App& app, const fw::Invocation& inv) {
    auto paths = cmd::arg<std::vector<std::string>>(inv, "paths");
    if (!paths) return inv.reject(paths.error());
    auto max_chars = cmd::arg<uint64_t>(inv, "maxChars");
    if (!max_chars) return inv.reject(max_chars.error());
    auto ocr = cmd::opt_arg<bool>(inv, "ocr");
    if (!ocr) return inv.reject(ocr.error());
    cmd::answer_from_blocking_pool(
        app, inv, "Extraction interrompue: ",
        [paths = std::move(paths).value(), max_chars = max_chars.value(), ocr = ocr.value().value_or(false)]() -> Result<json> {
            json out = json::array();
            extract::Extraction x{extract::document_workers()};
            for (auto& e : extract::extract_text_excerpts(x, paths, max_chars, ocr)) out.push_back(extract::to_json(e));
            return out;
        });
}

}  // namespace vantry
