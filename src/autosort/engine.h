// Auto-sort engine: watches the zones, lets arriving files settle and batches them.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/watcher.h"
#include "util/json.h"
#include "util/result.h"

namespace vantry::autosort::engine {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = Clock::duration;

// A new file must stay unchanged this long; a batch is given once this long passes without additions.
inline constexpr Duration kCreatedSettle = std::chrono::milliseconds(1500);
inline constexpr Duration kBatchQuiet = std::chrono::milliseconds(500);

struct NewFile {
    std::string path;
    std::string name;
    uint64_t size = 0;
    // When the watcher first saw it (ms since 1970): the page's catch-up mark is kept below it.
    // A file's own times say nothing of its arrival (one moved in keeps them).
    int64_t seen_ms = 0;
    // The same file, whenever it was seen.
    bool operator==(const NewFile& o) const { return path == o.path && name == o.name && size == o.size; }
};
ojson to_json(const NewFile& f);

struct NewFilesBatch {
    std::string zone;
    std::vector<NewFile> files;
};
ojson to_json(const NewFilesBatch& b);

struct AutoWatchStatus {
    std::vector<std::string> zones;
    bool paused = false;
    // By zone path: when the earliest of the files still settling or not yet batched was first
    // seen. A saved catch-up mark must stay below it.
    std::map<std::string, int64_t> unsettled;
    // By zone path, those files: a file made just before it was seen is not above the mark, so
    // the page keeps their paths for the next start's catch-up.
    std::map<std::string, std::vector<std::string>> unsettled_paths;
};
ojson to_json(const AutoWatchStatus& s);

struct FileMeta {
    bool is_dir = false;
    uint64_t size = 0;
    bool hidden_or_system = false;
};

// Everything the engine asks of the file system, so that tests can play it.
class FileProbe {
public:
    virtual ~FileProbe() = default;
    virtual std::optional<FileMeta> metadata(const std::string& path) = 0;  // follows links
    // Asked when metadata fails: only a gone file is forgotten, a failed read is asked again.
    virtual bool gone(const std::string& path) = 0;
    virtual bool in_use(const std::string& path) = 0;
    virtual std::optional<std::vector<std::string>> entry_names(const std::string& folder) = 0;
    virtual std::string desktop_dir() = 0;  // empty when unknown
};
std::shared_ptr<FileProbe> system_probe();

using WatcherFactory =
    std::function<Result<std::unique_ptr<platform::DirWatcher>>(platform::WatchCallback callback)>;

struct Options {
    std::function<Instant()> now = [] { return Clock::now(); };
    // The wall clock in ms since 1970, for when a file was seen.
    std::function<int64_t()> wall_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    std::shared_ptr<FileProbe> probe = system_probe();
    WatcherFactory make_watcher = platform::make_dir_watcher;
};

struct WaitingEntry {
    std::optional<uint64_t> last_size;
    Instant since;
    Duration settle;
    int64_t seen_ms = 0;  // the wall clock when it arrived
};

struct Zone {
    std::string path;
    std::vector<NewFile> pending;
    std::optional<Instant> batch_started;
    std::optional<Instant> last_added;
    std::set<std::string> known;  // names as on disk (letter case counts)
    std::map<std::string, Instant> departed;
    std::map<std::string, WaitingEntry> waiting;
    std::map<std::string, int64_t> pending_times;  // when the files of `pending` were seen, by path

    void clear_waiting();
};

// The names of every entry of the folder (empty when it cannot be listed).
std::set<std::string> snapshot(FileProbe& probe, const std::string& folder);

class Engine {
public:
    explicit Engine(Options options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Result<std::vector<std::string>> set_zones(const std::vector<std::string>& zones);
    void set_paused(bool paused);
    void ignore(const std::vector<std::string>& paths);
    AutoWatchStatus status();
    std::vector<NewFilesBatch> tick();
    // When a tick next has something to do (a settle or a batch cut falling due); none when
    // nothing waits. Files held open are looked at again by the worker's regular tick.
    std::optional<Instant> next_due();
    // Called, with the zones locked, when a file starts waiting: the worker looks soon.
    void set_wake(std::function<void()> wake);
    // The watcher's callback; public so that tests can feed events.
    void on_watch_event(const platform::WatchEvent& event);
    bool has_watcher();

    struct Shared;  // zones under their lock, the paused flag, the probe and the clock

private:
    static void handle(Shared& s, const platform::WatchEvent& event);

    std::shared_ptr<Shared> shared_;
    WatcherFactory make_watcher_;
    std::mutex watcher_mu_;
    std::unique_ptr<platform::DirWatcher> watcher_;
};

}  // namespace vantry::autosort::engine
