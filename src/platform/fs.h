// The file services that the file commands use, behind one interface so that tests can
// inject faults (a refused rename, a refusing recycle bin, a short copy...).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "util/result.h"

namespace vantry::platform {

// What an entry's metadata says; read with or without following a link.
struct Attr {
    bool is_dir = false;
    bool is_file = false;  // a regular file
    bool is_link = false;  // only when read without following
    bool owned = false;    // owned by the current user
    uint64_t size = 0;
    int64_t mtime_sec = 0;
    int64_t mtime_nsec = 0;
    uint64_t device = 0;  // the volume it lives on
    uint64_t inode = 0;
};

// link_met: a folder of either path is, or has become, a link: the move must not go on.
// needs_copy: the two folders are on different volumes, or the file system cannot rename a
// folder without replacing: only then may the caller move by a verified copy. Any other
// failure ends the move (a folder that went missing meanwhile is not a reason to copy
// through whatever now has its name).
enum class Renamed { moved, exists, not_moved, link_met, needs_copy };
struct RenameResult {
    Renamed outcome;
    std::string error;  // the refusal's text when not_moved or needs_copy
};

class Fs {
public:
    virtual ~Fs() = default;
    // Never replaces: "exists" when anything has the target's name. Renames between the two
    // folders opened without following a link; give it paths whose folders hold no link.
    virtual RenameResult rename_no_replace(const std::string& from, const std::string& to) = 0;
    virtual Result<Attr> own_attributes(const std::string& path) = 0;
    virtual Result<Attr> attributes(const std::string& path) = 0;
    // Absolute, links resolved; fails when the path does not exist.
    virtual Result<std::string> canonical(const std::string& path) = 0;
    // Entry names, raw bytes, without "." and "..".
    virtual Result<std::vector<std::string>> list_dir(const std::string& path) = 0;
    // One new folder: true when made, false when something already has the name.
    virtual Result<bool> make_dir_new(const std::string& path) = 0;
    // A folder and its missing ancestors; existing folders are fine.
    virtual Status make_dirs(const std::string& path) = 0;
    // Copies a regular file to a new name (never an existing one), keeping its modification
    // time and permissions; a failed copy leaves nothing at `to`.
    virtual Status copy_file(const std::string& from, const std::string& to) = 0;
    virtual Status set_mtime(const std::string& path, int64_t sec, int64_t nsec) = 0;
    // Removes a file or a link itself, never what it points to.
    virtual Status remove_file(const std::string& path) = 0;
    virtual Status remove_empty_dir(const std::string& path) = 0;
    // Writes `path` (a file, or a folder with everything in it) to its device.
    virtual Status flush(const std::string& path) = 0;
    // Whether two regular files hold the same bytes, read without following a link.
    virtual Result<bool> same_bytes(const std::string& a, const std::string& b) = 0;
    // The recycle bin; never deletes instead.
    virtual Status trash(const std::string& path) = 0;
    // Whether the recycle bin would take the item (its volume has one, its folder lets it
    // leave), asked before work that ends by recycling it.
    virtual Status can_trash(const std::string& path) = 0;
    // Removes a real folder owned by the current user with everything in it, never
    // following a link; whatever cannot be removed stays.
    virtual Status remove_own_tree(const std::string& path) = 0;
    virtual std::string temp_dir() = 0;
    virtual std::string desktop_dir() = 0;
};

// The operating system's implementation.
Fs& system_fs();
// The implementation the modules use: the system's unless a test put its own in place.
Fs& fs();

// Puts a test's implementation in place for its lifetime.
class ScopedFs {
public:
    explicit ScopedFs(Fs& replacement);
    ~ScopedFs();
    ScopedFs(const ScopedFs&) = delete;
    ScopedFs& operator=(const ScopedFs&) = delete;

private:
    Fs* previous_;
};

// This platform's system trees, which no file command may change.
const std::vector<std::string>& system_trees();

// The system's message for an error code, then " (os error <code>)".
std::string os_error_text(int code);

}  // namespace vantry::platform
