// Recognition with the real engine (Tesseract, French and English data) on pages rendered here.
// Half-resolution pages (long side 2000 pixels) keep the set short.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "imageprep/imageprep.h"
#include "ocr/imp.h"
#include "ocr/tesseract_engine.h"

using namespace vantry;
using namespace vantry::ocr;
using namespace vantry::ocr::fixtures;

namespace {

// The real engine, counting the bitmaps it reads; its orientation verdicts can be withheld,
// as on a machine without the orientation data.
class Counting : public Engine {
public:
    Counting(std::unique_ptr<Engine> inner, size_t* calls, size_t* asks, const bool* orientation)
        : inner_(std::move(inner)), calls_(calls), asks_(asks), orientation_(orientation) {}
    const std::string& language() const override { return inner_->language(); }
    Result<Recognition> recognise(const Bitmap& bm) override {
        ++*calls_;
        return inner_->recognise(bm);
    }
    std::optional<int> upright_turns(const Bitmap& bm) override {
        ++*asks_;
        return *orientation_ ? inner_->upright_turns(bm) : std::nullopt;
    }

private:
    std::unique_ptr<Engine> inner_;
    size_t* calls_;
    size_t* asks_;
    const bool* orientation_;
};

// French then English. The French engine reads every pass once, so its calls count the passes.
struct RealEngines {
    size_t passes = 0, english = 0, orientation_asks = 0;
    bool orientation = true;
    Engines list;
    RealEngines() {
        TesseractFactory factory(default_tessdata());
        auto fra = factory.create("fra");
        auto eng = factory.create("eng");
        if (fra) list.push_back(std::make_unique<Counting>(std::move(fra).value(), &passes, &orientation_asks, &orientation));
        if (eng) list.push_back(std::make_unique<Counting>(std::move(eng).value(), &english, &orientation_asks, &orientation));
    }
};

class RealEngine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(engines.list.size(), 2u) << "tesseract-ocr-fra and -eng must be installed"; }
    std::string save(const std::string& name, const std::string& bytes) {
        write_file(dir / name, bytes);
        return dir / name;
    }
    ImageRead read(const std::string& name, const Image& img, Format format = Format::png) {
        return ocr_image(engines.list, save(name, encode(img, format)));
    }
    TempDir dir;
    RealEngines engines;
};

TEST_F(RealEngine, CleanPageIsReadInOnePass) {
    ImageRead r = read("facture.png", invoice_page());
    EXPECT_GE(chosen_found(r.text), 8) << r.text;
    EXPECT_EQ(engines.passes, 1u);
    EXPECT_EQ(engines.orientation_asks, 0u);  // a sure read of upright print
    EXPECT_TRUE(r.doc_like);
    EXPECT_FALSE(r.photo);
    EXPECT_EQ(ocr_file(engines.list, dir / "facture.png"), r.text);
}

TEST_F(RealEngine, TurnedPagesAreReadUpright) {
    // Read as stored, then, unsure, set upright and read again: two reads at most. A full A4 scan
    // is over 2000 pixels on its long side: its orientation is judged at half size.
    struct Case {
        int quarters;
        size_t w, h;
    };
    for (auto c : {Case{1, 1414, 2000}, Case{2, 1414, 2000}, Case{3, 1414, 2000}, Case{3, 2480, 3508}}) {
        engines.passes = 0;
        const std::string name = "turned" + std::to_string(c.quarters) + "-" + std::to_string(c.w) + ".png";
        ImageRead r = read(name, turned(invoice_page(c.w, c.h), c.quarters));
        EXPECT_GE(chosen_found(r.text), 8) << name << ": " << r.text;
        EXPECT_LE(engines.passes, 2u) << name;
    }
}

// A notice in capitals, three times over. Many capitals turned upside down are capitals again
// (N, O, S, H, I, X, Z) or near enough, so the stored page gives confident letter soup.
Image notice_in_capitals() {
    const std::vector<std::string> notice{
        "AVIS DE SITUATION DU DOSSIER",       "MONSIEUR SIMON DUPONT",
        "12 RUE DES SOURCES",                  "74200 THONON LES BAINS",
        "NUMERO DE DOSSIER : 8015 ONZE",       "OBJET : SUIVI DE VOS SOINS",
        "NOS SERVICES ONT INSCRIT VOS SOINS",  "DU MOIS DE JUIN ET DU MOIS DE JUILLET",
        "SOLDE DU DOSSIER : 0,00 EUR",         "DOSSIER SUIVI PAR NOS SERVICES DU SUD OUEST",
        "SIGNE : LE DIRECTEUR",
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) lines.insert(lines.end(), notice.begin(), notice.end());
    return render_text(1414, 2000, lines, TextStyle{18});
}

TEST_F(RealEngine, UpsideDownPageWhoseSoupPassesTheCountIsTurned) {
    const Image upside_down = turned(notice_in_capitals(), 2);
    // The trap: as stored, the page reads as enough word-like tokens to be accepted at once.
    const Bitmap stored{Bitmap::Format::bgra, upside_down.w, upside_down.h, upside_down.bgra};
    const std::string soup = imp::read_bitmap(engines.list, stored);
    ASSERT_GE(imageprep::word_score(soup), 25u) << soup;
    ASSERT_EQ(soup.find("DOSSIER"), std::string::npos) << soup;

    // With the orientation data the page is turned first; without, the half turn outreads the soup.
    for (bool orientation : {true, false}) {
        engines.orientation = orientation;
        ImageRead r = read("a-l-envers.png", upside_down);
        for (const char* word : {"DOSSIER", "JUILLET", "DIRECTEUR", "THONON"})
            EXPECT_NE(r.text.find(word), std::string::npos) << "orientation data " << orientation << ": " << r.text;
    }
}

TEST_F(RealEngine, ExifOrientationSixIsReadUpright) {
    // Stored a quarter turn anticlockwise; orientation 6 asks for a clockwise turn.
    const std::string jpeg = with_exif(encode(turned(invoice_page(), 3), Format::jpeg), 6);
    ImageRead r = ocr_image(engines.list, save("exif6.jpg", jpeg));
    EXPECT_GE(chosen_found(r.text), 8) << r.text;
    EXPECT_EQ(engines.passes, 1u);
}

TEST_F(RealEngine, LowContrastPageIsReadAfterPreparation) {
    const Image page = low_contrast(invoice_page());
    ImageRead r = read("pale.png", page);
    EXPECT_GE(chosen_found(r.text), 8) << r.text;
    EXPECT_GE(engines.passes, 2u);
}

TEST_F(RealEngine, CameraPageIsDocumentLike) {
    ImageRead r = read("camera.jpg", camera(invoice_page()), Format::jpeg);
    EXPECT_LT(r.flat, 0.65f);
    EXPECT_TRUE(r.photo);
    EXPECT_TRUE(r.doc_like) << r.text;
}

TEST_F(RealEngine, PhotoWithoutTextIsAPhotoAndNotADocument) {
    ImageRead r = read("holiday.jpg", photo(), Format::jpeg);
    EXPECT_EQ(imageprep::word_score(r.text), 0u) << r.text;
    EXPECT_TRUE(r.photo);
    EXPECT_FALSE(r.doc_like);
}

TEST_F(RealEngine, ScreenshotIsNotAPhoto) {
    ImageRead r = read("screen.png", screenshot());
    EXPECT_FALSE(r.photo) << r.flat;
    EXPECT_NE(r.text.find("Paramètres"), std::string::npos) << r.text;
}

Image numbered_page(int n) {
    return render_text(850, 1100, {"Page " + std::to_string(n), "Relevé de compte mensuel"}, TextStyle{40});
}

TEST_F(RealEngine, ScannedPdfGivesItsFirstThreePages) {
    std::vector<Image> pages;
    for (int i = 1; i <= 10; ++i) pages.push_back(numbered_page(i));
    scanned_pdf(dir / "releve.pdf", pages, 612, 792);
    const std::string text = ocr_file(engines.list, dir / "releve.pdf");
    const size_t p1 = text.find("Page 1"), p2 = text.find("Page 2"), p3 = text.find("Page 3");
    EXPECT_TRUE(p1 != std::string::npos && p2 != std::string::npos && p3 != std::string::npos && p1 < p2 && p2 < p3)
        << text;
    EXPECT_EQ(text.find("Page 4"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 3) << text;  // two lines a page, a feed after each
}

TEST_F(RealEngine, ScannedPdfPageUpsideDownIsReadUpright) {
    scanned_pdf(dir / "retourne.pdf", {turned(invoice_page(), 2)}, 595, 842);
    const std::string text = ocr_file(engines.list, dir / "retourne.pdf");
    EXPECT_GE(chosen_found(text), 8) << text;
}

TEST_F(RealEngine, LongFirstPageStopsTheScannedPdf) {
    std::vector<std::string> dense;
    for (int i = 0; i < 3; ++i) dense.insert(dense.end(), invoice_lines().begin(), invoice_lines().end());
    scanned_pdf(dir / "long.pdf", {render_text(1414, 2000, dense, TextStyle{18}), numbered_page(2)}, 612, 792);
    const std::string text = ocr_file(engines.list, dir / "long.pdf");
    EXPECT_GT(text.size(), 1500u);
    EXPECT_EQ(text.find("Page 2"), std::string::npos);
    EXPECT_EQ(engines.passes, 1u);
}

TEST_F(RealEngine, MissingCorruptAndEmptyFilesGiveEmptyResults) {
    save("empty.png", "");
    save("corrupt.jpg", std::string("\xFF\xD8\xFF\xE0 pas une image", 20));
    save("corrupt.pdf", "%PDF-1.7 tronqué");
    save("empty.pdf", "");
    for (const char* name : {"missing.png", "empty.png", "corrupt.jpg", "missing.pdf", "corrupt.pdf", "empty.pdf"}) {
        EXPECT_EQ(ocr_image(engines.list, dir / name), ImageRead{}) << name;
        EXPECT_EQ(ocr_file(engines.list, dir / name), "") << name;
    }
    EXPECT_EQ(engines.passes, 0u);
}

TEST(NoLanguageInstalled, EveryResultIsEmpty) {
    TempDir dir, tessdata;
    write_file(dir / "facture.png", encode(invoice_page(600, 850), Format::png));
    scanned_pdf(dir / "scan.pdf", {invoice_page(600, 850)}, 612, 792);
    Engines none = imp::engines(TesseractFactory(tessdata.path()), "fra");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(ocr_image(none, dir / "facture.png"), ImageRead{});
    EXPECT_EQ(ocr_file(none, dir / "facture.png"), "");
    EXPECT_EQ(ocr_file(none, dir / "scan.pdf"), "");
}

TEST(TesseractEngine, RefusesABufferShorterThanItsSize) {
    auto engine = TesseractFactory(default_tessdata()).create("fra");
    ASSERT_TRUE(engine.ok());
    struct Case {
        Bitmap::Format format;
        size_t w, h, bytes;
    };
    for (auto c : {Case{Bitmap::Format::gray, 100, 100, 9999}, Case{Bitmap::Format::bgra, 100, 100, 100 * 100},
                   Case{Bitmap::Format::gray, 0, 100, 0}}) {
        Bitmap bm{c.format, c.w, c.h, std::vector<uint8_t>(c.bytes, 255)};
        EXPECT_FALSE(engine.value()->recognise(bm).ok()) << c.w << "x" << c.h << " " << c.bytes;
    }
    Bitmap white{Bitmap::Format::gray, 100, 100, std::vector<uint8_t>(100 * 100, 255)};
    EXPECT_TRUE(engine.value()->recognise(white).ok());
}

TEST(InstalledEngines, FrenchAndEnglishAreThere) {
    std::vector<std::string> codes;
    for (const auto& e : installed_engines()) codes.push_back(e->language());
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"eng", "fra"}));
}

}  // namespace
