/*
 * Decides whether one process holds every socket that listens on a TCP port. The kernel's tcp and
 * tcp6 tables give the inodes of the listening sockets, the links in the process's fd folder give
 * the inodes it has open, and the first set must be non-empty and lie within the second. An fd
 * folder that cannot be opened gives an empty set, so the answer is then no.
 */
#include "platform/listener.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vantry::platform {

namespace {

constexpr const char* kListen = "0A";

// Inodes of the sockets listening on `port`, from one table of the process's network namespace.
void listening_inodes(const std::string& table, uint16_t port, std::set<unsigned long>& out) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        auto colon = local.rfind(':');
        if (state != kListen || colon == std::string::npos) continue;
        // The local field is a hex address, a colon and a hex port: 0100007F:1F90 yields 0x1F90,
        // which is port 8080.
        if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port) out.insert(inode);
    }
}

std::set<unsigned long> socket_inodes_of(pid_t pid) {
    std::set<unsigned long> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (auto* e = ::readdir(d)) {
        char target[64];
        ssize_t n = ::readlinkat(::dirfd(d), e->d_name, target, sizeof target - 1);
        // The entries . and .. are not links, so readlinkat fails on them and they are passed
        // over.
        if (n <= 0) continue;
        target[n] = '\0';
        unsigned long inode = 0;
        // A socket's link reads like socket:[12345], and that number is the inode the tables
        // print; links to files and pipes do not match.
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1) out.insert(inode);
    }
    ::closedir(d);
    return out;
}

}  // namespace

bool sole_listener(pid_t pid, uint16_t port) {
    const std::string net = "/proc/" + std::to_string(pid) + "/net/";
    std::set<unsigned long> listening;
    listening_inodes(net + "tcp", port, listening);
    listening_inodes(net + "tcp6", port, listening);
    if (listening.empty()) return false;
    const auto held = socket_inodes_of(pid);
    for (auto inode : listening)
        if (!held.count(inode)) return false;
    return true;
}

}  // namespace vantry::platform
