#include "ocr/tesseract_engine.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantry::ocr {

#ifndef VANTRY_TESSDATA_DIR
#define VANTRY_TESSDATA_DIR "/usr/share/tesseract-ocr/5/tessdata"
#endif

std::string default_tessdata() { return VANTRY_TESSDATA_DIR; }

namespace {

constexpr float kMinWordConfidence = 60.0f;
// Orientation verdicts below this confidence are no verdict (Tesseract's own scale).
constexpr float kMinOrientationConfidence = 2.0f;
constexpr size_t kMaxSide = 1 << 16;  // keeps sizes and strides within int

struct TextDeleter {
    void operator()(char* p) const { delete[] p; }
};
using OwnedText = std::unique_ptr<char, TextDeleter>;

// Hands a bitmap to an API; the caller has checked its size.
void set_image(tesseract::TessBaseAPI& api, const Bitmap& bitmap) {
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.height);
    if (bitmap.format == Bitmap::Format::gray) {
        api.SetImage(bitmap.data.data(), w, h, 1, w);
    } else {
        std::vector<uint8_t> rgba(bitmap.data.size());
        for (size_t i = 0; i + 3 < bitmap.data.size(); i += 4) {
            rgba[i] = bitmap.data[i + 2];
            rgba[i + 1] = bitmap.data[i + 1];
            rgba[i + 2] = bitmap.data[i];
            rgba[i + 3] = bitmap.data[i + 3];
        }
        api.SetImage(rgba.data(), w, h, 4, w * 4);  // Tesseract copies the pixels
    }
}

// Orientation needs the shapes of letters, not their detail: a grey page over this long side is
// judged at half size, a quarter of the work.
constexpr size_t kOrientationSide = 2000;

Bitmap halved(const Bitmap& grey) {
    Bitmap out{Bitmap::Format::gray, grey.width / 2, grey.height / 2, {}};
    out.data.resize(out.width * out.height);
    for (size_t y = 0; y < out.height; ++y) {
        const uint8_t* r0 = &grey.data[2 * y * grey.width];
        const uint8_t* r1 = r0 + grey.width;
        uint8_t* d = &out.data[y * out.width];
        for (size_t x = 0; x < out.width; ++x)
            d[x] = uint8_t((r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1] + 2) / 4);
    }
    return out;
}

bool usable(const Bitmap& bitmap) {
    const size_t depth = bitmap.format == Bitmap::Format::gray ? 1 : 4;
    return bitmap.width > 0 && bitmap.height > 0 && bitmap.width <= kMaxSide && bitmap.height <= kMaxSide &&
           bitmap.data.size() >= bitmap.width * bitmap.height * depth;
}

class TesseractEngine : public Engine {
public:
    explicit TesseractEngine(std::string code) : code_(std::move(code)) {}
    ~TesseractEngine() override { api_.End(); }

    Status init(const std::string& tessdata) {
        tessdata_ = tessdata;
        // Leptonica's notices would otherwise reach standard error on every odd image.
        setMsgSeverity(L_SEVERITY_ERROR);
        std::vector<std::string> names{"debug_file"}, values{"/dev/null"};
        if (api_.Init(tessdata.c_str(), code_.c_str(), tesseract::OEM_DEFAULT, nullptr, 0, &names, &values, false) != 0)
            return Err{"not_installed"};
        api_.SetPageSegMode(tesseract::PSM_AUTO);
        return ok_status();
    }

    const std::string& language() const override { return code_; }

    Result<Recognition> recognise(const Bitmap& bitmap) override {
        if (!usable(bitmap)) return Err{"invalid_bitmap"};
        set_image(api_, bitmap);
        Result<Recognition> out = read();
        api_.Clear();
        return out;
    }

    std::optional<int> upright_turns(const Bitmap& bitmap) override {
        if (!usable(bitmap) || !orientation_api()) return std::nullopt;
        const bool halve = bitmap.format == Bitmap::Format::gray && std::max(bitmap.width, bitmap.height) > kOrientationSide;
        // The orientation check keeps the resolution it was tuned with; a read estimates it from
        // the text's size, as the command-line tool does for an image without one.
        set_image(*osd_, halve ? halved(bitmap) : bitmap);  // Tesseract keeps its own copy
        osd_->SetSourceResolution(halve ? 150 : 300);
        int degrees = 0;
        float confidence = 0;
        const bool found = osd_->DetectOrientationScript(&degrees, &confidence, nullptr, nullptr);
        osd_->Clear();
        if (!found || confidence < kMinOrientationConfidence) return std::nullopt;
        // Tesseract gives how far the page is turned clockwise; turning on to a full turn sets it upright.
        return (4 - (degrees / 90) % 4) % 4;
    }

private:
    Result<Recognition> read() {
        if (api_.Recognize(nullptr) != 0) return Err{"recognition_failed"};
        Recognition r;
        r.lines.emplace();
        std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
        if (!it) return r;
        float sum = 0;
        size_t seen = 0;
        it->Begin();
        do {
            if (it->Empty(tesseract::RIL_TEXTLINE)) continue;
            Line line;
            do {
                const float confidence = it->Confidence(tesseract::RIL_WORD);
                sum += confidence;
                ++seen;
                if (auto word = confident_word(*it, confidence)) {
                    if (!line.text.empty()) line.text += ' ';
                    line.text += word->first;
                    line.words.push_back(word->second);
                }
            } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) &&
                     it->Next(tesseract::RIL_WORD));
            if (line.words.empty()) continue;
            if (!r.text.empty()) r.text += '\n';
            r.text += line.text;
            r.lines->push_back(std::move(line));
        } while (it->Next(tesseract::RIL_TEXTLINE));
        if (seen) r.confidence = sum / float(seen);
        return r;
    }

    // Tesseract spells out whatever shapes it sees, and turned or mirrored print comes out as
    // plausible letter soup. Only the words it is reasonably sure of count as recognised.
    static std::optional<std::pair<std::string, WordBox>> confident_word(tesseract::ResultIterator& it, float confidence) {
        if (confidence < kMinWordConfidence) return std::nullopt;
        OwnedText text(it.GetUTF8Text(tesseract::RIL_WORD));
        int l, t, r, b;
        if (!text || !*text.get() || !it.BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) return std::nullopt;
        return std::make_pair(std::string(text.get()), WordBox{float(l), float(t), float(r - l), float(b - t)});
    }

    // The orientation model is loaded on first use, and only when installed.
    tesseract::TessBaseAPI* orientation_api() {
        if (osd_ || osd_missing_) return osd_.get();
        std::error_code ec;
        osd_missing_ = !std::filesystem::is_regular_file(std::filesystem::path(tessdata_) / "osd.traineddata", ec);
        if (osd_missing_) return nullptr;
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        std::vector<std::string> names{"debug_file"}, values{"/dev/null"};
        if (api->Init(tessdata_.c_str(), "osd", tesseract::OEM_TESSERACT_ONLY, nullptr, 0, &names, &values, false) != 0) {
            osd_missing_ = true;
            return nullptr;
        }
        api->SetPageSegMode(tesseract::PSM_OSD_ONLY);
        osd_ = std::move(api);
        return osd_.get();
    }

    std::string code_;
    std::string tessdata_;
    tesseract::TessBaseAPI api_;
    std::unique_ptr<tesseract::TessBaseAPI> osd_;
    bool osd_missing_ = false;
};

}  // namespace

bool TesseractFactory::has_language(const std::string& code) const {
    if (tessdata_.empty() || code.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(tessdata_) / (code + ".traineddata"), ec);
}

Result<std::unique_ptr<Engine>> TesseractFactory::create(const std::string& code) const {
    if (!has_language(code)) return Err{"not_installed"};
    auto engine = std::make_unique<TesseractEngine>(code);
    if (auto s = engine->init(tessdata_); !s) return Err{s.error()};
    return std::unique_ptr<Engine>(std::move(engine));
}

}  // namespace vantry::ocr
