// Process services: arguments, threads with a chosen stack, single instance, restart.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantry::platform {

// This process's arguments as launched, the program path first (read afresh).
std::vector<std::string> process_arguments();

// Runs fn on a new named thread with the given stack and waits for it.
// Returns false when the thread could not be created (errno text in *error).
bool run_on_thread_with_stack(size_t stack_bytes, const std::string& name, const std::function<void()>& fn,
                              std::string* error);

// One running instance per user session and identifier.
class SingleInstance {
public:
    using OnSecond = std::function<void(std::vector<std::string> args, std::string cwd)>;
    virtual ~SingleInstance() = default;
    // Starts answering later launches (callback on a thread of its own).
    virtual void listen(OnSecond on_second) = 0;
    // Frees the name so that a new process can take it (before a restart).
    virtual void release() = 0;
};
struct InstanceClaim {
    std::unique_ptr<SingleInstance> instance;  // ours: this is the first instance
    bool handed_over = false;                  // the running instance took this launch
    std::string failure;                       // neither: why (the program runs on its own)
};
// The lock when this is the first instance; otherwise hands our arguments to the first
// instance. When neither works, says why, and the caller starts anyway.
InstanceClaim acquire_single_instance(const std::string& identifier);
// The abstract socket name the first instance holds, per user session.
std::string single_instance_name(const std::string& identifier);

// While it lives, calls fn (on a thread of its own) when the session asks the program to end
// (SIGTERM, SIGINT, SIGHUP), so that it leaves through its ordinary exit and keeps its storage.
// Ending it gives those signals their default action back, then stops and joins the thread.
class TerminationWatch {
public:
    virtual ~TerminationWatch() = default;
};
// Nothing when a watch is already running or the signals cannot be caught.
// Starting a watch (or failing to) lets through, in the calling thread, what
// block_termination_signals held back: a request that came meanwhile reaches fn.
std::unique_ptr<TerminationWatch> on_termination_request(std::function<void()> fn);

// Holds SIGTERM, SIGINT and SIGHUP back in the calling thread and every thread it starts later,
// so that no request ends the program by the default action before a watch exists. Called first
// thing at start, before any thread.
void block_termination_signals();

// True while any process started by this one is still running, but for the children of the
// child-process layer, which their owners end.
bool has_child_processes();

// Replaces this process with a fresh start of the program, same arguments.
void restart_process();

}  // namespace vantry::platform
