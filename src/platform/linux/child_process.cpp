/*
 * Starts programs and tracks them through pidfds until they are reaped. A caller prepares all the
 * child needs, hands it to one long-lived spawner thread and blocks for the answer. That thread
 * forks, and a close-on-exec pipe tells it whether the exec succeeded or which errno stopped it.
 * The resulting object signals, waits and reaps, and the list of live pids is kept in step under
 * its own mutex.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/fs.h"

extern char** environ;

namespace vantry::platform {

namespace {

// Glibc's own declarations of these lack C linkage for C++ in this version.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int send_pidfd_signal(int pidfd, int sig) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0)); }

// Guards the list, since the spawner thread adds pids while whichever thread waits for a child
// removes them.
std::mutex g_children_mutex;
std::vector<pid_t> g_children;  // started here and not yet reaped

void track(pid_t pid, bool add) {
    std::lock_guard lock(g_children_mutex);
    if (add) g_children.push_back(pid);
    else std::erase(g_children, pid);
}

// Everything the child needs, built before the fork: after it, the child may only make
// async-signal-safe calls.
struct Prepared {
    // The pointer arrays borrow the strings inside the spec, so the spec must outlive this object
    // unchanged. Both arrays end in a null pointer, as execve requires.
    explicit Prepared(const ChildSpec& spec) : spec(spec) {
        for (auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : spec.env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // A failure is kept as a negative value here and reported later by the child.
        null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        // Soft and hard limit get the same value, so an unprivileged child cannot raise it again.
        for (auto& l : spec.limits) limits.push_back({l.resource, {l.value, l.value}});
    }
    ~Prepared() {
        if (null_fd >= 0) ::close(null_fd);
    }
    const ChildSpec& spec;
    std::vector<char*> argv, envp;
    int null_fd;
    struct Limit {
        int resource;
        rlimit value;
    };
    std::vector<Limit> limits;
};

// Sends the raw errno to the parent. It leaves through _exit because exit would run the parent's
// handlers and flush copied output buffers a second time.
[[noreturn]] void report_and_exit(int fd, int err) {
    (void)!::write(fd, &err, sizeof err);
    ::_exit(127);
}

// Runs in the forked child and never returns. The resource limits come after the descriptor work,
// because a low limit on open files could make the duplications fail.
[[noreturn]] void run_child(const Prepared& p, int err_fd, pid_t parent) {
    if (p.spec.new_process_group && ::setpgid(0, 0) != 0) report_and_exit(err_fd, errno);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report_and_exit(err_fd, errno);
    // The parent may have died before the signal was armed.
    if (::getppid() != parent) ::_exit(127);
    if (p.null_fd < 0) report_and_exit(err_fd, ENOENT);

    // Sources go above 2 first so that placing one cannot clobber another.
    const int wanted[3] = {p.spec.stdin_fd, p.spec.stdout_fd, p.spec.stderr_fd};
    int moved[3];
    for (int i = 0; i < 3; ++i) {
        // A negative source means /dev/null. If stdout is to come from descriptor 2 and stderr
        // from 1, placing them directly would overwrite 1 before it was used; copies at 3 or above
        // avoid that.
        moved[i] = ::fcntl(wanted[i] < 0 ? p.null_fd : wanted[i], F_DUPFD_CLOEXEC, 3);
        if (moved[i] < 0) report_and_exit(err_fd, errno);
    }
    // dup2 clears close-on-exec on the new descriptor, so 0, 1 and 2 survive the exec although the
    // copies do not.
    for (int i = 0; i < 3; ++i)
        if (::dup2(moved[i], i) < 0) report_and_exit(err_fd, errno);
    // With the error pipe at 3, one range from 4 upwards covers the rest. The test is needed
    // because dup3 refuses equal descriptors.
    if (err_fd != 3) {
        if (::dup3(err_fd, 3, O_CLOEXEC) < 0) report_and_exit(err_fd, errno);
        err_fd = 3;
    }
    // Nothing else is inherited; the error pipe closes itself at the exec.
    ::close_range(4, ~0U, 0);

    for (auto& l : p.limits)
        if (::setrlimit(l.resource, &l.value) != 0) report_and_exit(err_fd, errno);
    if (!p.spec.cwd.empty() && ::chdir(p.spec.cwd.c_str()) != 0) report_and_exit(err_fd, errno);

    // Ignored signals and the mask survive an exec: the child starts clean.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    ::execve(p.spec.program.c_str(), p.argv.data(), p.envp.data());
    // Reached only if execve failed, since a successful one does not return.
    report_and_exit(err_fd, errno);
}

// Success shows as end of file on the pipe, because the exec closes the child's end without a byte
// written. A full int read from it is the errno of the step that failed in the child.
SpawnResult fork_and_exec(const Prepared& p) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {nullptr, errno};
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        int e = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return {nullptr, e};
    }
    if (pid == 0) run_child(p, pipe_fds[1], parent);

    ::close(pipe_fds[1]);
    int pidfd = open_pidfd(pid);
    int pidfd_error = pidfd < 0 ? errno : 0;
    int child_error = 0;
    ssize_t n;
    // Blocks until the child execs or exits. The parent's own write end is closed before this, or
    // end of file would never arrive.
    do n = ::read(pipe_fds[0], &child_error, sizeof child_error);
    while (n < 0 && errno == EINTR);
    ::close(pipe_fds[0]);

    if (pidfd < 0) {
        // Our own child, still unreaped: its pid cannot have been reused.
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return {nullptr, pidfd_error};
    }
    // The child failed before the exec, so it is reaped here and no object is made for it.
    if (n == static_cast<ssize_t>(sizeof child_error)) {
        siginfo_t si{};
        while (::waitid(static_cast<idtype_t>(P_PIDFD), pidfd, &si, WEXITED) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
        // The error is kept nonzero, so this result cannot look like a success.
        return {nullptr, child_error ? child_error : ECHILD};
    }
    track(pid, true);
    return {std::make_unique<ChildProcess>(pid, pidfd, p.spec.new_process_group)};
}

// One thread does the forking because the parent-death signal follows the thread that forked, not
// the whole process. A child forked on a short-lived worker would be killed when that worker
// ended.
class Spawner {
public:
    SpawnResult spawn(const Prepared& p) {
        std::promise<SpawnResult> done;
        auto answer = done.get_future();
        {
            std::lock_guard lock(mutex_);
            // The queue holds pointers to the caller's own objects. They stay valid because the
            // caller waits for the answer before returning.
            queue_.push_back({&p, &done});
        }
        wake_.notify_one();
        return answer.get();
    }

private:
    struct Item {
        const Prepared* prepared;
        std::promise<SpawnResult>* done;
    };

    void loop(std::stop_token stop) {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(mutex_);
                if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); })) {
                    for (auto& left : queue_) left.done->set_value({nullptr, ECANCELED});
                    queue_.clear();
                    return;
                }
                item = queue_.front();
                queue_.pop_front();
            }
            // The fork runs outside the lock, so other callers can queue while a child is being
            // started.
            item.done->set_value(fork_and_exec(*item.prepared));
        }
    }

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Item> queue_;
    std::jthread thread_{[this](std::stop_token st) { loop(st); }};  // last: starts once the rest exists
};

Spawner& spawner() {
    static Spawner instance;
    return instance;
}

}  // namespace

// A child still running is killed and reaped here, so dropping the object leaves no zombie.
ChildProcess::~ChildProcess() {
    if (!reaped_) kill();
    ::close(pidfd_);
}

// WNOWAIT leaves the child unreaped, so a later wait still gets its status. With WNOHANG, si_pid
// stays 0 while it runs.
bool ChildProcess::exited() const {
    if (reaped_) return true;
    siginfo_t si{};
    if (::waitid(static_cast<idtype_t>(P_PIDFD), pidfd_, &si, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return si.si_pid != 0;
}

// A pidfd becomes readable when its process exits. The result is stored, so later calls return it
// at once; an empty result means no exit was seen in time.
std::optional<ChildExit> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
    if (reaped_) return reaped_;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd pfd{pidfd_, POLLIN, 0};
        int r = ::poll(&pfd, 1, static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(left.count(), INT32_MAX))));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        siginfo_t si{};
        if (::waitid(static_cast<idtype_t>(P_PIDFD), pidfd_, &si, WEXITED) != 0) {
            if (errno == EINTR) continue;
            reaped_ = ChildExit{};  // not ours to wait for any more
        } else {
            // si_status is the exit code after a normal exit, else the signal number: a child
            // ended by SIGKILL gives true and 9.
            reaped_ = ChildExit{si.si_code != CLD_EXITED, si.si_status};
        }
        track(pid_, false);
        return reaped_;
    }
}

void ChildProcess::signal(int sig) {
    if (reaped_) return;
    // While the leader is unreaped its group id cannot have been reused.
    if (group_) ::kill(-pid_, sig);
    send_pidfd_signal(pidfd_, sig);
}

void ChildProcess::kill() {
    signal(SIGKILL);
    while (!wait_for(std::chrono::hours(1))) {
    }
}

std::string SpawnResult::error_text() const { return os_error_text(error); }

SpawnResult spawn_child(const ChildSpec& spec) {
    Prepared prepared(spec);
    return spawner().spawn(prepared);
}

bool is_managed_child(pid_t pid) {
    std::lock_guard lock(g_children_mutex);
    return std::find(g_children.begin(), g_children.end(), pid) != g_children.end();
}

std::vector<std::string> current_environment() {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
    return out;
}

}  // namespace vantry::platform
