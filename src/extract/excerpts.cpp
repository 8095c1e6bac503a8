/*
 * Turns file paths into short text excerpts, several files at a time. A path either goes to a
 * worker process as a job or is read here by extension, and the raw text of both routes passes
 * through finalize, which sets the length callers see. Images take their own route in excerpt_of
 * because their answer carries marks as well as text; extract_one yields text alone. Lanes share
 * an atomic index and the first exception, and otherwise write to separate slots.
 */
#include "extract/excerpts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "extract/readers.h"
#include "platform/files.h"
#include "util/path_name.h"
#include "util/text.h"

namespace vantry::extract {

namespace {

struct ArchiveEntry {
    std::string_view ext, entry;
};
constexpr std::array<ArchiveEntry, 7> kArchiveEntries = {{
    {"docx", "word/document.xml"},
    {"docm", "word/document.xml"},
    {"xlsx", "xl/sharedStrings.xml"},
    {"xlsm", "xl/sharedStrings.xml"},
    {"odt", "content.xml"},
    {"ods", "content.xml"},
    {"odp", "content.xml"},
}};

bool is_one_of(std::string_view ext, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), ext) != list.end();
}

std::string archive_entry_text(const std::string& path, const std::string& entry, size_t max_chars) {
    auto archive = open_zip(path);
    if (!archive) return {};
    // The text is still raw, so the budget is four times the excerpt: with max_chars 2000, up to
    // 8000 characters are written before finalize collapses white space and cuts.
    return xml_to_text(read_zip_entry(archive.get(), entry), 4 * max_chars) + " ";
}

std::string recognised_file_text(const Extraction& x, const std::string& path, size_t max_chars) {
    auto answer = x.workers.run({JobKind::file_read, static_cast<uint32_t>(max_chars), path}, x.recognition_wait);
    return answer ? answer->text : std::string();
}

Answer recognised_image(const Extraction& x, const std::string& path, size_t max_chars) {
    auto answer = x.workers.run({JobKind::image_read, static_cast<uint32_t>(max_chars), path}, x.recognition_wait);
    return answer ? std::move(*answer) : Answer{};
}

std::string pdf_excerpt_text(const Extraction& x, const std::string& path, size_t max_chars, bool recognise) {
    auto answer = x.workers.run({JobKind::pdf_text, static_cast<uint32_t>(max_chars), path}, x.pdf_wait);
    std::string text = answer ? std::move(answer->text) : std::string();
    // The check asks for 26 collapsed characters at most, enough to tell 24 (recognised) from 25
    // (kept). A PDF job that fails or times out leaves the text empty and lands here too, so one
    // file can use both waits in turn, 5 s and then 30 s by default.
    if (recognise && text::code_points(finalize(text, kScannedPdfChars + 1)) < kScannedPdfChars)
        text = recognised_file_text(x, path, max_chars);
    return text;
}

std::string by_extension(const std::string& path, const std::string& ext, uint64_t size, size_t max_chars) {
    for (auto& a : kArchiveEntries)
        if (ext == a.ext) return size <= kArchiveMaxBytes ? archive_entry_text(path, std::string(a.entry), max_chars) : "";
    if (is_one_of(ext, {"pptx", "pptm"})) return size <= kArchiveMaxBytes ? pptx_text(path, max_chars) : "";
    if (is_one_of(ext, {"html", "htm"})) return xml_to_text(plain_text(path), 4 * max_chars);
    if (is_one_of(ext, {"txt", "csv", "log", "md"})) return plain_text(path);
    if (ext == "rtf") return rtf_text(file_head(path));
    return {};
}

}  // namespace

json to_json(const Excerpt& e) {
    json out = {{"path", e.path}, {"text", e.text}};
    if (e.doc_like) out["docLike"] = true;
    if (e.photo) out["photo"] = true;
    return out;
}

size_t clamp_max_chars(uint64_t max_chars) {
    // Clamped while still 64 bits wide, so the narrowing cast cannot lose anything: 0 becomes 40
    // and 5000 becomes 2000.
    return static_cast<size_t>(std::max<uint64_t>(std::min<uint64_t>(max_chars, kMaxChars), kMinChars));
}

bool is_image_ext(std::string_view ext) {
    for (std::string_view known : {"jpg", "jpeg", "png", "bmp", "tif", "tiff"})
        if (ext == known) return true;
    return false;
}

std::string extract_one(const Extraction& x, const std::string& path, size_t max_chars, bool recognise) {
    std::string ext = extension_of_path(path).value_or("");
    auto info = platform::file_info(path, true);
    // Only regular files: a FIFO or a device must not hold the batch.
    if (!info || info.value().size == 0 || !info.value().is_file) return {};
    uint64_t size = info.value().size;
    std::string text;
    // An oversized PDF or image falls through to by_extension, which has no case for either and
    // returns empty text.
    if (ext == "pdf" && size <= kPdfMaxBytes) text = pdf_excerpt_text(x, path, max_chars, recognise);
    else if (recognise && is_image_ext(ext) && size <= kImageMaxBytes) text = recognised_file_text(x, path, max_chars);
    else text = by_extension(path, ext, size, max_chars);
    return finalize(text, max_chars);
}

namespace {

std::optional<Excerpt> excerpt_of(const Extraction& x, const std::string& path, size_t max_chars, bool recognise) {
    if (path.find('\0') != std::string::npos) return std::nullopt;  // the system would read another file
    std::string ext = extension_of_path(path).value_or("");
    auto info = platform::file_info(path, true);
    bool image_sized = info && info.value().is_file && info.value().size >= 1 && info.value().size <= kImageMaxBytes;
    if (recognise && image_sized && is_image_ext(ext)) {
        Answer read = recognised_image(x, path, max_chars);
        std::string text = finalize(read.text, max_chars);
        // An image without text is kept if it is marked as document-like; the photo mark alone
        // does not save it.
        if (text.empty() && !read.doc_like) return std::nullopt;
        return Excerpt{path, std::move(text), read.doc_like, read.photo};
    }
    if (auto text = extract_one(x, path, max_chars, recognise); !text.empty()) return Excerpt{path, std::move(text)};
    return std::nullopt;
}

size_t reading_lanes(const Extraction& x, size_t files) {
    // hardware_concurrency may report 0; raising it to 1 first keeps the unsigned subtraction from
    // wrapping. With 8 cores, a pool bound of 7 and 3 files, the result is 3.
    size_t lanes = x.lanes ? x.lanes : std::max(1u, std::thread::hardware_concurrency()) - 1;
    return std::clamp<size_t>(std::min(lanes, x.workers.max_live()), 1, std::max<size_t>(files, 1));
}

}  // namespace

std::vector<Excerpt> extract_text_excerpts(const Extraction& x, const std::vector<std::string>& paths,
                                           uint64_t max_chars_arg, bool recognise) {
    const size_t max_chars = clamp_max_chars(max_chars_arg);
    // Each file's excerpt goes to its own slot, so the answer keeps the order of `paths`
    // whichever lane finishes first.
    std::vector<std::optional<Excerpt>> slots(paths.size());
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto lane = [&] {
        // An exception that left a thread's function would end the program, so it is carried to
        // the caller's thread.
        try {
            // fetch_add hands an index to one lane only, so no two lanes write the same slot and
            // slots needs no lock.
            for (size_t i; (i = next.fetch_add(1)) < paths.size();) slots[i] = excerpt_of(x, paths[i], max_chars, recognise);
        } catch (...) {
            std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
            // Lanes stop at their next fetch, while a file already being read is finished.
            next = paths.size();
        }
    };
    {
        std::vector<std::jthread> others;
        for (size_t k = 1; k < reading_lanes(x, paths.size()); ++k) others.emplace_back(lane);
        lane();
    }  // every lane joined here
    if (failure) std::rethrow_exception(failure);
    std::vector<Excerpt> out;
    // Files without an excerpt are left out, so positions in the result need not match those in
    // paths.
    for (auto& slot : slots)
        if (slot) out.push_back(std::move(*slot));
    return out;
}

}  // namespace vantry::extract
