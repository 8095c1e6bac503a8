// What the machine offers: memory, free space, the processor's name, random bytes, and where
// programs are found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantry::platform {

// Installed physical memory; nothing when the query fails.
std::optional<uint64_t> total_memory_bytes();
// Bytes the caller may still write on the volume of an existing path; nothing on failure.
std::optional<uint64_t> volume_free_bytes(const std::string& existing_path);
// The processor's marketing name, trimmed; empty when unknown.
std::string processor_name();
// Fills `buf` from the system's random generator; false on failure.
bool random_bytes(void* buf, size_t n);
// The absolute folders of PATH, in order (relative entries are never searched).
std::vector<std::string> absolute_path_dirs();
// True for a regular file (links followed) that this user may execute.
bool is_executable_file(const std::string& path);
// True when the file, with its links resolved, and every folder above it belong to root and
// neither their group nor others may write them: only such a program is the system's.
bool installed_by_root(const std::string& path);

}  // namespace vantry::platform
