// The child-process layer: exec errors, standard streams, environment, limits, inherited
// descriptors, process groups, and children outliving the thread that asked for them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "fs_test_support.h"
#include "platform/channel.h"
#include "platform/child_process.h"
#include "platform/process.h"
#include "support/process_probe.h"

using namespace vantry;
using namespace vantry::platform;
using namespace std::chrono_literals;

namespace {

// The child's environment is exactly these two entries, nothing of the test's own. FOO carries a
// space so that a value split on the way would show when the script echoes it.
ChildSpec shell(const std::string& script) {
    ChildSpec spec;
    spec.program = "/bin/sh";
    spec.argv = {"sh", "-c", script};
    spec.env = {"PATH=/usr/bin:/bin", "FOO=bar baz"};
    return spec;
}

// Runs the script to its end and returns its standard output.
std::string output_of(ChildSpec spec, ChildExit* exit = nullptr) {
    auto ends = Channel::pair();
    EXPECT_TRUE(ends);
    spec.stdout_fd = ends->second.fd();
    auto r = spawn_child(spec);
    // The child must hold the last copy of the write end: with ours still open, the loop below
    // would see no end of stream and would sit out its deadline.
    ends->second.close();
    EXPECT_TRUE(r.child) << r.error_text();
    if (!r.child) return {};
    std::string out;
    // The 5 seconds are counted afresh for each byte, so they bound a silence and not the whole
    // run.
    char c;
    while (ends->first.receive(&c, 1, std::chrono::steady_clock::now() + 5s) == Channel::Read::ok) out += c;
    auto status = r.child->wait_for(5s);
    EXPECT_TRUE(status);
    if (exit && status) *exit = *status;
    return out;
}

using testing_proc::gone;

TEST(ChildProcess, ExecErrorsComeBackAsTheChildsErrno) {
    testing_fs::ScratchDir dir;
    testing_fs::write_file(dir / "not-executable", "#!/bin/sh\n");
    const std::vector<std::pair<std::string, int>> cases = {{dir / "absent", ENOENT}, {dir / "not-executable", EACCES}};
    for (const auto& [program, err] : cases) {
        ChildSpec spec;
        spec.program = program;
        spec.argv = {program};
        auto r = spawn_child(spec);
        EXPECT_FALSE(r.child);
        EXPECT_EQ(r.error, err) << program;
    }
    // The shell itself exists, so ENOENT can only come from entering the missing folder.
    auto bad_dir = shell("true");
    bad_dir.cwd = dir / "absent-folder";
    EXPECT_EQ(spawn_child(bad_dir).error, ENOENT);
    EXPECT_EQ((SpawnResult{nullptr, ENOENT}.error_text()), "No such file or directory (os error 2)");
}

TEST(ChildProcess, GetsExactlyWhatItIsGiven) {
    testing_fs::ScratchDir dir;
    // Each command answers for one part of the spec: the environment, the folder, the core limit,
    // then the open descriptors. `cat` adds no line, so standard input has to be at its end
    // already.
    auto spec = shell("echo \"$FOO\"; pwd; ulimit -c; cat; for f in /proc/self/fd/*; do echo \"${f##*/}\"; done");
    spec.cwd = dir.path();
    spec.limits = {{RLIMIT_CORE, 0}};
    // Without close-on-exec, this descriptor would leak into any child not closing the rest.
    int leaky = ::dup(2);
    // 3 is the shell's own handle on /proc/self/fd while it lists it.
    EXPECT_EQ(output_of(spec), "bar baz\n" + dir.path() + "\n0\n0\n1\n2\n3\n");
    ::close(leaky);
}

TEST(ChildProcess, ReportsHowItEnded) {
    ChildExit e;
    output_of(shell("exit 7"), &e);
    EXPECT_FALSE(e.signaled);
    EXPECT_EQ(e.code, 7);
    // `$$` is the shell's own pid, so it kills itself, and `code` then holds the signal number
    // instead of an exit status.
    output_of(shell("kill -SEGV $$"), &e);
    EXPECT_TRUE(e.signaled);
    EXPECT_EQ(e.code, SIGSEGV);
}

TEST(ChildProcess, KillReachesTheWholeGroupAndReaps) {
    // The shell prints the pid of its background `sleep` and waits, which puts two processes in
    // the group. The sleeper keeps the output open too, so reading stops at the newline and not at
    // end of stream.
    auto spec = shell("sleep 60 & echo $!; wait");
    spec.new_process_group = true;
    auto ends = Channel::pair();
    spec.stdout_fd = ends->second.fd();
    auto r = spawn_child(spec);
    ends->second.close();
    ASSERT_TRUE(r.child);
    std::string line;
    char c;
    while (ends->first.receive(&c, 1, std::chrono::steady_clock::now() + 5s) == Channel::Read::ok && c != '\n') line += c;
    pid_t grandchild = std::stoi(line);
    EXPECT_FALSE(r.child->wait_for(50ms));
    EXPECT_FALSE(r.child->exited());
    EXPECT_FALSE(has_child_processes());  // managed children are their owners' to end
    pid_t pid = r.child->pid();
    r.child->kill();
    // No wait comes between the kill and this check, so `kill` itself has to reap the child.
    EXPECT_TRUE(r.child->exited());
    EXPECT_TRUE(gone(pid));
    // The grandchild is not ours to reap: once orphaned, it is collected elsewhere a little later,
    // hence up to 100 polls of 10 ms, one second in all.
    for (int i = 0; i < 100 && !gone(grandchild); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone(grandchild));
}

TEST(ChildProcess, OutlivesTheThreadThatAskedForIt) {
    std::unique_ptr<ChildProcess> child;
    // On Linux a parent-death signal fires when the creating thread ends, not the process. A child
    // tied to this short-lived thread would be dead by the check below.
    std::thread([&] { child = spawn_child(shell("sleep 60")).child; }).join();
    ASSERT_TRUE(child);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(child->exited());
}

}  // namespace
