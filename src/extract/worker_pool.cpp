/*
 * Runs document jobs in child processes and reuses them between jobs. A job names its program,
 * acquire finds an idle worker or a free slot for it, one frame goes out and one comes back, and
 * give_back either parks the worker or ends it. mutex_ guards idle_, live_ and peak_; changed_
 * wakes threads that wait for a worker or a slot. live_ counts busy, idle and starting workers
 * alike. A background thread ends workers idle for too long, and must stop before the pool goes
 * away.
 */
#include "extract/worker_pool.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>

#include "platform/files.h"

namespace vantry::extract {

namespace {

constexpr uint64_t kAddressSpace = uint64_t{2} << 30;

std::vector<std::string> worker_environment() {
    auto env = platform::current_environment();
    // OpenMP in the recognition engine: one thread per worker; the pool is the parallelism.
    std::erase_if(env, [](const std::string& e) { return e.starts_with("OMP_THREAD_LIMIT="); });
    env.emplace_back("OMP_THREAD_LIMIT=1");
    return env;
}

}  // namespace

size_t default_worker_bound() {
    // The cores less one: the program's own threads keep one.
    size_t cores = std::max(2u, std::thread::hardware_concurrency());
    // A count of 0 or 1 was raised to 2, so the bound is at least 1; with 0, acquire would wait
    // forever. 8 cores give 7.
    return cores - 1;
}

WorkerPool::WorkerPool(WorkerSettings settings)
    : settings_(std::move(settings)),
      max_live_(settings_.max_live ? settings_.max_live : default_worker_bound()),
      expiry_([this](std::stop_token st) { expire_idle(st); }) {}

// The expiry thread is joined first, so it no longer touches idle_ at the end. Busy workers are
// not waited for: no run may be in progress.
WorkerPool::~WorkerPool() {
    expiry_.request_stop();
    if (expiry_.joinable()) expiry_.join();
    close_idle();
}

size_t WorkerPool::live() const {
    std::lock_guard lock(mutex_);
    return live_;
}

size_t WorkerPool::peak_live() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

void WorkerPool::close_idle() {
    std::vector<std::unique_ptr<Worker>> ending;
    {
        std::lock_guard lock(mutex_);
        ending.swap(idle_);
        live_ -= ending.size();
    }
    changed_.notify_all();
    ending.clear();  // kills and reaps, outside the lock
}

void WorkerPool::expire_idle(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        // The predicate is false throughout, so notifications do not end the wait; time or a stop
        // request does. Looking at half the lifetime plus 1 ms, a lifetime of 60 s ends a worker
        // after about 60 to 90 s idle, and a lifetime of 0 does not spin.
        changed_.wait_for(lock, stop, settings_.idle_lifetime / 2 + std::chrono::milliseconds(1), [] { return false; });
        auto cutoff = std::chrono::steady_clock::now() - settings_.idle_lifetime;
        std::vector<std::unique_ptr<Worker>> ending;
        for (auto it = idle_.begin(); it != idle_.end();) {
            if ((*it)->idle_since <= cutoff) {
                ending.push_back(std::move(*it));
                it = idle_.erase(it);
            } else {
                ++it;
            }
        }
        if (ending.empty()) continue;
        live_ -= ending.size();
        lock.unlock();
        changed_.notify_all();
        ending.clear();
        lock.lock();
    }
}

Result<std::string> WorkerPool::program(JobKind kind) const {
    if (!settings_.program.empty()) return settings_.program;
    return platform::program_beside(std::string(worker_program(kind)));
}

std::unique_ptr<WorkerPool::Worker> WorkerPool::start_worker(const std::string& program) {
    auto ends = platform::Channel::pair();
    if (!ends) return nullptr;
    platform::ChildSpec spec;
    spec.program = program;
    spec.argv.push_back(program);
    spec.argv.insert(spec.argv.end(), settings_.args.begin(), settings_.args.end());
    spec.env = worker_environment();
    spec.stdout_fd = ends->second.fd();
    spec.limits = {{RLIMIT_AS, kAddressSpace}, {RLIMIT_CORE, 0}};
    auto spawned = settings_.spawn(spec);
    ends->second.close();
    if (!spawned.child) return nullptr;
    return std::make_unique<Worker>(Worker{std::move(spawned.child), std::move(ends->first), program, {}});
}

std::unique_ptr<WorkerPool::Worker> WorkerPool::acquire(const std::vector<std::string>& serving) {
    const auto serves = [&](const Worker& w) { return std::ranges::find(serving, w.program) != serving.end(); };
    // The most recently idle worker of that program (it is the least likely to have expired).
    const auto take_idle = [&](const std::string& program) -> std::unique_ptr<Worker> {
        auto it = std::find_if(idle_.rbegin(), idle_.rend(), [&](const auto& i) { return i->program == program; });
        if (it == idle_.rend()) return nullptr;
        auto w = std::move(*it);
        // base() of a reverse iterator points one past its element, so the next one's base is the
        // element itself.
        idle_.erase(std::next(it).base());
        return w;
    };
    for (;;) {
        std::unique_ptr<Worker> w;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !idle_.empty() || live_ < max_live_; });
            w = take_idle(serving.front());
            if (!w && live_ < max_live_) {
                // The slot is taken under the lock before the process starts, so two threads
                // cannot both claim the last one.
                peak_ = std::max(peak_, ++live_);
            } else if (!w) {
                // At the bound: another program's idle worker that takes the job, else the
                // longest idle one, which makes room.
                for (size_t i = 1; i < serving.size() && !w; ++i) w = take_idle(serving[i]);
                if (!w) {
                    // idle_ is not empty here: the wait ended at the bound, so it was an idle
                    // worker that ended it. give_back appends, hence the front is the longest
                    // idle.
                    w = std::move(idle_.front());
                    idle_.erase(idle_.begin());
                }
            }
        }
        if (w && serves(*w) && !w->process->exited()) return w;
        if (w) {  // ended while idle, or one that cannot take the job: its slot goes to a fresh one
            give_back(std::move(w), false);
            continue;
        }
        w = start_worker(serving.front());
        if (!w) {
            {
                std::lock_guard lock(mutex_);
                // Without this a failed start would keep its slot, and the pool would shrink for
                // good.
                --live_;
            }
            changed_.notify_all();
        }
        return w;
    }
}

void WorkerPool::give_back(std::unique_ptr<Worker> worker, bool reusable) {
    if (reusable) {
        worker->idle_since = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(worker));
    } else {
        worker->process->kill();  // kill and reap before the slot frees
        worker.reset();
        std::lock_guard lock(mutex_);
        --live_;
    }
    // All are woken, as the expiry thread waits on changed_ too and could use up a single
    // notification.
    changed_.notify_all();
}

std::optional<Answer> WorkerPool::run(const Job& job, std::chrono::milliseconds wait) {
    auto program = this->program(job.kind);
    if (!program) return std::nullopt;
    // The job's own program; a recognition worker takes every job, so an idle one serves too.
    std::vector<std::string> serving{program.value()};
    if (auto any = this->program(JobKind::image_read); any && any.value() != program.value()) serving.push_back(any.value());
    auto worker = acquire(serving);
    if (!worker) return std::nullopt;
    // Time spent waiting for a worker is not counted against the job.
    auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<Answer> answer;
    if (send_frame(worker->channel, encode_job(job)))
        if (auto payload = receive_frame(worker->channel, deadline)) answer = decode_answer(std::move(*payload));
    // A worker that gave no valid answer is ended; kept, its late answer could be taken for that
    // of the next job.
    give_back(std::move(worker), answer.has_value());
    return answer;
}

namespace {
std::atomic<WorkerPool*> g_document_workers{nullptr};
}

WorkerPool& document_workers() {
    static WorkerPool pool;
    g_document_workers.store(&pool);
    return pool;
}

void close_idle_document_workers() {
    // The pointer stays null until document_workers is first called, so closing does not create a
    // pool.
    if (auto* pool = g_document_workers.load()) pool->close_idle();
}

}  // namespace vantry::extract
