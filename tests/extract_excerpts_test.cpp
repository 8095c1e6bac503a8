// The excerpt command's dispatch by extension, size limits, budgets and marks, over a fixture
// folder. PDF and recognition jobs go to the fault-injection worker, which answers a PDF's
// leading bytes as its text and "reconnu: " + the bytes for a recognition.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "extract/excerpts.h"
#include "fs_test_support.h"
#include "main/dispatch.h"
#include "service_harness.h"
#include "support/zip_fixtures.h"

using namespace vantry;
using namespace vantry::extract;
using testing_fs::ScratchDir;
using namespace std::chrono_literals;

namespace {

// A file of exactly `size` bytes that starts with `head`; the rest is a hole.
void sparse(const std::string& path, const std::string& head, off_t size) {
    testing_fs::write_file(path, head);
    // Growing the file this way takes no disk space for the hole, which reads back as zero bytes.
    // A failed assertion leaves only this helper: the calling set-up goes on with its next file.
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

// ExcerptDispatch builds its pool from this, so its PDF and image jobs get predictable answers and
// need no real PDF or picture.
WorkerSettings fault_worker() {
    WorkerSettings s;
    s.program = VANTRY_FAULT_WORKER;
    return s;
}

class ExcerptDispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir();
        auto& d = *dir_;
        std::string words;
        // Each word is 4 characters and its three white-space characters collapse to one, so 600
        // words give 2999 characters once the end is trimmed: far more than the smallest budget.
        for (int i = 0; i < 600; ++i) words += "mot" + std::to_string(i % 10) + "\n\t ";
        testing_fs::write_file(d / "long.txt", words);
        testing_fs::write_file(d / "notes.TXT", "Notes  de\r\nréunion");
        // The upper-case extension checks the dispatch, and the text is longer than 25 characters
        // so that it is kept even when recognition is on. `page1.pdf` below, with 6 characters, is
        // the opposite case.
        testing_fs::write_file(d / "REPORT.PDF", "Rapport annuel 2025 de la société, texte du PDF");
        testing_fs::write_file(d / "page1.pdf", "Page 1");
        testing_fs::write_file(d / "README", "pas d'extension");
        testing_fs::write_file(d / ".bashrc", "export A=1");
        testing_fs::write_file(d / "vide.txt", "");
        testing_fs::write_file(d / "zeros.txt", std::string(5000, '\0'));
        testing_fs::write_file(d / "vide.pdf", "");
        testing_fs::write_file(d / "vide.png", "");
        // The images hold plain text, which the fault worker hands back as if recognised. The
        // marks expected for them can follow only from "doclike" and "photo" in their names.
        testing_fs::write_file(d / "recu-doclike.png", "Total 12,50 EUR");
        testing_fs::write_file(d / "scan-doclike-blank.jpg", "");
        testing_fs::write_file(d / "vacances-photo.jpg", "plage");
        testing_fs::write_file(d / "photo-blank.jpeg", "");
        // The script has a bare `<` in it, which must not be taken for a tag that lets the code
        // through into the excerpt. `&amp;` has to come out as a single `&`.
        testing_fs::write_file(d / "page.html", "<html><script>if (a < b) go();</script><p>Cher client,</p>&amp; merci</html>");
        testing_fs::write_file(d / "lettre.rtf", "{\\rtf1\\ansi\\f0 Madame\\par Monsieur}");
        // The two paragraphs have no white space between them in the XML, so the reader must
        // supply the separation: "Contrat de bail", not "Contratde bail". The spreadsheet and the
        // text document after it check the same for their own elements.
        ASSERT_TRUE(testing_zip::write_zip(d / "contrat.docx", {{"word/document.xml", "<w:p><w:t>Contrat</w:t></w:p><w:p><w:t>de bail</w:t></w:p>"}}));
        ASSERT_TRUE(testing_zip::write_zip(d / "comptes.xlsx", {{"xl/sharedStrings.xml", "<sst><si><t>Loyer</t></si><si><t>Charges</t></si></sst>"}}));
        ASSERT_TRUE(testing_zip::write_zip(d / "budget.ods", {{"content.xml", "<office:text><text:p>Budget</text:p><text:p>2026</text:p></office:text>"}}));
        // A sound archive that lacks the entry holding the text; its styles must not be taken for
        // the document.
        ASSERT_TRUE(testing_zip::write_zip(d / "vide.docx", {{"word/styles.xml", "<w:t>styles</w:t>"}}));
        testing_fs::write_file(d / "casse.docx", "ceci n'est pas une archive");
        // An ordinary open for reading blocks on a FIFO that has no writer, so code that opened
        // these without a check would hang the test instead of failing it.
        ASSERT_EQ(mkfifo((d / "tube.txt").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((d / "tube.pdf").c_str(), 0600), 0);

        // These come in pairs one byte apart: 200 × 1024 × 1024 = 209715200 is still read,
        // 209715201 is not. The image pair does the same at 40 × 1024 × 1024.
        sparse(d / "limite.pdf", "limite du PDF : deux cents mébioctets", 209715200);
        sparse(d / "trop.pdf", "trop pdf", 209715201);
        sparse(d / "limite.png", "limite image", 41943040);
        sparse(d / "trop.png", "trop image", 41943041);
        const std::vector<testing_zip::Entry> doc = {{"word/document.xml", "<w:t>grand document</w:t>"}};
        // A hole cannot pad this pair, because a ZIP reader looks for the directory at the end of
        // the file; the helper builds a valid archive of the exact size, 60 × 1024 × 1024 and one
        // byte more.
        ASSERT_TRUE(testing_zip::write_zip_of_size(d / "limite.docx", doc, 62914560));
        ASSERT_TRUE(testing_zip::write_zip_of_size(d / "trop.docx", doc, 62914561));
    }
    static void TearDownTestSuite() { delete dir_; }

    // Returns the whole answer as one JSON string, so a comparison covers the order of the files,
    // the order of the keys, and marks that should be absent.
    std::string run(const std::vector<std::string>& names, uint64_t max_chars, bool ocr) {
        std::vector<std::string> paths;
        for (auto& n : names) paths.push_back(*dir_ / n);
        json out = json::array();
        for (auto& e : extract_text_excerpts(x_, paths, max_chars, ocr)) out.push_back(to_json(e));
        std::string s = out.dump();
        // The scratch folder's path differs between runs, so each occurrence becomes "@":
        // "/tmp/x/page1.pdf" would read "@page1.pdf". The replacement does not contain the path,
        // so the loop comes to an end.
        for (size_t at; (at = s.find(dir_->path() + "/")) != std::string::npos;) s.replace(at, dir_->path().size() + 1, "@");
        return s;
    }

    static ScratchDir* dir_;
    WorkerPool pool_{fault_worker()};
    Extraction x_{pool_, 3s, 3s};
};
ScratchDir* ExcerptDispatch::dir_ = nullptr;

struct DispatchCase {
    const char* what;
    std::vector<std::string> names;
    uint64_t max_chars;
    bool ocr;
    std::string expected;
};

TEST_F(ExcerptDispatch, AnswersExactlyPerFile) {
    const std::string forty = "mot0 mot1 mot2 mot3 mot4 mot5 mot6 mot7";  // 39: the cut fell on a space
    // Where a file is expected to give nothing, it is mostly listed beside one that does, so a
    // failure that emptied the whole answer would show. The path with a NUL is built with its
    // length, 9 + 1 + 4 = 14, because a plain literal would stop at the NUL and name the readable
    // `notes.TXT`.
    const std::vector<DispatchCase> cases = {
        {"maxChars 0 rises to 40", {"long.txt"}, 0, false, R"([{"path":"@long.txt","text":")" + forty + R"("}])"},
        {"maxChars 10 rises to 40", {"long.txt"}, 10, false, R"([{"path":"@long.txt","text":")" + forty + R"("}])"},
        {"ocr off: images give nothing, a thin PDF keeps its text",
         {"recu-doclike.png", "vacances-photo.jpg", "page1.pdf"}, 2000, false, R"([{"path":"@page1.pdf","text":"Page 1"}])"},
        {"ocr on: marks only when set, text may be empty only when document-like",
         {"recu-doclike.png", "scan-doclike-blank.jpg", "vacances-photo.jpg", "photo-blank.jpeg"}, 2000, true,
         R"([{"path":"@recu-doclike.png","text":"reconnu: Total 12,50 EUR","docLike":true},)"
         R"({"path":"@vacances-photo.jpg","text":"reconnu: plage","photo":true}])"},
        {"ocr on: a PDF under 25 characters is recognised instead", {"page1.pdf", "REPORT.PDF"}, 2000, true,
         R"([{"path":"@page1.pdf","text":"reconnu: Page 1"},{"path":"@REPORT.PDF","text":"Rapport annuel 2025 de la société, texte du PDF"}])"},
        {"empty files, or files of NUL bytes only, give nothing", {"vide.txt", "zeros.txt", "vide.pdf", "vide.png"}, 2000, true, "[]"},
        {"extensions compare lower-cased; none, or a leading dot only, gives nothing",
         {"REPORT.PDF", "notes.TXT", "README", ".bashrc"}, 2000, false,
         R"([{"path":"@REPORT.PDF","text":"Rapport annuel 2025 de la société, texte du PDF"},{"path":"@notes.TXT","text":"Notes de réunion"}])"},
        {"each format", {"page.html", "lettre.rtf", "contrat.docx", "comptes.xlsx", "budget.ods"}, 2000, false,
         R"([{"path":"@page.html","text":"Cher client, & merci"},{"path":"@lettre.rtf","text":"Madame Monsieur"},)"
         R"({"path":"@contrat.docx","text":"Contrat de bail"},{"path":"@comptes.xlsx","text":"Loyer Charges"},)"
         R"({"path":"@budget.ods","text":"Budget 2026"}])"},
        {"size limits: exactly at the limit is read, one byte more is not",
         {"limite.pdf", "trop.pdf", "limite.docx", "trop.docx", "limite.png", "trop.png"}, 2000, true,
         R"([{"path":"@limite.pdf","text":"limite du PDF : deux cents mébioctets"},{"path":"@limite.docx","text":"grand document"},)"
         R"({"path":"@limite.png","text":"reconnu: limite image"}])"},
        {"an archive without its entry, or no archive at all", {"vide.docx", "casse.docx"}, 2000, false, "[]"},
        {"a NUL in a path gives nothing: the system would open the text before it",
         {std::string("notes.TXT\0.pdf", 14), "README"}, 2000, false, "[]"},
        {"twice listed twice answered; missing and FIFOs give nothing",
         {"notes.TXT", "absent.txt", "tube.txt", "tube.pdf", "notes.TXT"}, 2000, true,
         R"([{"path":"@notes.TXT","text":"Notes de réunion"},{"path":"@notes.TXT","text":"Notes de réunion"}])"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.names, c.max_chars, c.ocr), c.expected) << c.what;
}

TEST_F(ExcerptDispatch, SeveralLanesAnswerInTheOrderOfPaths) {
    // The first file's worker answers last ("trop tard", too short: recognised after it); the
    // others are read meanwhile.
    testing_fs::write_file(*dir_ / "late.pdf", "Relevé arrivé en retard, texte du PDF");
    // The slow file is both first and last, and a missing one sits in the middle: answers must go
    // by position in the list, neither by arrival nor by path, and the missing file must leave no
    // gap.
    const std::vector<std::string> names = {"late.pdf", "notes.TXT", "REPORT.PDF", "absent.txt",
                                            "recu-doclike.png", "page.html", "late.pdf"};
    const std::string late = R"({"path":"@late.pdf","text":"reconnu: Relevé arrivé en retard, texte du PDF"})";
    const std::string expected =
        "[" + late + R"(,{"path":"@notes.TXT","text":"Notes de réunion"},)"
        R"({"path":"@REPORT.PDF","text":"Rapport annuel 2025 de la société, texte du PDF"},)"
        R"({"path":"@recu-doclike.png","text":"reconnu: Total 12,50 EUR","docLike":true},)"
        R"({"path":"@page.html","text":"Cher client, & merci"},)" + late + "]";
    // One lane reads the files in turn and sets the reference; three lanes must give the same
    // string, whichever file finishes first.
    for (size_t lanes : {1, 3}) {
        // Only this test's own fixture object is changed, so the other tests keep the default
        // number of lanes.
        x_.lanes = lanes;
        EXPECT_EQ(run(names, 2000, true), expected) << lanes << " lanes";
    }
}

TEST_F(ExcerptDispatch, BudgetCapsAt2000Characters) {
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "x";
    testing_fs::write_file(*dir_ / "big.md", big);
    // The file has 3000 characters and 5000 are asked for, so 2000 can come only from the cap.
    // There is no space in the text, so trimming cannot shorten the result.
    auto out = extract_text_excerpts(x_, {*dir_ / "big.md"}, 5000, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, std::string(2000, 'x'));
}

TEST(Finalize, CollapsesUnicodeWhiteSpaceCutsAndTrims) {
    // Some literals are split in two because a hex escape takes in each hex digit that follows:
    // "\xA0" directly before "c" would be read as one longer escape. The limit counts characters:
    // 4 bytes of "été été" would end in the middle of the second "é". NULs have to go before white
    // space is collapsed, or "a \0 b" would keep two spaces.
    const std::vector<std::tuple<std::string, size_t, std::string>> cases = {
        {"  a \t\n b\xC2\xA0" "c\xE3\x80\x80" "d\xE2\x80\xA8" "e  ", 100, "a b c d e"},  // NBSP, ideographic, line separator
        {"abc def", 4, "abc"},
        {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 4, "\xC3\xA9t\xC3\xA9"},  // cut on the space, trimmed
        {"a\xE2\x80\x8B" "b", 100, "a\xE2\x80\x8B" "b"},  // a zero-width space is not white space
        {" \n\t ", 100, ""},
        {std::string(3000, '\0'), 2000, ""},
        {std::string("h\0i\0 \0 t\0o\0", 12), 100, "hi to"},
        {std::string("a \0 b", 5), 100, "a b"},
    };
    for (const auto& [in, max, out] : cases) EXPECT_EQ(finalize(in, max), out) << in;
}

TEST(IsImageExt, ExactlyTheSixLowerCaseExtensions) {
    for (const char* ext : {"jpg", "jpeg", "png", "bmp", "tif", "tiff"}) EXPECT_TRUE(is_image_ext(ext)) << ext;
    // The function does not fold case itself, so its caller must pass an extension already
    // lower-cased and without its dot; REPORT.PDF in the dispatch cases shows that the command
    // does so.
    for (const char* ext : {"JPG", "Png", "jpe", "gif", "webp", "pdf", "", ".png", "png "}) EXPECT_FALSE(is_image_ext(ext)) << ext;
}

}  // namespace

// --- the command as the pages reach it ---------------------------------------------------------

namespace {

TEST(ExcerptCommand, RegisteredAsynchronousAfterTheFolderCommands) {
    const auto& table = command_table();
    auto at = std::find_if(table.begin(), table.end(), [](const CommandRow& r) { return r.name == "extract_text_excerpts"; });
    // Must stop the test here: the lines below dereference the row that was found.
    ASSERT_NE(at, table.end());
    EXPECT_EQ(at->mode, CommandMode::async);
    // Looking at both neighbours needs a row that is neither the first nor the last of the table.
    // A command registered next to this one means updating the names here.
    EXPECT_EQ(std::prev(at)->name, "remove_dir_if_empty");
    EXPECT_EQ(std::next(at)->name, "hash_files");
}

TEST(ExcerptCommand, DecodesItsArgumentsInOrder) {
    // The real dispatcher behind a backend that does nothing: calls go through the same decoding
    // as those of the pages, without a window.
    auto app = [] {
        fw::AppBuilder b;
        b.command_handler(dispatch_command);
        return b.build(testkit::test_context(), std::make_unique<testkit::NullBackend>());
    }();
    ScratchDir dir;
    testing_fs::write_file(dir / "a.txt", "Bonjour");
    const json one = json::array({{{"path", dir / "a.txt"}, {"text", "Bonjour"}}});
    const std::string bad = "invalid args `";
    const std::string cmd = "` for command `extract_text_excerpts`: ";
    struct Case {
        json args;
        // Left empty when the call must fail, in which case `err` holds the exact message.
        std::optional<json> ok;
        std::string err;
    };
    // An `ocr` that is null or left out is accepted, and so is an unknown key. The last case has
    // two faults, no `paths` and a `maxChars` of the wrong type: only `paths` is reported, which
    // shows that it is decoded first and that decoding stops at the first error.
    const std::vector<Case> cases = {
        {{{"paths", {dir / "a.txt"}}, {"maxChars", 100}}, one, ""},
        {{{"paths", {dir / "a.txt"}}, {"maxChars", 100}, {"ocr", nullptr}}, one, ""},
        {{{"paths", {dir / "a.txt"}}, {"maxChars", 100}, {"ocr", false}, {"extra", 1}}, one, ""},
        {{{"paths", {dir / "a.txt"}}, {"maxChars", 100}, {"ocr", "true"}}, std::nullopt,
         bad + "ocr" + cmd + "invalid type: string \"true\", expected a boolean"},
        {{{"paths", {dir / "a.txt"}}, {"maxChars", -1}}, std::nullopt,
         bad + "maxChars" + cmd + "invalid value: integer `-1`, expected u64"},
        {{{"paths", {dir / "a.txt"}}, {"maxChars", 12.5}}, std::nullopt,
         bad + "maxChars" + cmd + "invalid type: floating point `12.5`, expected u64"},
        {{{"maxChars", "x"}}, std::nullopt,
         bad + "paths" + cmd + "command extract_text_excerpts missing required key paths"},
    };
    for (const auto& c : cases) {
        auto r = testkit::call(*app, "extract_text_excerpts", c.args);
        if (c.ok) {
            ASSERT_TRUE(r) << c.args.dump() << " " << r.error();
            // Comparing the dumps also pins the order of the keys and shows that unset marks are
            // left out, not sent as false.
            EXPECT_EQ(r.value().dump(), c.ok->dump());
        } else {
            ASSERT_FALSE(r) << c.args.dump();
            EXPECT_EQ(r.error(), c.err);
        }
    }
}

}  // namespace
