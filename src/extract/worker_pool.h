// The program's document workers: separate processes, a bounded number of them alive at
// once, each job waited for with a time-out. A worker that crashed, hung or answered badly
// is killed and never used again; one that answered well may take the next job. A job goes to
// its kind's program (worker_program); both programs' workers count against the one bound.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "extract/worker_protocol.h"
#include "platform/child_process.h"
#include "util/result.h"

namespace vantry::extract {

struct WorkerSettings {
    std::string program;  // empty: the worker program beside this one for the job's kind
    std::vector<std::string> args = {std::string(kWorkerArgument)};
    size_t max_live = 0;  // 0: the default bound
    std::chrono::milliseconds idle_lifetime{30000};
    std::function<platform::SpawnResult(const platform::ChildSpec&)> spawn = platform::spawn_child;
};

// The number of cores less one, at least 1.
size_t default_worker_bound();

class WorkerPool {
public:
    explicit WorkerPool(WorkerSettings settings = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The worker's answer, or none when no worker could start or it crashed, hung past
    // `wait` or answered badly. `wait` counts from the hand-over; waiting for a free
    // worker does not count.
    std::optional<Answer> run(const Job& job, std::chrono::milliseconds wait);

    // The worker program this pool starts for a job of that kind, or why there is none.
    Result<std::string> program(JobKind kind = JobKind::pdf_text) const;

    size_t max_live() const { return max_live_; }
    size_t live() const;
    size_t peak_live() const;
    // Ends the idle workers now (the program is leaving).
    void close_idle();

private:
    struct Worker {
        std::unique_ptr<platform::ChildProcess> process;
        platform::Channel channel;
        std::string program;
        std::chrono::steady_clock::time_point idle_since;
    };
    // A worker of the first program, or an idle one of the others, which take the job too.
    std::unique_ptr<Worker> acquire(const std::vector<std::string>& serving);
    std::unique_ptr<Worker> start_worker(const std::string& program);
    void give_back(std::unique_ptr<Worker> worker, bool reusable);
    void expire_idle(std::stop_token stop);

    WorkerSettings settings_;
    size_t max_live_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<std::unique_ptr<Worker>> idle_;
    size_t live_ = 0, peak_ = 0;
    std::jthread expiry_;  // last: stopped and joined before the rest goes
};

// The program's pool.
WorkerPool& document_workers();
// At exit: idle workers end now rather than with the program (nothing when never used).
void close_idle_document_workers();

}  // namespace vantry::extract
