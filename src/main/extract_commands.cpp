#include "main/extract_commands.h"

#include "extract/excerpts.h"
#include "main/blocking.h"
#include "main/read_scope.h"

namespace vantry {

void arm_extract_text_excerpts(fw::App& app, const fw::Invocation& inv) {
    auto paths = cmd::arg<std::vector<std::string>>(inv, "paths");
    if (!paths) return inv.reject(paths.error());
    if (auto s = all_absolute(paths.value()); !s) return inv.reject(s.error());
    auto max_chars = cmd::arg<uint64_t>(inv, "maxChars");
    if (!max_chars) return inv.reject(max_chars.error());
    auto ocr = cmd::opt_arg<bool>(inv, "ocr");
    if (!ocr) return inv.reject(ocr.error());
    cmd::answer_from_blocking_pool(
        app, inv, "Extraction interrompue: ",
        [paths = std::move(paths).value(), max_chars = max_chars.value(), ocr = ocr.value().value_or(false)]() -> Result<json> {
            // Paths outside the read scope are skipped, as missing files are.
            ReadScope scope;
            std::vector<std::string> readable;
            for (const auto& p : paths)
                if (scope.permits(p)) readable.push_back(p);
            // Without its worker programs the program cannot read a PDF or an image: say so
            // rather than answer that the documents hold no text.
            auto& workers = extract::document_workers();
            std::vector<extract::JobKind> kinds{extract::JobKind::pdf_text};
            if (ocr) kinds.push_back(extract::JobKind::image_read);
            for (auto kind : kinds)
                if (auto program = workers.program(kind); !program) return Err{"Extraction interrompue: " + program.error()};
            json out = json::array();
            extract::Extraction x{workers};
            for (auto& e : extract::extract_text_excerpts(x, readable, max_chars, ocr)) out.push_back(extract::to_json(e));
            return out;
        });
}

}  // namespace vantry
