// Folder watches over inotify: one watch per folder, one thread polling the inotify
// descriptor and a stop descriptor. Open, access and close-without-write are never asked
// for: the engine opens files itself to test them, and those events would keep them from
// ever settling.
#include "platform/watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace vantry::platform {

namespace {

// The last two are options, not events: IN_ONLYDIR makes adding anything but a folder fail, and
// IN_EXCL_UNLINK ends reports about files that are unlinked but still open.
constexpr uint32_t kMask = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MODIFY | IN_ATTRIB |
                           IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

std::string join(const std::string& folder, const char* name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

class InotifyWatcher final : public DirWatcher {
public:
    InotifyWatcher(int ifd, int stopfd, WatchCallback cb) : ifd_(ifd), stopfd_(stopfd), callback_(std::move(cb)) {
        // Started in the constructor's body, when the members that loop() uses have been built.
        thread_ = std::thread([this] { loop(); });
    }
    ~InotifyWatcher() override {
        stop();
        ::close(ifd_);
        ::close(stopfd_);
    }

    Status watch(const std::string& folder) override {
        int wd = inotify_add_watch(ifd_, folder.c_str(), kMask);
        if (wd < 0) return Err{os_error(errno)};
        std::lock_guard lock(mu_);
        // Adding the same folder again returns the same descriptor, so one reached through two
        // paths is reported under the path given last.
        folders_[wd] = folder;
        return ok_status();
    }

    void stop() override {
        // A second call, such as the destructor's after an explicit stop, ends here.
        if (!thread_.joinable()) return;
        uint64_t one = 1;
        (void)!::write(stopfd_, &one, sizeof one);
        // Called from the callback, this is the loop's own thread, which cannot join itself.
        if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
        else thread_.join();
    }

private:
    void loop() {
        // Aligned because the bytes are read in place as inotify_event records.
        alignas(inotify_event) char buf[64 * 1024];
        for (;;) {
            pollfd fds[2] = {{ifd_, POLLIN, 0}, {stopfd_, POLLIN, 0}};
            int n = ::poll(fds, 2, -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Looked at before the events, so a stop leaves unread ones undelivered. Nothing reads
            // this descriptor, so it stays signalled.
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            ssize_t len = ::read(ifd_, buf, sizeof buf);
            if (len <= 0) {
                if (len < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                return;
            }
            for (char* p = buf; p < buf + len;) {
                auto* ev = reinterpret_cast<inotify_event*>(p);
                // len covers the name with its NUL padding: a 16-byte header and a len of 16 put
                // the next record 32 bytes on. The kernel returns whole records only.
                p += sizeof(inotify_event) + ev->len;
                deliver(*ev);
            }
        }
    }

    void deliver(const inotify_event& ev) {
        WatchEvent out{WatchKind::error, {}};
        // These concern the watch itself and go out as an error without a path. A deleted folder
        // can cause two, since IN_IGNORED follows IN_DELETE_SELF.
        if (ev.mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
            out.kind = WatchKind::error;
        } else {
            std::string folder;
            {
                // Held for the lookup only, so that the callback can call watch() without a
                // deadlock.
                std::lock_guard lock(mu_);
                auto it = folders_.find(ev.wd);
                // An event without a name is about the folder itself, such as a change of its
                // attributes, and is dropped.
                if (it == folders_.end() || ev.len == 0) return;
                folder = it->second;
            }
            out.paths.push_back(join(folder, ev.name));
            // A rename inside a watched folder arrives as two separate events, renamed_out for the
            // old name and renamed_in for the new.
            if (ev.mask & IN_CREATE) out.kind = WatchKind::created;
            else if (ev.mask & IN_MOVED_TO) out.kind = WatchKind::renamed_in;
            else if (ev.mask & IN_MOVED_FROM) out.kind = WatchKind::renamed_out;
            else if (ev.mask & IN_DELETE) out.kind = WatchKind::removed;
            else if (ev.mask & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE)) out.kind = WatchKind::modified;
            else return;
        }
        // An exception that left the thread's function would end the whole program.
        try {
            callback_(out);
        } catch (...) {
            // A failed event is dropped; the watch goes on.
        }
    }

    int ifd_;
    int stopfd_;
    WatchCallback callback_;
    std::mutex mu_;
    std::map<int, std::string> folders_;
    std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<DirWatcher>> make_dir_watcher(WatchCallback callback) {
    int ifd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (ifd < 0) return Err{os_error(errno)};
    int stopfd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopfd < 0) {
        // Saved first, because close may change errno.
        int e = errno;
        ::close(ifd);
        return Err{os_error(e)};
    }
    // Starting the thread can throw. The destructor does not run for an object whose constructor
    // failed, so both descriptors are closed here.
    try {
        return std::unique_ptr<DirWatcher>(new InotifyWatcher(ifd, stopfd, std::move(callback)));
    } catch (const std::system_error& e) {
        ::close(ifd);
        ::close(stopfd);
        return Err{e.what()};
    }
}

}  // namespace vantry::platform
