#include "docworker/worker.h"

#include <poppler/Error.h>
#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/TextOutputDev.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "extract/normalize.h"
#include "platform/regular_file.h"
#include "util/text.h"

namespace vantry::docworker {

using namespace extract;

namespace {

// poppler's own text device, as its command-line tool uses it: one device for the document,
// each page's text written straight to the end of ours, in UTF-8. (Its C++ wrapper creates a
// device per page and converts each page's text to UTF-16 and back through iconv, and is one
// more library to load in every fresh worker.)
void append_text(void* out, const char* text, int len) { static_cast<std::string*>(out)->append(text, static_cast<size_t>(len)); }

void quiet_poppler() {
    static const bool once = [] {
        if (!globalParams) globalParams = std::make_unique<GlobalParams>();
        setErrorCallback([](ErrorCategory, Goffset, const char*) {});
        return true;
    }();
    (void)once;
}

}  // namespace

std::string pdf_text(const std::string& path, uint32_t bound) {
    // Only a regular file, and the very file that was checked.
    auto file = platform::RegularFile::open(path);
    if (!file) return {};
    quiet_poppler();
    PDFDoc doc(std::make_unique<GooString>(file->stable_path()));
    if (!doc.isOk()) return {};  // unreadable, or locked by a password
    std::string out;
    TextOutputDev device(append_text, &out, false, 0, false);
    if (!device.isOk()) return {};
    device.setTextPageBreaks(false);
    // Collapsed characters read so far: each page is counted once, as it comes, so a long
    // document costs the pages the bound needs and no more.
    size_t collapsed = 0;
    const int pages = doc.getNumPages();
    for (int i = 1; i <= pages; ++i) {
        if (i > 1) out += '\n';
        const size_t start = out.size();
        doc.displayPage(&device, i, 72, 72, 0, false, true, false);
        std::string_view page_text = std::string_view(out).substr(start);
        if (!bound) {
            // Room for pages like the first, so that a long text is not copied at each
            // doubling (room never written to costs nothing).
            if (i == 1) out.reserve(std::min<size_t>(2 * (out.size() + 1) * static_cast<size_t>(pages), kMaxFrame));
            continue;
        }
        // The page's own collapsed characters, counted up to what is still missing (plus one:
        // a cut that ends on a space is trimmed), and the space that joins it to the text before.
        size_t own = text::code_points(finalize(page_text, size_t{bound} - collapsed + 1));
        if (own) collapsed += (collapsed ? 1 : 0) + own;
        if (collapsed >= bound) break;  // whatever follows: the excerpt is already whole
    }
    return out;
}

Answer handle_text_job(const Job& job) {
    Answer a;
    if (job.kind == JobKind::pdf_text) a.text = pdf_text(job.path, job.bound);
    return a;
}

int run_document_worker(JobHandler handle) {
    auto channel = platform::Channel::take_standard_output();
    if (!channel) return 2;
    quiet_poppler();
    for (;;) {
        auto payload = receive_frame(*channel, platform::Channel::Deadline::max());
        if (!payload) return 0;  // the program closed the channel
        auto job = decode_job(*payload);
        if (!job) return 3;
        Answer answer = handle(*job);
        if (job->bound) answer.text = bounded_text(answer.text, job->bound);
        if (answer.text.size() >= kMaxFrame) answer.text = text::lossy_utf8(std::string_view(answer.text).substr(0, kMaxFrame - 16));
        if (!send_answer(*channel, answer)) return 0;
    }
}

}  // namespace vantry::docworker
