// A file descriptor with the few operations the downloads and the unpacking need: positioned
// writes, a fixed length, a flush to the device. Errors come back as the system's code, so that
// callers can tell a full disk or a refused access from other failures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace vantry::platform {

class FileHandle {
public:
    enum class Mode {
        read,             // an existing file, read only
        write_existing,   // an existing file, neither created nor truncated
        create_truncate,  // created or emptied
        append_create,    // created when missing, every write at the end
        // Created or emptied, never through a symbolic link at the name.
        create_truncate_nofollow,
        create_new,  // a file that does not exist yet
    };
    // Nothing on failure, with its code in `ec`. `perms` applies to a created file.
    static std::unique_ptr<FileHandle> open(const std::string& path, Mode mode, std::error_code& ec,
                                            uint32_t perms = 0644);
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    std::error_code write_all(std::string_view data);
    std::error_code write_at(uint64_t offset, std::string_view data);
    // Bytes read, 0 at the end; the error leaves `n` at 0.
    std::error_code read(char* buf, size_t cap, size_t& n);
    std::error_code set_length(uint64_t length);
    std::error_code set_mode(uint32_t perms);
    std::error_code sync();
    // The descriptor, for handing to a child process as one of its standard streams.
    int fd() const { return fd_; }

private:
    explicit FileHandle(int fd) : fd_(fd) {}
    int fd_;
};

// Opens and flushes an existing file to its device.
std::error_code sync_file(const std::string& path);

}  // namespace vantry::platform
