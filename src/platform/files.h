// File services for the pages' file-system access and the updater.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"
#include "util/result.h"

namespace vantry::platform {

struct FileInfo {
    bool is_file = false, is_dir = false, is_symlink = false;
    uint64_t size = 0;
    // Milliseconds since 1970; absent when the file system does not record it.
    std::optional<int64_t> mtime_ms, atime_ms, birthtime_ms;
    bool readonly = false;
    uint32_t mode = 0;
};

struct DirEntry {
    std::string name;
    bool is_file = false, is_dir = false, is_symlink = false;
};

// The path with every symbolic link along it replaced by its target, dangling ones
// included; parts that do not exist are kept as written. Nothing on a link loop.
std::optional<std::string> resolve_links(const std::string& absolute_path);

bool path_exists(const std::string& path);  // follows links; any failure counts as absent
Result<FileInfo> file_info(const std::string& path, bool follow_links);
Result<std::vector<DirEntry>> list_dir(const std::string& path);
// `no_links`: no name along the path may be a symbolic link (the pages' files, whose paths
// were checked with their links resolved).
Status make_dir(const std::string& path, bool recursive, bool no_links = false);
// A folder only this user may enter: its missing parents and itself are made 0700, and an
// existing one of ours is narrowed to 0700 (what earlier versions made more open).
Status make_private_dir(const std::string& path);
// Replaces the target whole: the copy is written beside it under a temporary name and renamed
// over it once complete, in the target's folder opened once. Only regular files are copied,
// never a file onto itself; the copy keeps the source's read and write bits, never its
// execute, set-id or sticky bits.
Status copy_file(const std::string& from, const std::string& to, bool no_links = false);
Result<std::string> read_file(const std::string& path, bool no_links = false);
struct WriteOptions {
    bool append = false, create = true, create_new = false;
    bool no_links = false;
};
// A new file is made exclusively (mode 0666 less the umask); an existing one is replaced whole
// through a sibling renamed over it, or appended to when it has one name only. A file written
// here never keeps an execute, set-id or sticky bit.
Status write_file(const std::string& path, std::string_view data, WriteOptions options);

// The program's own small record: written whole beside `path` (mode 0600), flushed, renamed over
// it and its folder flushed, so a crash leaves the old record or the new one, never a part.
Status save_file_atomically(const std::string& path, std::string_view data);

// Removes a file, or a folder when it is empty; failures are ignored.
void remove_quietly(const std::string& path);

std::string temp_dir();                        // $TMPDIR or /tmp
Result<std::string> make_temp_dir(const std::string& prefix);  // prefix + six random letters or digits
std::string executable_path();                 // this program's file, links resolved, as at its first call
// A program installed in this program's own folder, never looked up on the search path; an
// error naming the expected file when it is not an executable regular file there.
Result<std::string> program_beside(const std::string& name);
// Writes a sibling file through `fill`, syncs it and renames it over the target, so the target
// is always either the old or the new file. Fails when the target's folder cannot be written;
// when `fill` fails, the sibling is removed and its error returned.
Status replace_file_atomically(const std::string& target, uint32_t mode, const std::function<Status(FileHandle& out)>& fill);

}  // namespace vantry::platform
