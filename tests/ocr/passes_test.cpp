// Reading bitmaps with the engine list, the passes over an image and its classification,
// driven by scripted engines.
#include <gtest/gtest.h>

#include <map>

#include "fixtures.h"
#include "imageprep/imageprep.h"
#include "ocr/imp.h"
#include "scripted_engine.h"

using namespace vantry;
using namespace vantry::ocr;
using scripted::Answer;
using scripted::ScriptedEngine;
using scripted::Seen;
using scripted::words;

namespace {

// Pixels are packed without row padding, four bytes each in blue, green, red, alpha order, with
// alpha opaque. A 60 × 40 page is therefore 9600 bytes.
Bitmap uniform(size_t w, size_t h, uint8_t b, uint8_t g, uint8_t r) {
    Bitmap bm{Bitmap::Format::bgra, w, h, {}};
    for (size_t i = 0; i < w * h; ++i) bm.data.insert(bm.data.end(), {b, g, r, 255});
    return bm;
}
// Paper share 1 and flat share 1; and a saturated red with paper share 0.
Bitmap white_page() { return uniform(60, 40, 255, 255, 255); }
Bitmap red_picture() { return uniform(60, 40, 0, 0, 255); }

// What one call of read_image returned, together with the bitmaps the engine was handed, in call
// order, and how often it was asked for the page's orientation.
struct PassRun {
    ImageRead read;
    std::vector<Seen> seen;
    size_t orientation_asks = 0;
};

// One engine answering pass after pass; `upright` is its orientation verdict.
PassRun run_passes(const Bitmap& colour, std::vector<Answer> passes, std::optional<int> upright = 0) {
    PassRun run;
    Engines engines;
    // The engine records into run.seen through a pointer, so run is declared before the engine and
    // outlives it.
    auto engine = std::make_unique<ScriptedEngine>("fra", std::move(passes), &run.seen, upright);
    // Moving the unique_ptr into the list hands over ownership without moving the engine itself,
    // so this reference stays valid for the count read at the end.
    const ScriptedEngine& asked = *engine;
    engines.push_back(std::move(engine));
    auto r = imp::read_image(engines, colour);
    EXPECT_TRUE(r.ok());
    // EXPECT_TRUE does not leave the function, so the value is taken only on success; after a
    // failure the caller compares against a default ImageRead.
    if (r) run.read = r.value();
    run.orientation_asks = asked.orientation_asks();
    return run;
}

// A read the engine is sure of.
Answer sure(std::string text) { return {std::move(text), true, false, 90.0f}; }

// Only the text of each answer is set and the other fields keep their defaults. The orientation
// table relies on such reads counting as unsure, unlike those built by sure().
std::vector<Answer> texts(std::initializer_list<std::string> list) {
    std::vector<Answer> out;
    for (const auto& t : list) out.push_back({t});
    return out;
}

// The limits checked here are 25 words to stop after a pass, 12 words for the best read to stop
// after sharpening, and 3 words for a picture to be prepared at all. Paper is prepared even when
// nothing was read.
TEST(ImagePasses, WhenTheSearchStops) {
    struct Case {
        const char* name;
        Bitmap bitmap;
        std::vector<Answer> passes;
        size_t passes_run;
        std::string chosen;
    };
    // In the upside-down row the first three passes give 2, 3 and 3 words. The best is under 12,
    // so the rotations start: 90° gives 4, 180° gives 25 and ends the search. The sixth answer, 40
    // words, is there to show that it is not asked for.
    const Case cases[] = {
        {"30 words at pass 0, paper", white_page(), texts({words(30)}), 1, words(30)},
        {"30 words at pass 0, picture", red_picture(), texts({words(30)}), 1, words(30)},
        {"picture with 2 words is not prepared", red_picture(), texts({words(2)}), 1, words(2)},
        {"picture with 3 words is prepared", red_picture(), texts({words(3), words(25)}), 2, words(25)},
        {"paper with no word is still prepared", white_page(), texts({"", words(25)}), 2, words(25)},
        {"paper at 24 words is prepared", white_page(), texts({words(24), words(25)}), 2, words(25)},
        {"sharpened best of 12 skips the rotation search", white_page(), texts({words(5), words(10), words(12)}), 3, words(12)},
        {"best of 11 runs it", white_page(), texts({words(5), words(11), words(2), "", "", ""}), 6, words(11)},
        {"best of 12 from pass 1 also stops after sharpening", white_page(), texts({words(5), words(12), words(3)}), 3,
         words(12)},
        {"upside-down page: the 180° pass at 25 stops the search", white_page(),
         texts({words(2), words(3), words(3), words(4), words(25), words(40)}), 5, words(25)},
        {"a turned pass under 25 goes on", white_page(), texts({words(2), words(3), words(3), words(24), words(4), words(5)}),
         6, words(24)},
    };
    for (const auto& c : cases) {
        // The orientation verdict is left at its default of 0, upright, so no extra read of a
        // turned page enters the pass counts.
        PassRun run = run_passes(c.bitmap, c.passes);
        EXPECT_EQ(run.seen.size(), c.passes_run) << c.name;
        EXPECT_EQ(run.read.text, c.chosen) << c.name;
    }
}

// A white page whose top-left pixel is black: any turn of it starts with a white byte.
Bitmap marked_page() {
    Bitmap bm = white_page();
    // Only the three colour bytes are cleared; alpha stays 255. In grey the first byte is then 0
    // as stored, and 255 once a turn has moved the black pixel out of the top-left corner.
    bm.data[0] = bm.data[1] = bm.data[2] = 0;
    return bm;
}

TEST(ImagePasses, OrientationIsSettledBeforeAReadIsAccepted) {
    // Turned print reads as letter soup the engine is unsure of: only a sure read of enough words
    // is taken without asking which way is up.
    struct Case {
        const char* name;
        Bitmap bitmap;
        // 0 is upright, 1 a quarter turn, 2 a half turn, and nullopt means the engine gives no
        // verdict. Without a verdict, an accepted read of enough words has to compete with a read
        // of the page turned by half, and the one with more words wins.
        std::optional<int> upright;
        std::vector<Answer> passes;
        std::string chosen;
        std::vector<std::pair<size_t, uint8_t>> seen;  // width and first byte of each pass's bitmap
        size_t asks;
    };
    // In the row accepted after sharpening, the reads give 5, 10 and 12 words, and 12 is enough to
    // skip the rotation search. With no verdict the half turn is read too, and its 20 words beat
    // 12. The first bytes 0, 0, 0, 255 show that only the fourth read saw a turned page.
    const Case cases[] = {
        {"a sure read of 25 words is accepted without asking", marked_page(), 2, {sure(words(25))}, words(25), {{60, 0}},
         0},
        {"unsure, upright: read once", marked_page(), 0, texts({words(30)}), words(30), {{60, 0}}, 1},
        {"unsure, upside down: turned and read again", marked_page(), 2, texts({words(30), words(40)}), words(40),
         {{60, 0}, {60, 255}}, 1},
        {"sure but short: asked", marked_page(), 2, {sure(words(24)), {words(26)}}, words(26), {{60, 0}, {60, 255}}, 1},
        {"the turned read is taken even when it reads less", marked_page(), 2, texts({words(30), words(26)}), words(26),
         {{60, 0}, {60, 255}}, 1},
        {"a quarter turn: the turned page is read again", marked_page(), 1, texts({words(2), words(30)}), words(30),
         {{60, 0}, {40, 255}}, 1},
        {"no verdict: letter soup passing the count loses to its half turn", marked_page(), std::nullopt,
         texts({words(30), words(40)}), words(40), {{60, 0}, {60, 255}}, 1},
        {"no verdict: a half turn reading less keeps the first read", marked_page(), std::nullopt,
         texts({words(30), words(10)}), words(30), {{60, 0}, {60, 255}}, 1},
        {"no verdict: accepted after sharpening, compared with the half turn", marked_page(), std::nullopt,
         texts({words(5), words(10), words(12), words(20)}), words(20), {{60, 0}, {60, 0}, {60, 0}, {60, 255}}, 1},
        {"no verdict: a picture with two words is accepted as it is", red_picture(), std::nullopt, texts({words(2)}),
         words(2), {{60, 76}}, 1},
    };
    for (const auto& c : cases) {
        PassRun run = run_passes(c.bitmap, c.passes, c.upright);
        EXPECT_EQ(run.read.text, c.chosen) << c.name;
        std::vector<std::pair<size_t, uint8_t>> seen;
        for (const auto& s : run.seen) seen.emplace_back(s.width, s.first_byte);
        // Comparing the whole vectors checks the number of passes and their order along with what
        // each one was given.
        EXPECT_EQ(seen, c.seen) << c.name;
        // The count is one or zero in every row: the question is put once for an image, and
        // skipped only for a sure read that reaches 25 words.
        EXPECT_EQ(run.orientation_asks, c.asks) << c.name;
    }
}

TEST(ImagePasses, TiesKeepTheEarlierPass) {
    // All six answers score five words, but the first has a text of its own, so the result tells
    // which pass was kept. A later pass must read strictly more to replace it. Five is under 12,
    // so all six passes run.
    PassRun run = run_passes(white_page(), texts({"une deux trois quatre cinq", words(5), words(5), words(5), words(5), words(5)}));
    EXPECT_EQ(run.seen.size(), 6u);
    EXPECT_EQ(run.read.text, "une deux trois quatre cinq");
}

TEST(ImagePasses, WhatEachPassReads) {
    // 60 × 40: pass 0 the colour page in grey (the engine reads grey only), then the prepared
    // page, sharpened, and turned 90°, 180°, 270°.
    PassRun run = run_passes(red_picture(), texts({words(3)}));
    // This is an ASSERT because the lines below index up to seen[5].
    ASSERT_EQ(run.seen.size(), 6u);
    // With the usual red weight of about 0.299, a red of 255 becomes 76, whereas the first byte of
    // the BGRA pixel is 0.
    EXPECT_EQ(run.seen[0].first_byte, 76);  // the red's luma, not its blue byte
    // Quarter turns swap width and height, so the fourth and sixth passes are 40 × 60 and the half
    // turn keeps 60 × 40.
    const std::pair<size_t, size_t> sizes[] = {{60, 40}, {60, 40}, {60, 40}, {40, 60}, {60, 40}, {40, 60}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(run.seen[i].format, Bitmap::Format::gray) << i;
        EXPECT_EQ(std::make_pair(run.seen[i].width, run.seen[i].height), sizes[i]) << i;
    }
}

TEST(ImagePasses, RatiosAlwaysDescribeTheColourBitmap) {
    // The red picture's grey version would read as white paper; the ratios stay the colour ones
    // even though a prepared pass wins.
    PassRun run = run_passes(red_picture(), texts({words(3), words(30)}));
    // Three words at pass 0 are just enough for a picture to be prepared, and 30 at the next pass
    // end the search there.
    EXPECT_EQ(run.read.text, words(30));
    // Exact comparison of floats is fine here: a uniform bitmap gives shares of exactly 0 and 1.
    EXPECT_EQ(run.read.paper, 0.0f);
    EXPECT_EQ(run.read.flat, 1.0f);
    EXPECT_FALSE(run.read.photo);
}

TEST(ImagePasses, EveryEngineReadsEachPass) {
    std::vector<Seen> fra_seen, eng_seen;
    Engines engines;
    // On the first pass the two engines read 2 and 3 words, on the second 3 and 30. The French
    // texts are too short to end the pass, so English is asked both times, and its 30 words end
    // the search after two passes.
    engines.push_back(std::make_unique<ScriptedEngine>("fra", texts({words(2), words(3)}), &fra_seen));
    engines.push_back(std::make_unique<ScriptedEngine>("eng", texts({words(3), words(30)}), &eng_seen));
    auto r = imp::read_image(engines, white_page());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().text, words(30));
    EXPECT_EQ(fra_seen.size(), 2u);
    EXPECT_EQ(eng_seen.size(), 2u);
}

// The table pins two decisions. An image is a photo when flat is under 0.65 and the light spread
// is over 20. That verdict, with paper at 0.25 or more, then selects how many lines and words make
// the text document-like.
TEST(Classify, DocumentLikeRows) {
    struct Case {
        float flat, paper;
        // The last rows turn on this value alone: with flat 0.3, paper 0.5, 4 words and 2 lines, a
        // spread of 20 is a scan that lacks lines, while 21 is a photo and document-like.
        int spread;
        size_t words, lines;
        bool doc_like, photo;
    };
    const Case cases[] = {
        // camera photo (flat under 0.65, uneven light), little paper: 2 lines and 8 words
        {0.3f, 0.1f, 40, 8, 2, true, true},
        {0.3f, 0.1f, 40, 7, 2, false, true},
        {0.3f, 0.1f, 40, 40, 1, false, true},
        // camera photo of paper: 4 words suffice
        {0.3f, 0.25f, 40, 4, 2, true, true},
        {0.3f, 0.25f, 40, 3, 2, false, true},
        {0.3f, 0.2499f, 40, 4, 2, false, true},
        // screenshot (flat): never with 3 lines; 4 lines need 20 words, or 6 on paper
        {0.9f, 0.1f, 40, 40, 3, false, false},
        {0.9f, 0.1f, 0, 20, 4, true, false},
        {0.9f, 0.1f, 0, 19, 4, false, false},
        {0.9f, 0.25f, 0, 6, 4, true, false},
        {0.9f, 0.25f, 0, 5, 4, false, false},
        // the photo boundary
        {0.65f, 0.1f, 40, 8, 2, false, false},
        {0.6499f, 0.1f, 40, 8, 2, true, true},
        // grainy but evenly lit: a scan, read by the scan rules
        {0.3f, 0.5f, 20, 4, 2, false, false},
        {0.3f, 0.5f, 20, 6, 4, true, false},
        {0.3f, 0.5f, 21, 4, 2, true, true},
    };
    for (const auto& c : cases) {
        // The generated text has the given number of words spread over the given number of lines,
        // so classify counts both from the text itself.
        ImageRead r = imp::classify(words(c.words, c.lines), c.flat, c.paper, c.spread);
        EXPECT_EQ(r.doc_like, c.doc_like) << c.flat << " " << c.paper << " " << c.spread << " " << c.words << "/" << c.lines;
        EXPECT_EQ(r.photo, c.photo) << c.flat << " " << c.spread;
        // flat and paper are handed back unchanged, which is why they can be compared exactly.
        EXPECT_EQ(r.flat, c.flat);
        EXPECT_EQ(r.paper, c.paper);
    }
}

TEST(PhotoMark, AFlatScanOfAPaperIsNoPhoto) {
    namespace fx = fixtures;
    struct Case {
        const char* name;
        fx::Image image;
        bool photo;
    };
    const fx::Image page = fx::invoice_page();
    const Case cases[] = {
        {"clean scan", page, false},
        {"noisy scan", fx::scanner_noise(page), false},
        {"grey-paper scan", fx::grey_paper(page), false},
        {"screenshot", fx::screenshot(), false},
        {"phone photo of the page: slant, desk, uneven light", fx::camera(page), true},
        {"photo without text", fx::photo(), true},
    };
    for (const auto& c : cases) {
        const Bitmap bm{Bitmap::Format::bgra, c.image.w, c.image.h, c.image.bgra};
        // Thirty words end the search at the first pass. The scripted text is the same for each
        // image, so the photo verdict can differ only through the pixels.
        PassRun run = run_passes(bm, texts({words(30, 6)}));
        // The message prints flat and light spread, the two measures the verdict rests on, so a
        // failing fixture shows which limit it crossed.
        EXPECT_EQ(run.read.photo, c.photo) << c.name << ": flat " << run.read.flat << ", light spread "
                                           << imageprep::light_spread(bm.data, bm.width, bm.height);
    }
}

// ---- one bitmap through the engine list ----

struct ListRun {
    std::string text;
    // One count per engine, in list order; 0 means the search stopped before reaching it.
    std::vector<size_t> calls;
};

// Builds one scripted engine per inner vector, reads the bitmap once and reports how often each
// engine was called.
ListRun read_with(std::vector<std::vector<Answer>> per_engine, const Bitmap& bitmap = white_page()) {
    Engines engines;
    std::vector<ScriptedEngine*> raw;
    for (auto& script : per_engine) {
        engines.push_back(std::make_unique<ScriptedEngine>("e" + std::to_string(raw.size()), std::move(script)));
        // The list owns the engines. These plain pointers stay valid while it grows, since growth
        // moves the unique_ptrs and not the engines they point to.
        raw.push_back(static_cast<ScriptedEngine*>(engines.back().get()));
    }
    // The read happens while run is being initialised, so the counts gathered below already
    // include it.
    ListRun run{imp::read_bitmap(engines, bitmap), {}};
    for (auto* e : raw) run.calls.push_back(e->calls());
    return run;
}

TEST(ReadBitmap, ChoosingAmongEngines) {
    // Parentheses are needed for a repeated character: with braces, 201 and 'x' would be taken as
    // a list of characters.
    const std::string long201(201, 'x'), long200(200, 'x');
    struct Case {
        const char* name;
        std::vector<std::vector<Answer>> engines;
        std::string expected;
        std::vector<size_t> calls;
    };
    // Lengths are compared after trimming: "   abc   " has nine characters but counts as three and
    // loses to "abcd". On a tie at four, as with " wxyz ", the earlier engine stays.
    const Case cases[] = {
        {"over 200 characters stops the search", {{{long201}}, {{long201 + "y"}}}, long201, {1, 0}},
        {"200 characters goes on", {{{long200}}, {{long201}}}, long201, {1, 1}},
        {"the longer trimmed text wins", {{{"   abc   "}}, {{"abcd"}}}, "abcd", {1, 1}},
        {"equal lengths keep the earlier engine", {{{"abcd"}}, {{" wxyz "}}}, "abcd", {1, 1}},
        {"the best text is returned untrimmed", {{{"  abcd \n", false}}, {{"xyz"}}}, "  abcd \n", {1, 1}},
        {"a failing engine is skipped", {{{"", true, true}}, {{"texte"}}}, "texte", {1, 1}},
        {"all failing", {{{"", true, true}}, {{"", true, true}}}, "", {1, 1}},
        {"no lines: the whole text", {{{"tout le texte", false}}}, "tout le texte", {1}},
    };
    for (const auto& c : cases) {
        ListRun run = read_with(c.engines);
        EXPECT_EQ(run.text, c.expected) << c.name;
        EXPECT_EQ(run.calls, c.calls) << c.name;
    }
}

TEST(ReadBitmap, LinesAreLaidOutAndWinOverTheWholeText) {
    class Columns : public Engine {
    public:
        const std::string& language() const override { return code_; }
        Result<Recognition> recognise(const Bitmap&) override {
            Recognition r;
            // The whole text is in column order, so a result in rows can only have come from the
            // line list.
            r.text = "Total\nDate\n12,00 €\n01/02/2024";
            // lines is optional, and emplace gives it an empty list; the push_back calls through
            // the arrow need that value to exist.
            r.lines.emplace();
            r.lines->push_back({"Total", {{10, 100, 60, 20}}});
            r.lines->push_back({"Date", {{10, 50, 50, 20}}});
            // A line may hold several word boxes, each given as x, y, width, height. These two
            // cover 101..121 and 99..121, starting at 300, so the line falls in the same row as
            // "Total" at 100..120.
            r.lines->push_back({"12,00 €", {{300, 101, 40, 20}, {350, 99, 15, 22}}});
            r.lines->push_back({"01/02/2024", {{300, 51, 90, 20}}});
            return r;
        }
        // A member rather than a local, because language() returns a reference to it.
        std::string code_ = "fra";
    };
    Engines engines;
    engines.push_back(std::make_unique<Columns>());
    EXPECT_EQ(imp::read_bitmap(engines, white_page()), "Date 01/02/2024\nTotal 12,00 €");

    // An empty line list falls back on the whole text.
    class NoLines : public Columns {
        Result<Recognition> recognise(const Bitmap&) override {
            Recognition r;
            r.text = "entier";
            // The list is present but has no entry, unlike the scripted answers without lines,
            // where it is absent. Both must give the whole text.
            r.lines.emplace();
            return r;
        }
    };
    // The first engine has to go: its longer text would otherwise win over "entier".
    engines.clear();
    engines.push_back(std::make_unique<NoLines>());
    EXPECT_EQ(imp::read_bitmap(engines, white_page()), "entier");
}

TEST(ReadBitmap, OversizedBitmapsAndNoEngine) {
    struct Case {
        size_t w, h;
        bool read;
    };
    // The limit of 10000 applies to each side on its own: 10001 × 5 and 5 × 10001 are refused
    // though they hold few pixels, and a side of exactly 10000 is still read.
    for (auto c : {Case{10001, 5, false}, Case{5, 10001, false}, Case{10000, 1, true}}) {
        Bitmap bm{Bitmap::Format::gray, c.w, c.h, std::vector<uint8_t>(c.w * c.h, 255)};
        ListRun run = read_with({{{"texte"}}}, bm);
        EXPECT_EQ(run.text, c.read ? "texte" : "") << c.w << "x" << c.h;
        // A count of 0 shows that an oversized bitmap never reaches the engine, rather than being
        // read and dropped.
        EXPECT_EQ(run.calls[0], c.read ? 1u : 0u);
    }
    Engines none;
    EXPECT_EQ(imp::read_bitmap(none, white_page()), "");
}

// ---- the engine list ----

// Engines answering one text per language, noting which languages were loaded.
class NotingFactory : public EngineFactory {
public:
    // loaded is borrowed and written on each load, so it must outlive the factory and any engine
    // list that loads through it.
    NotingFactory(std::map<std::string, std::string> texts, std::vector<std::string>* loaded)
        : texts_(std::move(texts)), loaded_(loaded) {}
    bool has_language(const std::string& code) const override { return texts_.count(code) > 0; }
    Result<std::unique_ptr<Engine>> create(const std::string& code) const override {
        // The code is noted before the load can fail, so a broken language also appears in the
        // list. The row where French cannot load expects both "fra" and "eng" for that reason.
        loaded_->push_back(code);
        if (texts_.at(code) == "broken") return Err{"cannot load"};
        // The scripted engine is converted to a pointer to Engine first, so the Result is built
        // from exactly the type it holds.
        return std::unique_ptr<Engine>(std::make_unique<ScriptedEngine>(code, std::vector<Answer>{{texts_.at(code)}}));
    }

private:
    std::map<std::string, std::string> texts_;
    std::vector<std::string>* loaded_;
};

TEST(EngineList, EnglishIsLoadedOnlyWhenFrenchReadsTooLittle) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> texts;
        // The middle list is empty in every row: building the engine list and asking its languages
        // must not load anything.
        std::vector<std::string> listed, loaded_before_a_read, loaded;
        std::string read;
    };
    // These sit on either side of the limit for going on to the next engine: 201 characters are
    // enough, 200 are not.
    const std::string enough(201, 'x'), short_text(200, 'x');
    const Case cases[] = {
        {"French reads enough", {{"fra", enough}, {"eng", "english"}}, {"fra", "eng"}, {}, {"fra"}, enough},
        {"French reads too little", {{"fra", short_text}, {"eng", enough}}, {"fra", "eng"}, {}, {"fra", "eng"}, enough},
        {"French cannot load", {{"fra", "broken"}, {"eng", "english"}}, {"fra", "eng"}, {}, {"fra", "eng"}, "english"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> loaded;
        // The factory is passed with shared ownership because the engines are created at their
        // first read, after this statement has ended.
        Engines list = imp::lazy_engines(std::make_shared<NotingFactory>(c.texts, &loaded), "fra");
        std::vector<std::string> listed;
        for (const auto& e : list) listed.push_back(e->language());
        EXPECT_EQ(listed, c.listed) << c.name;
        // This check has to come before read_bitmap, which is what triggers the loading.
        EXPECT_EQ(loaded, c.loaded_before_a_read) << c.name;
        EXPECT_EQ(imp::read_bitmap(list, white_page()), c.read) << c.name;
        EXPECT_EQ(loaded, c.loaded) << c.name;
    }
}

TEST(EngineList, ProfileLanguageThenFrenchAndEnglish) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Env env;
        std::set<std::string> installed;
        std::vector<std::string> expected;
        // Languages that are installed but fail to load. The default lets rows without such a
        // failure leave the field out.
        std::set<std::string> broken = {};
    };
    const std::set<std::string> fr_en{"fra", "eng"}, with_deu{"fra", "eng", "deu"};
    // The profile language goes first if its data is installed, followed by French and English
    // without repeats. So en_US gives eng, fra, and de_DE gives deu, fra, eng with German data but
    // fra, eng without it.
    const Case cases[] = {
        {"French locale", {{"LANG", "fr_FR.UTF-8"}}, fr_en, {"fra", "eng"}},
        {"English locale", {{"LANG", "en_US"}}, fr_en, {"eng", "fra"}},
        {"German with its data", {{"LANG", "de_DE.UTF-8"}}, with_deu, {"deu", "fra", "eng"}},
        {"German without it", {{"LANG", "de_DE.UTF-8"}}, fr_en, {"fra", "eng"}},
        {"C locale", {{"LANG", "C"}}, fr_en, {"fra", "eng"}},
        {"nothing set", {}, fr_en, {"fra", "eng"}},
        {"LANGUAGE's first entry comes first", {{"LANGUAGE", "en_GB:fr"}, {"LANG", "fr_FR.UTF-8"}}, fr_en, {"eng", "fra"}},
        {"LC_ALL over LANG", {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, fr_en, {"eng", "fra"}},
        {"POSIX is skipped", {{"LC_ALL", "POSIX"}, {"LC_MESSAGES", "en_US"}}, fr_en, {"eng", "fra"}},
        {"modifier after the codeset", {{"LANG", "de_DE.ISO-8859-15@euro"}}, with_deu, {"deu", "fra", "eng"}},
        {"only French installed", {{"LANG", "en_US"}}, {"fra"}, {"fra"}},
        {"no language installed", {{"LANG", "fr_FR"}}, {}, {}},
        {"an engine that cannot load is left out", {{"LANG", "fr_FR"}}, fr_en, {"eng"}, {"fra"}},
    };
    for (const auto& c : cases) {
        // A lookup in the row's own map replaces the process environment, so the result does not
        // depend on the machine's locale. An unset variable is nullopt, not an empty string.
        auto env = [&](const char* name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        // The factory is a temporary that is gone after this line. Engines are created here at
        // once, unlike in the lazy list, so one that cannot load is already missing from the
        // result.
        Engines list = imp::engines(scripted::ScriptedFactory(c.installed, c.broken), imp::profile_language(env));
        std::vector<std::string> codes;
        for (const auto& e : list) codes.push_back(e->language());
        EXPECT_EQ(codes, c.expected) << c.name;
    }
}

}  // namespace

