// The engine list: the user's language first, then French and English, one engine each.
#include <unicode/locid.h>

#include <cstdlib>
#include <memory>

#include "ocr/imp.h"
#include "ocr/tesseract_engine.h"

namespace vantry::ocr::imp {

std::optional<std::string> process_env(const char* name) {
    const char* v = std::getenv(name);
    // Copied at once, since a later change to the environment may invalidate the pointer.
    if (!v) return std::nullopt;
    return std::string(v);
}

// With LANGUAGE="fr_CA:en" the first entry "fr_CA" gives "fra". An unset, empty, "C" or "POSIX"
// value passes the choice to the next variable.
std::string profile_language(const EnvLookup& env) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (!value) continue;
        std::string locale = *value;
        if (std::string_view(name) == "LANGUAGE") locale = locale.substr(0, locale.find(':'));
        if (locale.empty() || locale == "C" || locale == "POSIX") continue;
        // "fr_FR.UTF-8@euro" names the language before its codeset and modifier.
        locale = locale.substr(0, locale.find_first_of(".@"));
        // The first usable value decides, even when ICU has no code for it and returns an empty
        // string.
        return icu::Locale(locale.c_str()).getISO3Language();
    }
    return {};
}

// Codes that are empty, not installed or fail to create are skipped. A profile of "fra" gives
// French, then English: the second French engine is created, found to be in the list by its
// language and dropped.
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

namespace {

// Loads its engine on first use; one that fails to load reads nothing.
class LazyEngine : public Engine {
public:
    LazyEngine(std::string code, std::shared_ptr<const EngineFactory> factory)
        : code_(std::move(code)), factory_(std::move(factory)) {}
    // Answers without loading, so the duplicate check in engines() does not load anything.
    const std::string& language() const override { return code_; }
    Result<Recognition> recognise(const Bitmap& bitmap) override {
        if (!loaded()) return Err{"not_installed"};
        return engine_->recognise(bitmap);
    }
    std::optional<int> upright_turns(const Bitmap& bitmap) override {
        return loaded() ? engine_->upright_turns(bitmap) : std::nullopt;
    }

private:
    bool loaded() {
        if (!tried_) {
            // Set before the attempt, so that a failed load is not repeated for every bitmap.
            // There is no lock here: this relies on one thread using the engine at a time.
            tried_ = true;
            if (auto e = factory_->create(code_)) engine_ = std::move(e).value();
        }
        return engine_ != nullptr;
    }

    std::string code_;
    // Shared, because the engine may need it long after the LazyFactory that made it is gone.
    std::shared_ptr<const EngineFactory> factory_;
    std::unique_ptr<Engine> engine_;
    bool tried_ = false;
};

// Passes the language question to the real factory but hands out unloaded engines. Creating one
// therefore succeeds here, and a load error shows only at the first read, as "not_installed".
class LazyFactory : public EngineFactory {
public:
    explicit LazyFactory(std::shared_ptr<const EngineFactory> inner) : inner_(std::move(inner)) {}
    bool has_language(const std::string& code) const override { return inner_->has_language(code); }
    Result<std::unique_ptr<Engine>> create(const std::string& code) const override {
        return std::unique_ptr<Engine>(std::make_unique<LazyEngine>(code, inner_));
    }

private:
    std::shared_ptr<const EngineFactory> inner_;
};

}  // namespace

Engines lazy_engines(std::shared_ptr<const EngineFactory> factory, const std::string& profile_code) {
    // The LazyFactory lives only for this call; its engines keep the inner factory alive.
    return engines(LazyFactory(std::move(factory)), profile_code);
}

}  // namespace vantry::ocr::imp

namespace vantry::ocr {

Engines installed_engines() {
    return imp::lazy_engines(std::make_shared<TesseractFactory>(default_tessdata()),
                             imp::profile_language(imp::process_env));
}

}  // namespace vantry::ocr
