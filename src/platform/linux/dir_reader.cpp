/*
 * Walks one folder entry by entry over a single open handle. The same handle serves the metadata
 * lookup and the folder's .hidden list, so these stay with the opened folder even if its path is
 * renamed. Each step also records the kind the listing reported, which spares a stat when it is
 * known.
 */
#include "platform/dir_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace vantry::platform {

std::unique_ptr<DirReader> DirReader::open(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return nullptr;
    return std::unique_ptr<DirReader>(new DirReader(d));
}

DirReader::DirReader(void* dir) : dir_(dir) {}
DirReader::~DirReader() { ::closedir(static_cast<DIR*>(dir_)); }

bool DirReader::next(std::string& name) {
    while (auto* e = ::readdir(static_cast<DIR*>(dir_))) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        name.assign(n);
        switch (e->d_type) {
            // Some file systems do not report a type, so unknown is an ordinary answer here.
            case DT_UNKNOWN: listed_ = Listed::unknown; break;
            case DT_DIR: listed_ = Listed::dir; break;
            case DT_LNK: listed_ = Listed::link; break;
            default: listed_ = Listed::other; break;
        }
        return true;
    }
    return false;
}

std::optional<EntryInfo> DirReader::info(const std::string& name) const {
    struct stat st;
    // A link is described itself and not its target, so is_link can be true and a dangling link
    // still has information.
    if (::fstatat(::dirfd(static_cast<DIR*>(dir_)), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    EntryInfo out;
    out.is_dir = S_ISDIR(st.st_mode);
    out.is_link = S_ISLNK(st.st_mode);
    out.size = static_cast<uint64_t>(st.st_size);
    out.mtime_sec = static_cast<int64_t>(st.st_mtim.tv_sec);
    return out;
}

// The list is read on the first call and kept, so later edits of .hidden are not seen by this
// reader.
bool DirReader::hidden(const std::string& name) {
    if (!hidden_) {
        // Created before the open, so a folder without the file gets an empty set and is not tried
        // again.
        hidden_.emplace();
        // O_NONBLOCK keeps the open from hanging on a FIFO of that name.
        int fd = ::openat(::dirfd(static_cast<DIR*>(dir_)), ".hidden", O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) {
            struct stat st;
            std::string content;
            // Only a regular file of reasonable size is read: it is a list of names.
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (1 << 20)) {
                char buf[8192];
                ssize_t n;
                while ((n = ::read(fd, buf, sizeof buf)) > 0) content.append(buf, static_cast<size_t>(n));
            }
            ::close(fd);
            size_t start = 0;
            while (start < content.size()) {
                // The last line needs no newline, and a carriage return before one is dropped:
                // "a\r\nb" gives a and b.
                size_t end = content.find('\n', start);
                if (end == std::string::npos) end = content.size();
                std::string line = content.substr(start, end - start);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) hidden_->insert(std::move(line));
                start = end + 1;
            }
        }
    }
    return hidden_->count(name) > 0;
}

}  // namespace vantry::platform
