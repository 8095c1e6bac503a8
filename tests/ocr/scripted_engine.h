// A recognition engine that answers from a script, one entry per call, and records the bitmaps
// it was given; and a factory over a set of "installed" languages.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ocr/engine.h"

namespace vantry::ocr::scripted {

struct Answer {
    std::string text;           // the whole text; one line per "\n" when `lines` is on
    bool lines = true;          // report lines (stacked 20 px apart) or only the whole text
    bool fail = false;
    float confidence = 0;       // 0: an unsure read, which asks for the orientation
};

struct Seen {
    Bitmap::Format format;
    size_t width, height;
    uint8_t first_byte;  // tells a turned bitmap from the one given
};

class ScriptedEngine : public Engine {
public:
    // `upright`: the orientation verdict; an engine that knows pages are upright by default.
    ScriptedEngine(std::string code, std::vector<Answer> script, std::vector<Seen>* seen = nullptr,
                   std::optional<int> upright = 0)
        : code_(std::move(code)), script_(std::move(script)), seen_(seen), upright_(upright) {}
    const std::string& language() const override { return code_; }
    Result<Recognition> recognise(const Bitmap& bitmap) override {
        if (seen_) seen_->push_back({bitmap.format, bitmap.width, bitmap.height, bitmap.data.empty() ? uint8_t(0) : bitmap.data[0]});
        const Answer a = calls_ < script_.size() ? script_[calls_] : Answer{};
        ++calls_;
        if (a.fail) return Err{"scripted failure"};
        Recognition r;
        r.text = a.text;
        r.confidence = a.confidence;
        if (!a.lines) return r;
        r.lines.emplace();
        float y = 0;
        size_t start = 0;
        while (start <= a.text.size()) {
            size_t end = a.text.find('\n', start);
            if (end == std::string::npos) end = a.text.size();
            r.lines->push_back({a.text.substr(start, end - start), {{0, y, 100, 10}}});
            y += 20;
            start = end + 1;
        }
        return r;
    }
    std::optional<int> upright_turns(const Bitmap&) override {
        ++orientation_asks_;
        return upright_;
    }
    size_t calls() const { return calls_; }
    size_t orientation_asks() const { return orientation_asks_; }

private:
    std::string code_;
    std::vector<Answer> script_;
    std::vector<Seen>* seen_;
    std::optional<int> upright_;
    size_t calls_ = 0, orientation_asks_ = 0;
};

class ScriptedFactory : public EngineFactory {
public:
    explicit ScriptedFactory(std::set<std::string> installed, std::set<std::string> broken = {})
        : installed_(std::move(installed)), broken_(std::move(broken)) {}
    bool has_language(const std::string& code) const override { return installed_.count(code) > 0; }
    Result<std::unique_ptr<Engine>> create(const std::string& code) const override {
        if (broken_.count(code)) return Err{"cannot load"};
        return std::unique_ptr<Engine>(std::make_unique<ScriptedEngine>(code, std::vector<Answer>{}));
    }

private:
    std::set<std::string> installed_, broken_;
};

// n word-like tokens spread evenly over `lines` lines (n ≥ lines).
inline std::string words(size_t n, size_t lines = 1) {
    std::string out;
    for (size_t line = 0; line < lines; ++line) {
        if (line) out += "\n";
        const size_t here = n / lines + (line < n % lines ? 1 : 0);
        for (size_t i = 0; i < here; ++i) out += i ? " facture" : "facture";
    }
    return out;
}

}  // namespace vantry::ocr::scripted
