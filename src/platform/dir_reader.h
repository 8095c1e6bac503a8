// Reading one folder's entries without following links, for the folder scans.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace vantry::platform {

struct EntryInfo {
    bool is_dir = false;
    bool is_link = false;
    uint64_t size = 0;
    int64_t mtime_sec = 0;  // seconds since 1970, negative before
};

class DirReader {
public:
    // None when the folder cannot be listed.
    static std::unique_ptr<DirReader> open(const std::string& folder);
    ~DirReader();
    DirReader(const DirReader&) = delete;
    DirReader& operator=(const DirReader&) = delete;

    // What the listing itself says of an entry, without a stat (unknown where the file
    // system does not say).
    enum class Listed { unknown, dir, link, other };

    // The next entry's name as raw bytes ("." and ".." skipped); false at the end.
    bool next(std::string& name);
    // The kind the listing gave for the entry last returned by next().
    Listed listed() const { return listed_; }
    // The entry's own information (links not followed); none when it cannot be read.
    std::optional<EntryInfo> info(const std::string& name) const;
    // Listed in the folder's ".hidden" file: this platform's hidden mark.
    bool hidden(const std::string& name);

private:
    explicit DirReader(void* dir);
    void* dir_;  // DIR*
    Listed listed_ = Listed::unknown;
    std::optional<std::unordered_set<std::string>> hidden_;
};

}  // namespace vantry::platform
