// Scanned PDFs: which pages are rendered, at what size, and how their texts are joined. The
// PDFs are real (cairo); the engine is scripted.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures.h"
#include "ocr/imp.h"
#include "scripted_engine.h"

using namespace vantry::ocr;
using namespace vantry::ocr::fixtures;
using scripted::Answer;
using scripted::ScriptedEngine;
using scripted::Seen;

namespace {

// Opaque white, four bytes a pixel. Its size does not set the rendered size, which follows the
// page dimensions given in points.
Image blank(size_t w = 85, size_t h = 110) { return Image{w, h, std::vector<uint8_t>(w * h * 4, 255)}; }

struct PdfRun {
    // Starts as an empty success only to have a value; read_pdf replaces it.
    vantry::Result<std::string> text = std::string();
    std::vector<Seen> seen;
};

PdfRun read_pdf(const std::string& path, std::vector<Answer> answers) {
    PdfRun run;
    Engines engines;
    engines.push_back(std::make_unique<ScriptedEngine>("fra", std::move(answers), &run.seen));
    // The result is kept as it is, error or not, because some tests expect the read to fail.
    run.text = imp::pdf_text(engines, path);
    return run;
}

TEST(ScannedPdf, PagesReadAndTheirSizes) {
    TempDir dir;
    const std::string long_text(1501, 'x');
    struct Case {
        const char* name;
        int pages;
        double w_pt, h_pt;
        std::vector<Answer> answers;
        std::string expected;
        // Sizes of the bitmaps that reached the engine; a page refused for its size leaves no
        // entry.
        std::vector<std::pair<size_t, size_t>> rendered;
    };
    // Pages are rendered 1800 pixels wide and the height is rounded: 792 / 612 × 1800 = 2329.4
    // gives 2329, and 595 / 842 × 1800 = 1271.97 gives 1272. The 10 × 1000 page would be 180000
    // pixels tall, so the engine is not called, yet both pages still add their line feed.
    const Case cases[] = {
        {"ten pages: the first three, each followed by a line feed", 10, 612, 792, {{"un"}, {"deux"}, {"trois"}, {"quatre"}},
         "un\ndeux\ntrois\n", {{1800, 2329}, {1800, 2329}, {1800, 2329}}},
        {"four A4 pages", 4, 595, 842, {{"a"}, {"b"}, {"c"}, {"d"}}, "a\nb\nc\n", {{1800, 2547}, {1800, 2547}, {1800, 2547}}},
        {"one page", 1, 612, 792, {{"seule"}}, "seule\n", {{1800, 2329}}},
        {"a landscape page", 2, 842, 595, {{"a"}, {"b"}}, "a\nb\n", {{1800, 1272}, {1800, 1272}}},
        {"a first page over 1500 characters stops the read", 10, 612, 792, {{long_text}, {"deux"}}, long_text + "\n",
         {{1800, 2329}}},
        {"1500 characters go on", 3, 612, 792, {{long_text.substr(1)}, {"deux"}}, long_text.substr(1) + "\ndeux\n",
         {{1800, 2329}, {1800, 2329}}},
        {"pages without text still give their line feed", 3, 612, 792, {{""}, {""}, {"fin"}}, "\n\nfin\n",
         {{1800, 2329}, {1800, 2329}, {1800, 2329}}},
        {"a page too tall for the engine reads as nothing", 2, 10, 1000, {{"jamais"}}, "\n\n", {}},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "scan.pdf";
        scanned_pdf(path, std::vector<Image>(size_t(c.pages), blank()), c.w_pt, c.h_pt);
        PdfRun run = read_pdf(path, c.answers);
        ASSERT_TRUE(run.text.ok()) << c.name;
        EXPECT_EQ(run.text.value(), c.expected) << c.name;
        std::vector<std::pair<size_t, size_t>> rendered;
        for (const auto& s : run.seen) rendered.emplace_back(s.width, s.height);
        EXPECT_EQ(rendered, c.rendered) << c.name;
    }
}

TEST(ScannedPdf, PagesAreRenderedOnWhitePaper) {
    TempDir dir;
    const std::string path = dir / "scan.pdf";
    // A fully transparent image: what shows is the paper the page is rendered on.
    scanned_pdf(path, {Image{85, 110, std::vector<uint8_t>(85 * 110 * 4, 0)}}, 612, 792);
    class Probe : public Engine {
    public:
        const std::string& language() const override { return code_; }
        vantry::Result<Recognition> recognise(const Bitmap& bm) override {
            // The first four bytes are one pixel in BGRA or four pixels in grey; on white paper
            // they are all 255 either way.
            corner.assign(bm.data.begin(), bm.data.begin() + 4);
            return Recognition{};
        }
        std::string code_ = "fra";
        std::vector<uint8_t> corner;
    };
    Engines engines;
    engines.push_back(std::make_unique<Probe>());
    ASSERT_TRUE(imp::pdf_text(engines, path).ok());
    // If the engine had not been called, corner would be empty and this comparison would fail.
    EXPECT_EQ(static_cast<Probe*>(engines[0].get())->corner, (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST(ScannedPdf, UnreadableDocumentsAreErrors) {
    TempDir dir;
    write_file(dir / "empty.pdf", "");
    write_file(dir / "broken.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << >>\n%%EOF\n");
    // Locked with a password to open it (qpdf, installed for the tests).
    scanned_pdf(dir / "open.pdf", {blank()}, 612, 792);
    // An ASSERT, since without locked.pdf the loop below would only test a missing file a second
    // time.
    ASSERT_EQ(std::system(("qpdf --encrypt secret owner 256 -- " + (dir / "open.pdf") + " " + (dir / "locked.pdf")).c_str()), 0);
    // The same document reads normally before encryption, so a failure on the locked copy comes
    // from the password alone.
    EXPECT_TRUE(read_pdf(dir / "open.pdf", {{"ouvert"}}).text.ok());
    for (const char* name : {"empty.pdf", "broken.pdf", "missing.pdf", "locked.pdf"}) {
        PdfRun run = read_pdf(dir / name, {{"rien"}});
        // An error and an empty text are both accepted; what must not come back is text.
        EXPECT_FALSE(run.text.ok() && !run.text.value().empty()) << name;
        // The engine has an answer ready, so an empty list shows that no page was rendered and
        // passed to it.
        EXPECT_TRUE(run.seen.empty()) << name;
    }
}

}  // namespace
