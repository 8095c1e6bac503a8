// SHA-256 digests of files, streamed through a 1 MiB buffer.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "util/json.h"

namespace vantry::hash {

// 64 lower-case hex characters, or none when the file cannot be opened or read to its end.
std::optional<std::string> sha256_file(const std::string& path);
struct FileDigest {
    std::string hex;        // 64 lower-case hex characters when no error
    std::error_code error;  // the system's code when the file cannot be opened or read
};
// Same digest, with the running byte total after every 1 MiB block.
FileDigest sha256_file_reporting(const std::string& path, const std::function<void(uint64_t)>& on_block);
// The JSON array of the digests, one element per path in order: the digest's text, or null
// for a file that cannot be opened or read to its end, and for one `readable` refuses.
// `readable` is asked about the path as written, before the file is opened, then about the
// opened file's own path (every link resolved): it needs no look at the disk itself.
// Many files are shared among a few threads, each with one buffer and one digest context:
// `readable` may be called from several threads at once.
JsonText hash_files(const std::vector<std::string>& paths,
                    const std::function<bool(const std::string&)>& readable = nullptr);

}  // namespace vantry::hash
