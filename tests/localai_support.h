// Shared pieces of the local AI tests: a scratch data folder, an environment whose seams
// point at it with short waits, and a recorder of progress events.
#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "fs_test_support.h"
#include "localai/env.h"
#include "localai/state.h"

namespace vantry::localai_test {

namespace stdfs = std::filesystem;
using localai::Clock;

struct Event {
    vantry::json payload;
    Clock::time_point at;
};

class Recorder {
public:
    void operator()(const vantry::json& p) {
        {
            std::lock_guard lock(mu_);
            events_.push_back({p, Clock::now()});
        }
        changed_.notify_all();
    }
    // Waits until a progress event of `stage` says bytes were taken in, and answers how many:
    // what the client has reported it holds, a floor for what a cancel must keep. 0 on a hang.
    uint64_t wait_taken_in(const std::string& stage) {
        std::unique_lock lock(mu_);
        uint64_t taken = 0;
        changed_.wait_for(lock, std::chrono::seconds(60), [&] {
            for (auto& e : events_)
                if (e.payload.value("stage", "") == stage) taken = std::max(taken, e.payload.value("downloaded", uint64_t{0}));
            return taken > 0;
        });
        return taken;
    }
    std::vector<Event> events() {
        std::lock_guard lock(mu_);
        return events_;
    }
    std::vector<std::string> stages() {
        std::vector<std::string> out;
        for (auto& e : events())
            if (out.empty() || out.back() != e.payload["stage"]) out.push_back(e.payload["stage"]);
        return out;
    }
    void clear() {
        std::lock_guard lock(mu_);
        events_.clear();
    }

private:
    std::mutex mu_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// An environment on a scratch folder: plenty of memory and disk, waits cut short.
inline localai::LocalAiEnv test_env(const std::string& data_dir, std::shared_ptr<Recorder> rec) {
    auto env = localai::default_env(data_dir, [rec](const vantry::json& p) { (*rec)(p); });
    env.total_ram = [] { return std::optional<uint64_t>(16ull << 30); };
    env.volume_free = [](const std::string&) { return std::optional<uint64_t>(1ull << 40); };
    env.cpu_name = [] { return std::string("Test CPU"); };
    env.wall_seconds = [] { return int64_t{1700000000}; };
    env.waits.retry_step = std::chrono::milliseconds(10);
    env.waits.unpack_pause = std::chrono::milliseconds(1);
    env.sources.engine.search_dirs = {"/nonexistent-search-dir"};
    return env;
}

inline std::string slurp(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void put(const stdfs::path& p, const std::string& content) {
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// A file of `size` bytes that takes no disk.
inline void sparse(const stdfs::path& p, uint64_t size) {
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).close();
    stdfs::resize_file(p, size);
}

}  // namespace vantry::localai_test
