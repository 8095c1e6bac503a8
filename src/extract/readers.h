// Format readers behind the excerpts. None fails: what cannot be read gives empty text, or
// the text read so far. Their output is raw; the excerpt collapses white space afterwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace vantry::extract {

inline constexpr size_t kPlainTextLimit = 65536;
inline constexpr size_t kZipEntryLimit = 4194304;
inline constexpr size_t kMaxSlides = 3;

// An archive opened read-only; closed with it.
struct ZipCloser {
    void operator()(zip* z) const;
};
using Zip = std::unique_ptr<zip, ZipCloser>;
// None when the file is not a regular file or its directory cannot be read.
Zip open_zip(const std::string& path);

// The first 64 KiB as bytes; empty when the file cannot be opened.
std::string file_head(const std::string& path);
// The first 64 KiB, decoded (see decode.h).
std::string plain_text(const std::string& path);
// The entry's first 4 MiB as lossy UTF-8; empty when missing, encrypted or unreadable.
std::string read_zip_entry(zip* archive, const std::string& name);
// The number of a slide entry ("ppt/slides/slide<n>.xml", n an unsigned 32-bit decimal
// with an optional "+"), none for any other name.
std::optional<uint32_t> slide_number(std::string_view entry_name);
// Text of the first 3 slides, stopping once it holds 2 x max_chars characters.
std::string pptx_text(const std::string& path, size_t max_chars);
// Text content of markup: scripts and styles skipped, a space for break tags, entities decoded.
// Stops once `budget` text characters are written.
std::string xml_to_text(std::string_view markup, size_t budget);
// The text of RTF bytes: `\'hh` and 8-bit bytes in the document's code page (`\ansicpg`,
// else windows-1252), `\uN` without its fallback, paragraph and tab marks as white space;
// font, colour and style tables, document info, pictures and `\*` groups are skipped.
std::string rtf_text(std::string_view rtf);

}  // namespace vantry::extract
