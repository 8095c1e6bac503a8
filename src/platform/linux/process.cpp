/*
 * Process-level services built on /proc, pthreads, signals and Unix sockets. A launch tries to
 * bind an abstract socket named after the identifier, user and session; the winner can listen for
 * later launches, and a loser sends its arguments and working folder there as JSON. Termination
 * signals pass through a pipe to a watch thread, which makes the call outside signal context.
 * block_termination_signals() has to come before other threads start, because they inherit the
 * mask, and creating the watch unblocks the signals in the calling thread.
 */
#include "platform/process.h"

#include "platform/child_process.h"

#include <pthread.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "util/json.h"

namespace vantry::platform {

std::vector<std::string> process_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t start = 0;
    // Each argument ends in a NUL, so an empty one is kept: a, NUL, NUL, b, NUL gives "a", "" and
    // "b".
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\0') {
            out.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < all.size()) out.push_back(all.substr(start));
    return out;
}

bool run_on_thread_with_stack(size_t stack_bytes, const std::string& name, const std::function<void()>& fn,
                              std::string* error) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack_bytes);
    // The context lives on the caller's stack and points at the caller's fn; that holds because
    // the join below keeps this frame alive until the thread has ended.
    struct Ctx {
        const std::function<void()>* fn;
        // Linux allows 16 bytes for a thread name including the NUL, and a longer one is refused
        // as a whole, hence the cut to 15.
        std::string name;
    } ctx{&fn, name.substr(0, 15)};
    pthread_t t;
    int rc = pthread_create(
        &t, &attr,
        [](void* p) -> void* {
            auto* c = static_cast<Ctx*>(p);
            pthread_setname_np(pthread_self(), c->name.c_str());
            (*c->fn)();
            return nullptr;
        },
        &ctx);
    pthread_attr_destroy(&attr);
    // pthread_create returns its error code instead of setting errno.
    if (rc != 0) {
        if (error) *error = std::string(std::strerror(rc)) + " (os error " + std::to_string(rc) + ")";
        return false;
    }
    pthread_join(t, nullptr);
    return true;
}

namespace {

// An abstract socket: the kernel frees the name when the process ends, however it ends.
std::string socket_name(const std::string& identifier) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* home = std::getenv("HOME");
    // Both launches must build this text alike to arrive at the same name. An unset variable
    // counts as empty, and the bar keeps the two parts apart.
    std::string scope = std::string(runtime ? runtime : "") + "|" + (home ? home : "");
    size_t h = std::hash<std::string>{}(scope);
    return identifier + "-" + std::to_string(getuid()) + "-" + std::to_string(h);
}

sockaddr_un address_of(const std::string& name, socklen_t& len) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    addr.sun_path[0] = '\0';
    size_t n = std::min(name.size(), sizeof(addr.sun_path) - 2);
    std::memcpy(addr.sun_path + 1, name.data(), n);
    // An abstract name starts with a NUL and has no terminator, so the length alone marks its end.
    // A 20-byte name gives 2 + 1 + 20 = 23; passing the size of the whole struct would make the
    // zero padding part of the name.
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return addr;
}

std::string current_dir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// Owns the bound, listening descriptor. The thread started by listen() serves one connection at a
// time and runs the callback itself, so a slow callback delays the next launch. The destructor
// joins that thread and therefore must not run inside the callback.
class UnixSingleInstance : public SingleInstance {
public:
    explicit UnixSingleInstance(int fd) : fd_(fd) {}
    ~UnixSingleInstance() override {
        release();
        if (listener_.joinable()) listener_.join();
    }

    // Meant to be called once: assigning over a running jthread joins it first, and that thread
    // stays in accept4 until release().
    void listen(OnSecond on_second) override {
        listener_ = std::jthread([fd = fd_, on_second = std::move(on_second), this] {
            for (;;) {
                int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) {
                    if (errno == EINTR) continue;
                    return;  // released
                }
                // A peer that connects and says nothing must not hold later launches.
                timeval limit{2, 0};
                setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                // Only a process of this user may hand over.
                ucred cred{};
                socklen_t cl = sizeof cred;
                bool ours = getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &cl) == 0 && cred.uid == getuid();
                std::string data;
                char buf[4096];
                // The message carries no length; it ends where the peer closes. Reading also stops
                // at a timeout or an error, or once 1 MiB has been gathered.
                ssize_t n;
                while (ours && data.size() < (1 << 20) && (n = read(c, buf, sizeof buf)) > 0) data.append(buf, n);
                close(c);
                if (!ours || released_.load()) continue;
                // Text that is refused here or does not parse yields a value that is not an
                // object, so the callback still runs, with no arguments and an empty folder.
                auto msg = json_depth_within(data) ? json::parse(data, nullptr, false) : json();
                std::vector<std::string> args;
                std::string cwd;
                if (msg.is_object()) {
                    if (msg.contains("args") && msg["args"].is_array())
                        for (auto& a : msg["args"])
                            if (a.is_string()) args.push_back(a.get<std::string>());
                    if (msg.contains("cwd") && msg["cwd"].is_string()) cwd = msg["cwd"].get<std::string>();
                }
                on_second(std::move(args), std::move(cwd));
            }
        });
    }

    void release() override {
        // The destructor calls this again after an explicit release; the exchange sees to it that
        // the descriptor is closed once.
        if (released_.exchange(true)) return;
        // Wakes the thread blocked in accept4, which closing the descriptor alone would not do.
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
    }

private:
    int fd_;
    std::atomic<bool> released_{false};
    std::jthread listener_;
};

}  // namespace

std::string single_instance_name(const std::string& identifier) { return socket_name(identifier); }

InstanceClaim acquire_single_instance(const std::string& identifier) {
    socklen_t len;
    auto addr = address_of(socket_name(identifier), len);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {nullptr, false, std::string("no socket: ") + std::strerror(errno)};
    // The bind is the claim: the kernel gives an abstract name to one socket at a time, so of two
    // simultaneous launches one fails here and goes on to the hand-over.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 8) == 0)
        return {std::make_unique<UnixSingleInstance>(fd), false, {}};
    // Kept for the message below, as later calls may overwrite errno.
    const int bind_error = errno;
    close(fd);
    // Another instance holds the name: hand it our launch and step aside, but only once it
    // has taken the whole message.
    int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c < 0) return {nullptr, false, std::string("no socket: ") + std::strerror(errno)};
    std::string failure;
    if (connect(c, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
        json msg = {{"args", process_arguments()}, {"cwd", current_dir()}};
        // Arguments and paths may hold bytes that are not UTF-8, on which dump would throw by
        // default; replace substitutes them.
        std::string text = msg.dump(-1, ' ', false, json::error_handler_t::replace);
        size_t sent = 0;
        while (sent < text.size()) {
            // A stream socket may take only part of the text, hence the loop. MSG_NOSIGNAL turns a
            // vanished peer into an error instead of a SIGPIPE that would end this process.
            ssize_t n = send(c, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        if (sent == text.size()) {
            close(c);
            return {nullptr, true, {}};
        }
        failure = std::string("hand-over failed: ") + std::strerror(errno);
    } else {
        failure = std::string("name taken (") + std::strerror(bind_error) + ") and no instance answers: " +
                  std::strerror(errno);
    }
    close(c);
    return {nullptr, false, failure};
}

namespace {
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The handler gets no argument of ours, so it finds the pipe through this global; -1 means there
// is none.
std::atomic<int> g_term_write{-1};
// Handlers and pipe are process-wide, so one watch at a time may exist.
std::atomic<bool> g_term_watching{false};

// Runs in signal context and so keeps to an atomic load and write(). It puts errno back because
// the interrupted code may be about to read it.
void on_term_signal(int) {
    int saved = errno;
    char c = 1;
    if (int fd = g_term_write.load(); fd >= 0) (void)!write(fd, &c, 1);
    errno = saved;
}

void set_termination_mask(int how) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kTerminationSignals) sigaddset(&set, sig);
    pthread_sigmask(how, &set, nullptr);
}

void set_termination_handler(void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR in code that does
    // not expect it.
    sa.sa_flags = SA_RESTART;
    for (int sig : kTerminationSignals) sigaction(sig, &sa, nullptr);
}

// A handler writing to a pipe rather than a blocked mask: toolkits reset the main thread's mask.
class PipeTerminationWatch : public TerminationWatch {
public:
    PipeTerminationWatch(int read_fd, int write_fd, std::function<void()> fn) : read_(read_fd), write_(write_fd) {
        // The order counts: the pipe is published before the handler goes in, and the signals are
        // unblocked last, so a held-back signal finds both in place.
        g_term_write.store(write_);
        set_termination_handler(on_term_signal);
        thread_ = std::jthread([this, fn = std::move(fn)](std::stop_token stop) {
            for (;;) {
                char c;
                ssize_t n = read(read_, &c, 1);
                if (n < 0 && errno == EINTR) continue;
                // Each byte from the handler means one call, so repeated signals can call fn
                // repeatedly. The destructor's byte is told apart by the stop request made before
                // it.
                if (n != 1 || stop.stop_requested()) return;
                fn();
            }
        });
        // The thread above keeps them held; this one takes what came while they were held.
        set_termination_mask(SIG_UNBLOCK);
    }
    ~PipeTerminationWatch() override {
        // Taken down in reverse: no new signal may enter the handler before the pipe is withdrawn,
        // and the pipe is closed only after the join. Must not run inside fn, since the thread
        // cannot join itself.
        set_termination_handler(SIG_DFL);
        g_term_write.store(-1);
        thread_.request_stop();
        char c = 0;
        (void)!write(write_, &c, 1);  // wakes the read
        thread_.join();
        close(read_);
        close(write_);
        // Cleared last, so that a new watch cannot start while this one still uses the shared
        // state.
        g_term_watching.store(false);
    }

private:
    int read_, write_;
    std::jthread thread_;
};
}  // namespace

std::unique_ptr<TerminationWatch> on_termination_request(std::function<void()> fn) {
    if (g_term_watching.exchange(true)) return nullptr;
    int fds[2];
    // Only the write end is non-blocking: a signal storm must never block the handler.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        g_term_watching.store(false);
        set_termination_mask(SIG_UNBLOCK);  // without a watch, the default action is better than none
        return nullptr;
    }
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    return std::make_unique<PipeTerminationWatch>(fds[0], fds[1], std::move(fn));
}

void block_termination_signals() { set_termination_mask(SIG_BLOCK); }

bool has_child_processes() {
    std::error_code ec;
    // Linux lists a child under the thread that started it, so the tasks are gone through one by
    // one.
    for (auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "children");
        std::string pid;
        while (in >> pid) {
            if (is_managed_child(static_cast<pid_t>(std::atoi(pid.c_str())))) continue;
            // A child that has ended but not been reaped yet no longer counts.
            std::ifstream stat(std::filesystem::path("/proc") / pid / "stat");
            std::string line;
            std::getline(stat, line);
            // The program name in brackets may hold spaces and brackets itself, so the state
            // letter is counted from the last one: in "42 (a) b) Z 1" it is the Z two places on.
            auto close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z') return true;
        }
    }
    return false;
}

// Returns only when both attempts fail. On success no destructor or exit handler runs, so anything
// to be saved must be saved beforehand.
void restart_process() {
    auto args = process_arguments();
    std::vector<char*> argv;
    // These pointers reach into args, which has to stay unchanged until the exec.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // After an update replaced the program file, /proc/self/exe still names the old one:
    // start the file now at the program's path.
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    if (!path.empty()) execv(path.c_str(), argv.data());
    // Reached only if the first execv failed or no path was found; this link leads to the running
    // program even when its file name is gone.
    execv("/proc/self/exe", argv.data());
    std::perror("vantry: restart failed");
}

}  // namespace vantry::platform
