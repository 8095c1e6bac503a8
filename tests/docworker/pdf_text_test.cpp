// The PDF text worker's own reading, in process on PDFs drawn in the test: where an excerpt's
// reading stops (the pages it reads), and that stopping never changes the excerpt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docworker/worker.h"
#include "extract/normalize.h"
#include "fs_test_support.h"
#include "support/pdf_fixtures.h"

using namespace vantry;
using testing_fs::ScratchDir;

namespace {

// Collapsed, the five pages read "Alpha beta gamma ééé ààà delta epsilon zeta": the first page
// ends at 16 characters, the second at 24 (31 bytes), the third is blank, the fourth ends at 38.
const std::vector<std::string> kPages = {"Alpha beta gamma", "ééé ààà", "", "delta epsilon", "zeta"};
const std::vector<std::string> kMarks = {"Alpha", "ààà", "delta", "zeta"};  // one word of each page with text

// How many of the pages with text the raw text reaches.
size_t pages_with_text_read(const std::string& raw) {
    size_t n = 0;
    while (n < kMarks.size() && raw.find(kMarks[n]) != std::string::npos) ++n;
    return n;
}

class PdfTextBound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir();
        testing_pdf::write_text_pdf(*dir_ / "cinq.pdf", kPages);
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::string path() { return *dir_ / "cinq.pdf"; }
    static ScratchDir* dir_;
};
ScratchDir* PdfTextBound::dir_ = nullptr;

TEST_F(PdfTextBound, StopsAtThePageThatReachesTheBound) {
    const std::string whole = docworker::pdf_text(path(), 0);
    ASSERT_EQ(extract::finalize(whole, 1000), "Alpha beta gamma ééé ààà delta epsilon zeta") << whole;
    struct Case {
        const char* what;
        uint32_t bound;
        size_t pages_with_text;  // read: 1 is the first page, 3 the fourth (past the blank one)
    };
    for (const Case& c : {
             Case{"inside a word", 3, 1},
             Case{"just before a space", 5, 1},
             Case{"at a page's end", 16, 1},
             Case{"on the space that joins two pages", 17, 2},
             Case{"on a two-byte character", 20, 2},
             Case{"at the end of a page of two-byte characters", 24, 2},
             // 31 bytes are read by then: counting bytes would stop one page short.
             Case{"past two-byte characters and a blank page", 26, 3},
             Case{"at the text's end", 43, 4},
             Case{"past the text's end", 1000, 4},
         }) {
        std::string raw = docworker::pdf_text(path(), c.bound);
        EXPECT_EQ(pages_with_text_read(raw), c.pages_with_text) << c.what << ": " << raw;
        // Reading less never changes the excerpt.
        EXPECT_EQ(extract::finalize(raw, c.bound), extract::finalize(whole, c.bound)) << c.what;
    }
}

}  // namespace
