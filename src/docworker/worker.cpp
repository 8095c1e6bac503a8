#include "docworker/worker.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <bit>
#include <memory>

#include "extract/decode.h"
#include "extract/normalize.h"
#include "platform/regular_file.h"
#include "util/text.h"

namespace vantry::docworker {

using namespace extract;

namespace {

// poppler's own conversion goes through iconv, a good part of a long document's time.
std::string utf8_of(const poppler::ustring& s) {
    static_assert(sizeof(poppler::ustring::value_type) == 2);
    return utf16_to_utf8(std::string_view(reinterpret_cast<const char*>(s.data()), s.size() * 2),
                         std::endian::native == std::endian::big);
}

}  // namespace

std::string pdf_text(const std::string& path, uint32_t bound) {
    // Only a regular file, and the very file that was checked.
    auto file = platform::RegularFile::open(path);
    if (!file) return {};
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(file->stable_path()));
    if (!doc || doc->is_locked()) return {};
    std::string out;
    // Collapsed characters read so far: each page is counted once, as it comes, so a long
    // document costs the pages the bound needs and no more.
    size_t collapsed = 0;
    int pages = doc->pages();
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (i > 0) out += '\n';
        if (!page) continue;
        std::string page_text = utf8_of(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
        // The whole text: room for pages like the first, so that a long one is not copied
        // at each doubling (room not written to costs nothing).
        if (!bound && i == 0) out.reserve(std::min<size_t>(2 * (page_text.size() + 1) * pages, kMaxFrame));
        out += page_text;
        if (!bound) continue;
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
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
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
