/*
 * Answers separate questions about the machine and its files, such as memory, free space, random
 * bytes and who may alter a program. The functions share no state, and failure shows in the return
 * value: an empty optional, text or list, or false.
 */
#include "platform/system_info.h"

#include <sys/random.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace vantry::platform {

std::optional<uint64_t> total_memory_bytes() {
    struct sysinfo si{};
    if (::sysinfo(&si) != 0) return std::nullopt;
    return static_cast<uint64_t>(si.totalram) * si.mem_unit;
}

std::optional<uint64_t> volume_free_bytes(const std::string& existing_path) {
    struct statvfs st{};
    if (::statvfs(existing_path.c_str(), &st) != 0) return std::nullopt;
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize, not f_bsize.
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

std::string processor_name() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) != 0) continue;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string v = line.substr(colon + 1);
        auto b = v.find_first_not_of(" \t\r\n");
        auto e = v.find_last_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
    }
    return {};
}

// On false the buffer may be partly filled and must not be used.
bool random_bytes(void* buf, size_t n) {
    auto* p = static_cast<unsigned char*>(buf);
    while (n > 0) {
        ssize_t r = ::getrandom(p, n, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // getrandom may deliver fewer bytes than asked, so the loop goes on with the rest.
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

std::vector<std::string> absolute_path_dirs() {
    std::vector<std::string> out;
    const char* path = std::getenv("PATH");
    if (!path) return out;
    std::string all(path);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        // Empty and relative entries depend on the current folder and are left out: /a:b::/c gives
        // /a and /c.
        if (!dir.empty() && dir[0] == '/') out.push_back(dir);
        start = end + 1;
    }
    return out;
}

bool is_executable_file(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Follows links first, then checks the file and each folder above it, as whoever can write to a
// folder can swap what it holds. For /usr/bin/x that means /usr/bin/x, /usr/bin, /usr and /.
bool installed_by_root(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;
    std::string p(real);
    std::free(real);
    for (;;) {
        struct stat st{};
        if (::lstat(p.c_str(), &st) != 0 || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
        if (p == "/") return true;
        auto slash = p.find_last_of('/');
        p = slash == 0 ? "/" : p.substr(0, slash);
    }
}

}  // namespace vantry::platform
