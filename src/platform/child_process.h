// Child processes: started from one long-lived spawner thread (the parent-death signal is
// tied to the thread that forked), watched and killed through a pidfd. Only children
// started here are ever waited for.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantry::platform {

struct ChildSpec {
    std::string program;             // executed as named, no search
    std::vector<std::string> argv;   // argv[0] first
    std::vector<std::string> env;    // the whole environment, "NAME=value"
    // Descriptors that become the child's standard streams; -1 is the null device.
    int stdin_fd = -1, stdout_fd = -1, stderr_fd = -1;
    std::string cwd;                 // empty: the parent's
    bool new_process_group = false;  // kills then reach the whole group
    struct Limit {
        int resource;  // RLIMIT_*
        uint64_t value;
    };
    std::vector<Limit> limits;
};

struct ChildExit {
    bool signaled = false;
    int code = 0;  // the exit code, or the signal when signaled
};

class ChildProcess {
public:
    ChildProcess(pid_t pid, int pidfd, bool group) : pid_(pid), pidfd_(pidfd), group_(group) {}
    // Kills and reaps a child still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    int pidfd() const { return pidfd_; }
    // Whether the child has ended; never reaps.
    bool exited() const;
    // Waits up to `timeout` for the end and reaps; nothing while it still runs.
    std::optional<ChildExit> wait_for(std::chrono::milliseconds timeout);
    void signal(int sig);
    // SIGKILL (to the group as well when it has one), then reaps.
    void kill();

private:
    pid_t pid_;
    int pidfd_;
    bool group_;
    std::optional<ChildExit> reaped_;
};

struct SpawnResult {
    std::unique_ptr<ChildProcess> child;
    int error = 0;  // errno of the fork, the set-up or the exec when there is no child
    std::string error_text() const;
};

SpawnResult spawn_child(const ChildSpec& spec);

// Whether the pid is a child started here and not yet reaped; their owners end them.
bool is_managed_child(pid_t pid);

// This process's environment, "NAME=value" each.
std::vector<std::string> current_environment();

}  // namespace vantry::platform
