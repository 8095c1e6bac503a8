// The engine list: the user's language first, then French and English, one engine each.
#include <unicode/locid.h>

#include <cstdlib>

#include "ocr/imp.h"
#include "ocr/tesseract_engine.h"

namespace vantry::ocr::imp {

std::optional<std::string> process_env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string profile_language(const EnvLookup& env) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (!value) continue;
        std::string locale = *value;
        if (std::string_view(name) == "LANGUAGE") locale = locale.substr(0, locale.find(':'));
        if (locale.empty() || locale == "C" || locale == "POSIX") continue;
        // "fr_FR.UTF-8@euro" names the language before its codeset and modifier.
        locale = locale.substr(0, locale.find_first_of(".@"));
        return icu::Locale(locale.c_str()).getISO3Language();
    }
    return {};
}

Engines engines(const EngineFactory& factory, const std::string& profile_code) {
    Engines out;
    for (const std::string& code : {profile_code, std::string("fra"), std::string("eng")}) {
        if (code.empty() || !factory.has_language(code)) continue;
        auto engine = factory.create(code);
        if (!engine) continue;
        const bool known = std::any_of(out.begin(), out.end(), [&](const auto& e) {
            return e->language() == engine.value()->language();
        });
        if (!known) out.push_back(std::move(engine).value());
    }
    return out;
}

}  // namespace vantry::ocr::imp

namespace vantry::ocr {

Engines installed_engines() {
    return imp::engines(TesseractFactory(default_tessdata()), imp::profile_language(imp::process_env));
}

}  // namespace vantry::ocr
