// Settling and batching of arriving files. One lock over the zones; the watcher has its own,
// and the two are never held together (the watcher's callback takes the zones lock).
#include "autosort/engine.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <map>

#include "names/file_names.h"
#include "util/text.h"

namespace vantry::autosort::engine {

using namespace std::chrono_literals;
using names::extension_of;
using names::is_desktop_dir;
using names::is_ignored_name;
using names::key_of;

struct Engine::Shared {
    std::mutex mu;
    std::map<std::string, Zone> zones;  // by key_of
    std::atomic<bool> paused{false};
    std::function<Instant()> now;
    std::function<int64_t()> wall_ms;
    std::shared_ptr<FileProbe> probe;
    std::function<void()> wake;  // under mu
};

namespace {

constexpr Duration kReturnWindow = 2s;  // gone and back within this is the same file
constexpr Duration kBatchMaxAge = 15s;

Duration elapsed(Instant now, Instant then) { return now > then ? now - then : Duration::zero(); }

struct Located {
    Zone* zone;
    std::string name;  // as on disk: names here differ by letter case alone
};

// Only files directly inside a zone folder have a zone.
std::optional<Located> zone_for(std::map<std::string, Zone>& zones, const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    std::string name = path.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    auto it = zones.find(key_of(parent));
    if (it == zones.end()) return std::nullopt;
    return Located{&it->second, text::lossy_utf8(name)};
}

std::string final_component(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_shortcut(std::string_view lower_name) {
    auto ext = extension_of(lower_name);
    return ext && (*ext == "lnk" || *ext == "url" || *ext == "desktop");
}

bool has_download_sidecar(FileProbe& probe, const std::string& path) {
    static constexpr std::array<std::string_view, 5> kSuffixes = {"part", "crdownload", "download", "opdownload",
                                                                  "partial"};
    for (auto s : kSuffixes)
        if (probe.metadata(path + "." + std::string(s))) return true;
    return false;
}

size_t drop_pending(Zone& z, const std::string& path_text) {
    z.pending_times.erase(path_text);
    auto before = z.pending.size();
    std::erase_if(z.pending, [&](const NewFile& f) { return f.path == path_text; });
    return before - z.pending.size();
}

void arrive(Engine::Shared& s, const std::string& path, Instant now, bool paused, bool renamed_in) {
    auto loc = zone_for(s.zones, path);
    if (!loc) return;
    Zone& z = *loc->zone;
    if (auto d = z.departed.find(loc->name); d != z.departed.end()) {
        Instant left = d->second;
        z.departed.erase(d);
        if (elapsed(now, left) <= kReturnWindow) {
            z.known.insert(loc->name);
            return;
        }
    }
    if (!z.known.insert(loc->name).second) {
        if (auto w = z.waiting.find(path); w != z.waiting.end()) w->second.since = now;
        return;
    }
    if (paused) return;  // stays known: never reported, not even after resuming
    std::string lower = text::to_lower(loc->name);
    if (is_ignored_name(lower)) return;
    if (is_shortcut(lower) && is_desktop_dir(z.path, s.probe->desktop_dir())) return;
    auto meta = s.probe->metadata(path);
    std::optional<uint64_t> size;
    if (meta) size = meta->size;
    z.waiting[path] = WaitingEntry{size, now, renamed_in ? Duration::zero() : kCreatedSettle, s.wall_ms()};
    if (s.wake) s.wake();
}

void depart(Engine::Shared& s, const std::string& path, Instant now) {
    auto loc = zone_for(s.zones, path);
    if (!loc) return;
    Zone& z = *loc->zone;
    bool was_waiting = z.waiting.erase(path) > 0;
    bool had_pending = drop_pending(z, text::lossy_utf8(path)) > 0;
    bool was_known = z.known.erase(loc->name) > 0;
    if (was_known && !was_waiting && !had_pending) z.departed[loc->name] = now;
}

// What the file system said of one waiting file, asked with no lock held: a stat or an in-use
// scan may stall on a slow mount, and the watcher and the commands wait for the zones lock.
struct Probed {
    std::string zone, path;
    std::optional<FileMeta> meta;
    std::optional<bool> in_use;   // asked only when the file looked settled
    std::optional<bool> sidecar;  // asked only for an empty file
    bool gone = false;            // asked only when the metadata could not be read
};

// Would this entry, with this size, be ready to settle now?
bool looks_settled(const WaitingEntry& e, const FileMeta& meta, Instant now) {
    return e.last_size && *e.last_size == meta.size && elapsed(now, e.since) >= e.settle;
}

Probed probe_one(FileProbe& probe, std::string zone, std::string path, const WaitingEntry& e, Instant now) {
    auto meta = probe.metadata(path);
    Probed p{std::move(zone), std::move(path), std::move(meta), {}, {}};
    if (!p.meta) p.gone = probe.gone(p.path);
    if (p.meta && !p.meta->hidden_or_system && !p.meta->is_dir && looks_settled(e, *p.meta, now)) {
        if (p.meta->size != 0) p.in_use = probe.in_use(p.path);
        else p.sidecar = has_download_sidecar(probe, p.path);
    }
    return p;
}

// One waiting file at one tick, from the answers gathered: the settled record, or none (kept,
// or dropped through *drop). An answer missing because the entry changed meanwhile waits.
std::optional<NewFile> settle(const Probed& p, WaitingEntry& e, Instant now, bool* drop) {
    *drop = false;
    const auto& meta = p.meta;
    // A file still being written or briefly locked is looked at again at the next tick.
    if (!meta && !p.gone) return std::nullopt;
    if (!meta || meta->hidden_or_system || meta->is_dir) {
        *drop = true;
        return std::nullopt;
    }
    if (!e.last_size || *e.last_size != meta->size) {
        e.last_size = meta->size;
        e.since = now;
        return std::nullopt;
    }
    if (elapsed(now, e.since) < e.settle) return std::nullopt;
    if (meta->size != 0) {
        if (!p.in_use || *p.in_use) return std::nullopt;
        *drop = true;
        return NewFile{text::lossy_utf8(p.path), text::lossy_utf8(final_component(p.path)), meta->size, e.seen_ms};
    }
    // A browser's empty placeholder waits for the download beside it.
    if (!p.sidecar) return std::nullopt;
    if (*p.sidecar) e.since = now;
    else *drop = true;
    return std::nullopt;
}

}  // namespace

void Zone::clear_waiting() {
    waiting.clear();
    pending.clear();
    pending_times.clear();
    batch_started.reset();
    last_added.reset();
}

std::set<std::string> snapshot(FileProbe& probe, const std::string& folder) {
    std::set<std::string> names;
    if (auto list = probe.entry_names(folder))
        for (const auto& n : *list) names.insert(text::lossy_utf8(n));
    return names;
}

Engine::Engine(Options options) : shared_(std::make_shared<Shared>()), make_watcher_(std::move(options.make_watcher)) {
    shared_->now = std::move(options.now);
    shared_->wall_ms = std::move(options.wall_ms);
    shared_->probe = std::move(options.probe);
}

Engine::~Engine() {
    std::unique_ptr<platform::DirWatcher> old;
    {
        std::lock_guard lock(watcher_mu_);
        old = std::move(watcher_);
    }
    if (old) old->stop();
}

Result<std::vector<std::string>> Engine::set_zones(const std::vector<std::string>& zones) {
    // Each zone wanted, with what was in it before its new watch began.
    struct Wanted {
        std::string key, path;
        std::set<std::string> before;
    };
    std::vector<Wanted> wanted;
    for (const auto& text : zones) {
        auto meta = shared_->probe->metadata(text);
        if (!meta || !meta->is_dir) continue;
        std::string key = key_of(text);
        if (std::any_of(wanted.begin(), wanted.end(), [&](const Wanted& w) { return w.key == key; }))
            continue;  // the first spelling wins
        wanted.push_back({key, text, snapshot(*shared_->probe, text)});
    }

    // The new watcher starts before the old one stops: a zone in both lists is never unwatched,
    // so a file arriving while the zones are re-pointed is not missed.
    std::unique_ptr<platform::DirWatcher> watcher;
    std::optional<std::string> error;
    std::set<std::string> failed;
    if (!wanted.empty()) {
        auto shared = shared_;
        auto made = make_watcher_([shared](const platform::WatchEvent& ev) { Engine::handle(*shared, ev); });
        if (!made) error = made.error();
        else {
            watcher = std::move(made).value();
            for (const auto& w : wanted)
                if (!watcher->watch(w.path)) failed.insert(w.key);
        }
    }

    std::vector<std::string> watched;
    {
        std::lock_guard lock(shared_->mu);
        // A zone in both lists keeps what it was settling, what it had settled and what it
        // knew; a new zone knows what was in it before its watch began.
        std::map<std::string, Zone> fresh;
        for (auto& w : wanted) {
            if (failed.count(w.key)) continue;
            Zone z;
            if (auto before = shared_->zones.find(w.key); before != shared_->zones.end()) {
                z = std::move(before->second);
            } else {
                z.known = w.before;
            }
            z.path = w.path;
            fresh.emplace(w.key, std::move(z));
            if (!error) watched.push_back(w.path);
        }
        shared_->zones = std::move(fresh);
    }

    std::unique_ptr<platform::DirWatcher> old;
    {
        std::lock_guard lock(watcher_mu_);
        old = std::move(watcher_);
        watcher_ = std::move(watcher);
    }
    // Stopped with neither lock held: its callback takes the zones lock.
    if (old) old->stop();

    // A file whose event was still unread by the old watcher, or that came into a new zone
    // between its listing and its watch, has no event to come: what is in a zone and not known
    // arrives now (twice is harmless).
    if (!error) {
        for (const auto& path : watched) {
            auto names = shared_->probe->entry_names(path);
            if (!names) continue;
            bool paused = shared_->paused.load();
            Instant now = shared_->now();
            std::string folder = path.back() == '/' ? path : path + "/";
            std::lock_guard lock(shared_->mu);
            auto z = shared_->zones.find(key_of(path));
            if (z == shared_->zones.end()) continue;
            for (const auto& n : *names)
                if (!z->second.known.count(text::lossy_utf8(n))) arrive(*shared_, folder + n, now, paused, false);
        }
    }
    if (error) return Err{*error};
    return watched;
}

void Engine::handle(Shared& s, const platform::WatchEvent& ev) {
    bool paused = s.paused.load();
    Instant now = s.now();
    std::lock_guard lock(s.mu);
    switch (ev.kind) {
        case platform::WatchKind::created:
            for (const auto& p : ev.paths) arrive(s, p, now, paused, false);
            break;
        case platform::WatchKind::renamed_in:
            for (const auto& p : ev.paths) arrive(s, p, now, paused, true);
            break;
        case platform::WatchKind::renamed_out:
        case platform::WatchKind::removed:
            for (const auto& p : ev.paths) depart(s, p, now);
            break;
        case platform::WatchKind::modified:
            for (const auto& p : ev.paths) {
                auto loc = zone_for(s.zones, p);
                if (!loc) continue;
                if (auto w = loc->zone->waiting.find(p); w != loc->zone->waiting.end()) w->second.since = now;
            }
            break;
        case platform::WatchKind::error:
            break;
    }
}

void Engine::on_watch_event(const platform::WatchEvent& event) { handle(*shared_, event); }

bool Engine::has_watcher() {
    std::lock_guard lock(watcher_mu_);
    return watcher_ != nullptr;
}

void Engine::set_paused(bool paused) {
    shared_->paused.store(paused);
    if (!paused) return;
    std::lock_guard lock(shared_->mu);
    for (auto& [key, z] : shared_->zones) z.clear_waiting();
}

void Engine::ignore(const std::vector<std::string>& paths) {
    std::lock_guard lock(shared_->mu);
    for (const auto& path : paths) {
        auto loc = zone_for(shared_->zones, path);
        if (!loc) continue;
        Zone& z = *loc->zone;
        z.known.insert(loc->name);
        z.departed.erase(loc->name);
        z.waiting.erase(path);
        drop_pending(z, path);
    }
}

AutoWatchStatus Engine::status() {
    AutoWatchStatus st;
    {
        std::lock_guard lock(shared_->mu);
        for (const auto& [key, z] : shared_->zones) {
            st.zones.push_back(z.path);
            std::optional<int64_t> earliest;
            std::vector<std::string> paths;
            auto take = [&](const std::string& path, int64_t t) {
                earliest = earliest ? std::min(*earliest, t) : t;
                paths.push_back(text::lossy_utf8(path));
            };
            for (const auto& [path, w] : z.waiting) take(path, w.seen_ms);
            for (const auto& [path, t] : z.pending_times) take(path, t);
            if (earliest) st.unsettled[z.path] = *earliest;
            if (!paths.empty()) st.unsettled_paths[z.path] = std::move(paths);
        }
    }
    st.paused = shared_->paused.load();
    return st;
}

std::vector<NewFilesBatch> Engine::tick() {
    std::vector<NewFilesBatch> batches;
    Instant now = shared_->now();
    // Collect under the lock, probe without it, apply under it again.
    std::vector<std::tuple<std::string, std::string, WaitingEntry>> waiting;
    {
        std::lock_guard lock(shared_->mu);
        for (auto& [key, z] : shared_->zones)
            for (const auto& [path, entry] : z.waiting) waiting.emplace_back(key, path, entry);
    }
    std::map<std::string, std::vector<Probed>> probed;
    auto& probe = *shared_->probe;
    for (auto& [key, path, entry] : waiting) probed[key].push_back(probe_one(probe, key, path, entry, now));

    std::lock_guard lock(shared_->mu);
    for (auto& [key, z] : shared_->zones) {
        std::erase_if(z.departed, [&](const auto& d) { return elapsed(now, d.second) > kReturnWindow; });
        std::vector<NewFile> settled;
        for (const auto& p : probed[key]) {
            auto it = z.waiting.find(p.path);
            if (it == z.waiting.end()) continue;  // left or changed zones meanwhile
            bool drop = false;
            if (auto f = settle(p, it->second, now, &drop)) {
                z.pending_times[f->path] = it->second.seen_ms;
                settled.push_back(std::move(*f));
            }
            if (drop) z.waiting.erase(it);
        }
        if (!settled.empty()) {
            z.pending.insert(z.pending.end(), std::make_move_iterator(settled.begin()),
                             std::make_move_iterator(settled.end()));
            if (!z.batch_started) z.batch_started = now;
            z.last_added = now;
        }
        if (z.pending.empty() || !z.batch_started || !z.last_added) continue;
        if (elapsed(now, *z.last_added) >= kBatchQuiet || elapsed(now, *z.batch_started) >= kBatchMaxAge) {
            batches.push_back(NewFilesBatch{z.path, std::move(z.pending)});
            z.pending.clear();
            z.pending_times.clear();
            z.batch_started.reset();
            z.last_added.reset();
        }
    }
    return batches;
}

std::optional<Instant> Engine::next_due() {
    Instant now = shared_->now();
    std::optional<Instant> due;
    auto take = [&](Instant t) {
        if (t > now) due = due ? std::min(*due, t) : t;  // one already past was looked at and waits
    };
    std::lock_guard lock(shared_->mu);
    for (const auto& [key, z] : shared_->zones) {
        for (const auto& [path, w] : z.waiting) take(w.since + w.settle);
        if (!z.pending.empty() && z.batch_started && z.last_added) {
            take(*z.last_added + kBatchQuiet);
            take(*z.batch_started + kBatchMaxAge);
        }
    }
    return due;
}

void Engine::set_wake(std::function<void()> wake) {
    std::lock_guard lock(shared_->mu);
    shared_->wake = std::move(wake);
}

}  // namespace vantry::autosort::engine
