// SHA-256 digests of files, streamed through a 1 MiB buffer.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vantry::hash {

// 64 lower-case hex characters, or none when the file cannot be opened or read to its end.
std::optional<std::string> sha256_file(const std::string& path);
// One element per path, in order.
std::vector<std::optional<std::string>> hash_files(const std::vector<std::string>& paths);

}  // namespace vantry::hash
