// The front-end files compiled into the program, brotli-compressed, looked up by path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.h"

namespace vantry::context {

struct EmbeddedFile {
    std::string_view key;  // "/index.html"
    const uint8_t* data;   // brotli stream
    size_t size;
};

struct PageHashes {
    std::string_view page;
    std::span<const std::string_view> hashes;
};

// Entries are sorted by key, so a lookup is one binary search that allocates nothing.
struct EmbeddedFileTable {
    std::span<const EmbeddedFile> files;
    std::span<const std::string_view> script_hashes;  // notifier, folderImport, main, appShell
    std::span<const PageHashes> page_hashes;

    const EmbeddedFile* find(std::string_view key) const;
};

// The table the build generated from the front-end build.
const EmbeddedFileTable& generated_files();

// Decodes a whole brotli stream; nothing when it fails or ends early.
std::optional<std::vector<uint8_t>> brotli_decode(const uint8_t* data, size_t size);

class EmbeddedAssets : public fw::AssetSource {
public:
    explicit EmbeddedAssets(const EmbeddedFileTable& table) : table_(table) {}
    std::optional<std::vector<uint8_t>> get(std::string_view key) const override;
    std::vector<std::string> csp_hashes(std::string_view page_key) const override;
    const EmbeddedFileTable& table() const { return table_; }

private:
    const EmbeddedFileTable& table_;
};

}  // namespace vantry::context
