// SHA-256 digests of files, streamed through a 1 MiB buffer.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>
#include <string>
#include <vector>

namespace vantry::hash {

// 64 lower-case hex characters, or none when the file cannot be opened or read to its end.
std::optional<std::string> sha256_file(const std::string& path);
struct FileDigest {
    std::string hex;        // 64 lower-case hex characters when no error
    std::error_code error;  // the system's code when the file cannot be opened or read
};
// Same digest, with the running byte total after every 1 MiB block.
FileDigest sha256_file_reporting(const std::string& path, const std::function<void(uint64_t)>& on_block);
// One element per path, in order.
std::vector<std::optional<std::string>> hash_files(const std::vector<std::string>& paths);

}  // namespace vantry::hash
