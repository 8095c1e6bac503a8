/*
 * Reads raw text out of plain files and zip-based documents, with a cap on what is taken from
 * each. Paths are opened as regular files before any bytes are read, and the zip library is given
 * the stable path of that open file. For slides, the entry names are listed first, then sorted by
 * number, read and stripped of markup until enough text is held. Failures end in empty or shorter
 * text, not in an error.
 */
#include "extract/readers.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "extract/decode.h"
#include "platform/regular_file.h"
#include "util/text.h"

namespace vantry::extract {

void ZipCloser::operator()(zip* z) const {
    if (z) zip_discard(z);  // read-only: nothing to write back
}

Zip open_zip(const std::string& path) {
    auto file = platform::RegularFile::open(path);
    if (!file) return nullptr;
    int error = 0;
    // A failed zip_open returns null, which makes an empty Zip, so callers need one check for both
    // kinds of failure.
    return Zip(zip_open(file->stable_path().c_str(), ZIP_RDONLY, &error));
}

std::string file_head(const std::string& path) {
    auto file = platform::RegularFile::open(path);
    if (!file) return {};
    std::string bytes(kPlainTextLimit, '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = file->read(bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;  // end, or a read error: keep what came before it
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::string plain_text(const std::string& path) {
    std::string bytes = file_head(path);
    // The flag says the head filled its limit and may be cut; a file of exactly 65536 bytes sets
    // it too.
    return decode_text_bytes(bytes, bytes.size() == kPlainTextLimit);
}

std::string read_zip_entry(zip* archive, const std::string& name) {
    zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
    if (index < 0) return {};
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!entry) return {};
    std::string bytes;
    char buf[65536];
    while (bytes.size() < kZipEntryLimit) {
        zip_int64_t n = zip_fread(entry, buf, std::min(sizeof buf, kZipEntryLimit - bytes.size()));
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    zip_fclose(entry);
    return text::lossy_utf8(bytes);
}

std::optional<uint32_t> slide_number(std::string_view name) {
    constexpr std::string_view prefix = "ppt/slides/slide", suffix = ".xml";
    if (name.size() < prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    auto middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (middle.starts_with('+')) middle.remove_prefix(1);
    if (middle.empty() || !std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(middle.data(), middle.data() + middle.size(), value);
    // A number past 32 bits, such as 4294967296, is out of range and makes the name no slide.
    if (ec != std::errc() || end != middle.data() + middle.size()) return std::nullopt;
    return value;
}

std::string pptx_text(const std::string& path, size_t max_chars) {
    auto archive = open_zip(path);
    if (!archive) return {};
    std::vector<std::pair<uint32_t, std::string>> slides;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        if (auto n = slide_number(name)) slides.emplace_back(*n, name);
    }
    // By number, not by name: slide2 comes before slide10, although "10" sorts ahead of "2" as
    // text.
    std::sort(slides.begin(), slides.end());
    std::string out;
    for (size_t k = 0; k < slides.size() && k < kMaxSlides; ++k) {
        out += xml_to_text(read_zip_entry(archive.get(), slides[k].second), 4 * max_chars);
        out += ' ';
        // The count includes white space that finalize later collapses, hence the margin of twice
        // the excerpt.
        if (text::code_points(out) >= 2 * max_chars) break;
    }
    return out;
}

}  // namespace vantry::extract
