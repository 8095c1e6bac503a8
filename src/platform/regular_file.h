// Reading a regular file from start to end. FIFOs, devices and sockets are refused at
// once rather than read: a FIFO with no writer or an endless device would hold a thread.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>

namespace vantry::platform {

class RegularFile {
public:
    // None when the path cannot be opened or is not a regular file. Never blocks on open.
    static std::unique_ptr<RegularFile> open(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    // Bytes read, 0 at the end, negative on a read error.
    ssize_t read(void* buf, size_t n);
    // A name for this very file while it is open, for libraries that open by name: a file
    // renamed or replaced meanwhile is not picked up in its place.
    std::string stable_path() const;
    // Where the open file is, every link resolved (as the system opened it); empty when it
    // cannot be told.
    std::string real_path() const;

private:
    explicit RegularFile(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace vantry::platform
