// Shared pieces of the file-operation tests: scratch folders, file helpers, a file-service
// wrapper that tests override to inject faults, and clean-up of what went to the trash.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/fs.h"

namespace vantry::testing_fs {

namespace stdfs = std::filesystem;

// A fresh folder under `base`, removed with everything in it at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& base = stdfs::temp_directory_path().string()) {
        std::string tmpl = base + "/vantry-fileops-XXXXXX";
        char* made = mkdtemp(tmpl.data());
        path_ = made ? made : "";
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) stdfs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& content) {
    stdfs::create_directories(stdfs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file or a tree as it stands: relative path -> content, "<dir>" or "<link>" (links not followed).
using Tree = std::map<std::string, std::string>;

inline Tree snapshot(const std::string& root) {
    Tree t;
    std::error_code ec;
    if (!stdfs::is_directory(stdfs::symlink_status(root))) {
        t[""] = read_file(root);
        return t;
    }
    for (auto it = stdfs::recursive_directory_iterator(root, ec); it != stdfs::recursive_directory_iterator();
         ++it) {
        auto rel = stdfs::relative(it->path(), root).string();
        if (it->is_symlink()) t[rel] = "<link>";
        else if (it->is_directory()) t[rel] = "<dir>";
        else t[rel] = read_file(it->path());
    }
    return t;
}

inline bool exists_here(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

inline dev_t device_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_dev;
}

// Runs `body` in a forked child which, when the tests run as root, first becomes the "nobody"
// account, so that file permissions apply to it. Answers the child's exit code: 0 when `body`
// returned true, 1 when false, 2 when root could not be given up.
template <class Body>
int in_unprivileged_child(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The user's trash as the desktop keeps it.
inline std::string trash_dir() {
    const char* x = std::getenv("XDG_DATA_HOME");
    std::string data = (x && *x == '/') ? x : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/") + "/.local/share";
    return data + "/Trash";
}

inline std::string percent_decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Items sent to the trash from under `prefix`: their trashed copies, by original path.
inline std::vector<std::pair<std::string, std::string>> trashed_from(const std::string& prefix) {
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    std::string trash = trash_dir();
    for (auto& e : stdfs::directory_iterator(trash + "/info", ec)) {
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("Path=", 0) != 0) continue;
            std::string original = percent_decode(line.substr(5));
            if (original.rfind(prefix, 0) == 0)
                out.emplace_back(original, trash + "/files/" + e.path().stem().string());
        }
    }
    return out;
}

// Takes back out of the trash whatever a test sent there from under `prefix`.
inline void purge_trash_from(const std::string& prefix) {
    std::error_code ec;
    std::string trash = trash_dir();
    for (auto& [original, copy] : trashed_from(prefix)) {
        std::string name = stdfs::path(copy).filename().string();
        stdfs::remove_all(copy, ec);
        stdfs::remove(trash + "/info/" + name + ".trashinfo", ec);
    }
}

// A small volume of its own for the test's lifetime: a tmpfs (no trash is offered there) or a
// loop-mounted ext4 image with no blocks kept back for root, so that it can be filled. Mounting
// needs root and loop devices; `ok()` says whether it worked and `why()` why not.
class ScratchMount {
public:
    enum class Kind { tmpfs, ext4 };
    ScratchMount(Kind kind, int mib) : dir_(work_ / "vol") {
        stdfs::create_directories(dir_);
        std::string cmd;
        if (kind == Kind::tmpfs) {
            cmd = "mount -t tmpfs -o size=" + std::to_string(mib) + "m vantry-test '" + dir_ + "'";
        } else {
            const std::string image = work_ / "volume.img";
            cmd = "truncate -s " + std::to_string(mib) + "M '" + image + "' && mkfs.ext4 -q -F -m 0 '" + image +
                  "' && mount -o loop '" + image + "' '" + dir_ + "'";
        }
        mounted_ = std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
        if (!mounted_) why_ = (kind == Kind::tmpfs ? "mounting a tmpfs" : "mounting a loop ext4 image") +
                              std::string(" was refused (needs root and loop devices)");
    }
    ~ScratchMount() {
        if (mounted_) (void)std::system(("umount -l '" + dir_ + "' >/dev/null 2>&1").c_str());
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return dir_; }
    std::string operator/(const std::string& rel) const { return dir_ + "/" + rel; }

private:
    ScratchDir work_;
    std::string dir_;
    bool mounted_ = false;
    std::string why_;
};

// Takes every free block of the volume holding `dir` (and every free inode it can): the next
// write there fails with "No space left on device".
inline void fill_volume(const std::string& dir) {
    std::string chunk(1 << 16, '\x5a');
    int fd = ::open((dir + "/.fill").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    for (size_t size : {size_t(1) << 16, size_t(1) << 10, size_t(1)})
        while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::fsync(fd);
    ::close(fd);
    for (int i = 0;; ++i) {
        int f = ::open((dir + "/.fill" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (f < 0) break;
        bool wrote = ::write(f, "x", 1) == 1 && ::fsync(f) == 0;
        ::close(f);
        if (!wrote) break;
    }
    ::sync();
}

// Forwards everything to the system's services; tests override what they break.
class ForwardingFs : public platform::Fs {
public:
    platform::Fs& real = platform::system_fs();
    platform::RenameResult rename_no_replace(const std::string& f, const std::string& t) override {
        return real.rename_no_replace(f, t);
    }
    Result<platform::Attr> own_attributes(const std::string& p) override { return real.own_attributes(p); }
    Result<platform::Attr> attributes(const std::string& p) override { return real.attributes(p); }
    Result<std::string> canonical(const std::string& p) override { return real.canonical(p); }
    Result<std::vector<std::string>> list_dir(const std::string& p) override { return real.list_dir(p); }
    Result<bool> make_dir_new(const std::string& p) override { return real.make_dir_new(p); }
    Status make_dirs(const std::string& p) override { return real.make_dirs(p); }
    Status copy_file(const std::string& f, const std::string& t) override { return real.copy_file(f, t); }
    Status set_mtime(const std::string& p, int64_t s, int64_t ns) override { return real.set_mtime(p, s, ns); }
    Status remove_file(const std::string& p) override { return real.remove_file(p); }
    Status remove_empty_dir(const std::string& p) override { return real.remove_empty_dir(p); }
    Status flush(const std::string& p) override { return real.flush(p); }
    Result<bool> same_bytes(const std::string& a, const std::string& b) override { return real.same_bytes(a, b); }
    Status trash(const std::string& p) override { return real.trash(p); }
    Status can_trash(const std::string& p) override { return real.can_trash(p); }
    Status remove_own_tree(const std::string& p) override { return real.remove_own_tree(p); }
    std::string temp_dir() override { return real.temp_dir(); }
    std::string desktop_dir() override { return real.desktop_dir(); }
};

}  // namespace vantry::testing_fs
