// Settling, filtering and batching of the auto-sort engine, played with a fake clock,
// a fake file system and a fake watcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <functional>
#include <map>
#include <set>

#include "autosort/engine.h"

using namespace vantry;
using namespace vantry::autosort::engine;
using namespace std::chrono_literals;
using platform::WatchEvent;
using platform::WatchKind;

namespace {

struct FakeFs final : FileProbe {
    std::map<std::string, FileMeta> files;
    std::set<std::string> busy;
    std::set<std::string> unreadable;  // there, but the read fails (locked, still being written)
    std::string desktop;

    std::optional<FileMeta> metadata(const std::string& path) override {
        std::string p = path;
        while (p.size() > 1 && p.back() == '/') p.pop_back();  // as the system resolves it
        auto it = files.find(p);
        if (it == files.end() || unreadable.count(p)) return std::nullopt;
        return it->second;
    }
    bool gone(const std::string& path) override { return !files.count(path); }
    // A probe that stalls (a lease refused on a slow mount, a long descriptor scan) until released.
    std::function<void()> stall;
    bool in_use(const std::string& path) override {
        if (stall) stall();
        return busy.count(path) > 0;
    }
    std::function<void(const std::string&)> on_list;  // called after a folder is listed
    std::optional<std::vector<std::string>> entry_names(const std::string& given) override {
        std::string folder = given;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (!files.count(folder)) return std::nullopt;
        std::vector<std::string> out;
        for (auto& [p, m] : files)
            if (p.size() > folder.size() + 1 && p.starts_with(folder + "/") &&
                p.find('/', folder.size() + 1) == std::string::npos)
                out.push_back(p.substr(folder.size() + 1));
        if (on_list) on_list(folder);
        return out;
    }
    std::string desktop_dir() override { return desktop; }
};

struct FakeWatcher final : platform::DirWatcher {
    std::set<std::string>* unwatchable;
    std::vector<std::string> watched;
    bool* stopped;
    Status watch(const std::string& folder) override {
        if (unwatchable->count(folder)) return Err{"No space left on device (os error 28)"};
        watched.push_back(folder);
        return ok_status();
    }
    void stop() override { *stopped = true; }
};

struct Timed {
    Instant at;
    NewFilesBatch batch;
};

class AutoSortEngine : public ::testing::Test {
protected:
    Instant now = Instant{} + 1000h;
    int64_t wall = 1'700'000'000'000;  // the wall clock, ms since 1970
    std::shared_ptr<FakeFs> fs = std::make_shared<FakeFs>();
    std::set<std::string> unwatchable;
    std::optional<std::string> factory_error;
    int watchers_made = 0;
    std::map<int, bool> stopped;  // by watcher, first is 1
    bool last_stopped() { return stopped[watchers_made]; }
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        fs = std::make_shared<FakeFs>();
        unwatchable.clear();
        dir("/z");
        dir("/desk");
        fs->desktop = "/desk";
        Options o;
        o.now = [this] { return now; };
        o.wall_ms = [this] { return wall; };
        o.probe = fs;
        o.make_watcher = [this](platform::WatchCallback) -> Result<std::unique_ptr<platform::DirWatcher>> {
            if (factory_error) return Err{*factory_error};
            ++watchers_made;
            auto w = std::make_unique<FakeWatcher>();
            w->unwatchable = &unwatchable;
            w->stopped = &stopped[watchers_made];
            return std::unique_ptr<platform::DirWatcher>(std::move(w));
        };
        engine = std::make_unique<Engine>(std::move(o));
    }

    void dir(const std::string& p) { fs->files[p] = FileMeta{true, 0, false}; }
    void put(const std::string& p, uint64_t size) { fs->files[p].size = size; }
    void event(WatchKind k, const std::string& p) { engine->on_watch_event(WatchEvent{k, {p}}); }
    void create(const std::string& p, uint64_t size) {
        put(p, size);
        event(WatchKind::created, p);
    }
    void rename_in(const std::string& p, uint64_t size) {
        put(p, size);
        event(WatchKind::renamed_in, p);
    }
    void remove(const std::string& p) {
        fs->files.erase(p);
        event(WatchKind::removed, p);
    }
    // Runs the worker's clock for a while; every batch with the instant it was cut.
    std::vector<Timed> run(Duration d) {
        std::vector<Timed> out;
        for (Instant end = now + d; now + 400ms <= end;) {
            now += 400ms;
            for (auto& b : engine->tick()) out.push_back({now, std::move(b)});
        }
        return out;
    }
    static std::vector<NewFile> files_of(const std::vector<Timed>& batches) {
        std::vector<NewFile> all;
        for (auto& t : batches) all.insert(all.end(), t.batch.files.begin(), t.batch.files.end());
        return all;
    }
    void watch(std::vector<std::string> zones) { ASSERT_TRUE(engine->set_zones(zones)); }
};

TEST_F(AutoSortEngine, CopiedFileIsReportedOnceWithItsFinalSize) {
    watch({"/z"});
    create("/z/report.pdf", 0);
    auto early = run(400ms);
    put("/z/report.pdf", 4096);
    early = run(800ms);
    put("/z/report.pdf", 9000);
    Instant last_write = now;
    auto later = run(6s);
    EXPECT_TRUE(early.empty());
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].batch.zone, "/z");
    ASSERT_EQ(later[0].batch.files.size(), 1u);
    EXPECT_EQ(later[0].batch.files[0], (NewFile{"/z/report.pdf", "report.pdf", 9000}));
    // Size seen unchanged (one tick), then 1.5 s quiet, then 500 ms before the cut.
    EXPECT_GE(later[0].at - last_write, 1500ms + 500ms);
    EXPECT_LE(later[0].at - last_write, 1500ms + 500ms + 3 * 400ms);
}

TEST_F(AutoSortEngine, BatchIsCutAfterQuietOrAtFifteenSeconds) {
    watch({"/z"});
    // A steady stream: one renamed-in file per tick keeps the batch from going quiet.
    Instant first_settled{};
    std::vector<Timed> batches;
    for (int i = 0; i < 60 && batches.empty(); ++i) {
        rename_in("/z/f" + std::to_string(i) + ".jpg", 10);
        auto got = run(400ms);
        if (i == 0) first_settled = now;
        batches.insert(batches.end(), got.begin(), got.end());
    }
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_GE(batches[0].at - first_settled, 15s);
    EXPECT_LT(batches[0].at - first_settled, 15s + 400ms);
    EXPECT_GT(batches[0].batch.files.size(), 30u);

    // The next file starts a new batch, cut after 500 ms of quiet.
    rename_in("/z/last.jpg", 10);
    Instant arrived = now;
    auto tail = run(3s);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0].at - arrived, 1200ms);
    EXPECT_EQ(tail[0].batch.files.size(), 1u);
}

TEST_F(AutoSortEngine, RenamedInFileSettlesAtTheFirstTick) {
    watch({"/z"});
    rename_in("/z/moved.docx", 321);
    Instant arrived = now;
    auto got = run(5s);
    ASSERT_EQ(got.size(), 1u);
    // First tick settles it, the cut follows 500 ms later (two ticks further).
    EXPECT_EQ(got[0].at - arrived, 1200ms);
    EXPECT_EQ(got[0].batch.files[0], (NewFile{"/z/moved.docx", "moved.docx", 321}));
}

TEST_F(AutoSortEngine, RenameInsideZoneReportsTheNewName) {
    put("/z/old.txt", 5);
    watch({"/z"});
    fs->files.erase("/z/old.txt");
    event(WatchKind::renamed_out, "/z/old.txt");
    rename_in("/z/new.txt", 5);
    auto got = files_of(run(5s));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "new.txt");
}

TEST_F(AutoSortEngine, EmptyFilesAndDownloadSidecars) {
    struct Case {
        const char* what;
        bool sidecar;
        uint64_t final_size;  // size once the sidecar is gone
        bool reported;
    };
    const Case cases[] = {
        {"empty, no sidecar", false, 0, false},
        {"empty beside a sidecar, still empty after it", true, 0, false},
        {"empty beside a sidecar, grown when it goes", true, 777, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        watch({"/z"});
        if (c.sidecar) put("/z/film.mkv.crdownload", 100);
        create("/z/film.mkv", 0);
        auto during = run(10s);
        EXPECT_TRUE(during.empty());
        fs->files.erase("/z/film.mkv.crdownload");
        put("/z/film.mkv", c.final_size);
        auto after = files_of(run(6s));
        if (c.reported) {
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after[0].size, c.final_size);
        } else {
            EXPECT_TRUE(after.empty());
        }
    }
}

TEST_F(AutoSortEngine, FileInUseIsHeldUntilReleased) {
    watch({"/z"});
    create("/z/big.iso", 1 << 20);
    fs->busy.insert("/z/big.iso");
    EXPECT_TRUE(run(20s).empty());
    fs->busy.clear();
    auto got = files_of(run(2s));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/z/big.iso");
}

// A failed read is not a gone file: the file waits and is reported once it can be read; one
// gone without a removal event (events lost) is forgotten.
TEST_F(AutoSortEngine, AFileWhoseReadFailsWaitsUntilItCanBeRead) {
    struct Case {
        const char* what;
        bool readable_at_arrival;
    };
    const Case cases[] = {{"unreadable from its arrival", false}, {"unreadable after its arrival", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        watch({"/z"});
        if (!c.readable_at_arrival) fs->unreadable.insert("/z/locked.pdf");
        fs->files["/z/locked.pdf"] = FileMeta{false, 300, false};
        event(WatchKind::created, "/z/locked.pdf");
        fs->unreadable.insert("/z/locked.pdf");
        EXPECT_TRUE(run(10s).empty());
        fs->unreadable.clear();
        auto got = files_of(run(4s));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], (NewFile{"/z/locked.pdf", "locked.pdf", 300}));
    }

    SetUp();
    watch({"/z"});
    create("/z/vanished.pdf", 300);
    fs->files.erase("/z/vanished.pdf");  // no event
    EXPECT_TRUE(run(4s).empty());
    EXPECT_TRUE(engine->status().unsettled.empty());
}

// A file that cannot be read yet holds the catch-up mark from the moment it was seen.
TEST_F(AutoSortEngine, AFileFirstUnreadableHoldsTheMarkFromItsArrival) {
    watch({"/z"});
    fs->unreadable.insert("/z/late.pdf");
    fs->files["/z/late.pdf"] = FileMeta{false, 300, false};
    wall = 7000;
    event(WatchKind::created, "/z/late.pdf");
    wall = 9000;
    fs->busy.insert("/z/late.pdf");
    run(1s);
    EXPECT_EQ(engine->status().unsettled, (std::map<std::string, int64_t>{{"/z", 7000}}));
    fs->unreadable.clear();
    run(1s);
    EXPECT_EQ(engine->status().unsettled, (std::map<std::string, int64_t>{{"/z", 7000}}));
}

TEST_F(AutoSortEngine, AStalledProbeHoldsNeitherTheWatcherNorTheCommands) {
    watch({"/z"});
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    fs->stall = [&entered, released, first = true]() mutable {
        if (first) entered.set_value();
        first = false;
        released.wait();
    };
    create("/z/slow.bin", 10);
    // The worker ticks until the file looks settled and the in-use probe hangs.
    auto ticking = std::async(std::launch::async, [&] { return run(4s); });
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // While it hangs: the watcher's events, the ignore list and the status still go.
    auto others = std::async(std::launch::async, [&] {
        engine->ignore({"/z/x"});
        return engine->status();
    });
    EXPECT_EQ(others.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    release.set_value();
    auto first = files_of(ticking.get());
    fs->stall = nullptr;
    auto rest = files_of(run(4s));
    first.insert(first.end(), rest.begin(), rest.end());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].path, "/z/slow.bin");
}

TEST_F(AutoSortEngine, NamesThatAreNeverReported) {
    struct Case {
        std::string path;
        bool reported;
    };
    const Case cases[] = {
        {"/z/~$report.docx", false}, {"/z/.gitignore", false},  {"/z/Thumbs.db", false},
        {"/z/x.crdownload", false},  {"/z/desktop.ini", false}, {"/z/data.TMP", false},
        {"/z/sub/deep.pdf", false},  // not directly inside the zone
        {"/z/site.url", true},       {"/z/app.lnk", true},     {"/z/app.desktop", true},
        {"/desk/site.url", false},   {"/desk/app.LNK", false}, {"/desk/app.desktop", false},
        {"/desk/note.pdf", true},    {"/z/~$", false},         {"/z/~", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SetUp();
        dir("/z/sub");
        watch({"/z", "/desk/"});
        create(c.path, 10);
        EXPECT_EQ(files_of(run(5s)).size(), c.reported ? 1u : 0u);
    }
}

TEST_F(AutoSortEngine, FoldersHiddenFilesAndVanishedFilesAreDropped) {
    watch({"/z"});
    dir("/z/newfolder");
    event(WatchKind::created, "/z/newfolder");
    create("/z/secret.pdf", 10);
    fs->files["/z/secret.pdf"].hidden_or_system = true;
    create("/z/gone.pdf", 10);
    fs->files.erase("/z/gone.pdf");
    EXPECT_TRUE(run(5s).empty());
}

TEST_F(AutoSortEngine, ModificationKeepsAFileWaiting) {
    watch({"/z"});
    create("/z/log.txt", 10);
    run(1200ms);
    event(WatchKind::modified, "/z/log.txt");
    auto got = run(1200ms);
    EXPECT_TRUE(got.empty());  // without the event it would have settled by now
    EXPECT_EQ(files_of(run(3s)).size(), 1u);
}

TEST_F(AutoSortEngine, DeleteAndRecreateWithinTwoSecondsIsTheSameFile) {
    struct Case {
        Duration gap;
        bool reported;
    };
    const Case cases[] = {{500ms, false}, {2000ms, false}, {2001ms, true}, {5s, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap.count());
        SetUp();
        put("/z/draft.odt", 50);
        watch({"/z"});
        remove("/z/draft.odt");
        now += c.gap;  // no tick in between
        create("/z/draft.odt", 60);
        EXPECT_EQ(files_of(run(5s)).size(), c.reported ? 1u : 0u);
    }
}

TEST_F(AutoSortEngine, FilesPresentAtSetUpAreKnown) {
    put("/z/Existing.PDF", 10);
    watch({"/z"});
    event(WatchKind::renamed_in, "/z/Existing.PDF");
    EXPECT_TRUE(run(5s).empty());
}

// Names differ by letter case alone here: a twin of a known, departed or ignored name is news.
TEST_F(AutoSortEngine, NamesDifferingInLetterCaseAreDistinctFiles) {
    struct Case {
        std::string name;
        std::function<void()> before;  // what the zone knows of the lower-case twin
        std::vector<std::string> arrive;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"beside a file present at set-up", [this] { put("/z/b-6.pdf", 10); },
         {"/z/B-6.PDF"}, {"B-6.PDF"}},
        {"both twins arriving", [] {}, {"/z/b-6.pdf", "/z/B-6.PDF", "/z/FACTURE.PDF"},
         {"B-6.PDF", "FACTURE.PDF", "b-6.pdf"}},
        {"beside a twin that just left",
         [this] {
             put("/z/facture.pdf", 10);
             watch({"/z"});
             remove("/z/facture.pdf");
         },
         {"/z/FACTURE.PDF"}, {"FACTURE.PDF"}},
        {"beside an ignored twin", [this] {
             watch({"/z"});
             engine->ignore({"/z/a.pdf"});
         },
         {"/z/A.pdf", "/z/a.pdf"}, {"A.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.before();
        if (!engine->has_watcher()) watch({"/z"});
        for (const auto& p : c.arrive) create(p, 10);
        std::vector<std::string> names;
        for (const auto& f : files_of(run(5s))) names.push_back(f.name);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.reported);
    }
}

TEST_F(AutoSortEngine, PausingDropsWaitingAndPendingAndArrivalsStaySilent) {
    watch({"/z"});
    rename_in("/z/pending.pdf", 10);
    run(400ms);  // settled, waiting for its cut
    create("/z/waiting.pdf", 10);
    engine->set_paused(true);
    EXPECT_TRUE(engine->status().paused);
    create("/z/while-paused.pdf", 10);
    EXPECT_TRUE(run(5s).empty());
    engine->set_paused(false);
    event(WatchKind::modified, "/z/while-paused.pdf");
    event(WatchKind::created, "/z/while-paused.pdf");
    EXPECT_TRUE(run(5s).empty());
    create("/z/after.pdf", 10);
    auto got = files_of(run(5s));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "after.pdf");
}

TEST_F(AutoSortEngine, IgnoredPathsAreSilent) {
    watch({"/z"});
    rename_in("/z/pending.pdf", 10);
    run(400ms);
    create("/z/waiting.pdf", 10);
    engine->ignore({"/z/back.pdf", "/z/pending.pdf", "/z/waiting.pdf", "/elsewhere/x.pdf"});
    create("/z/back.pdf", 10);
    EXPECT_TRUE(run(5s).empty());
}

// A saved catch-up mark must stay below every file the engine holds and has not reported: the
// status gives, per zone, when the earliest of the files settling or settled but not batched was
// seen, and their paths. A file's own times never count: one moved in keeps old ones.
TEST_F(AutoSortEngine, UnsettledFilesGiveWhenTheyWereSeenUntilReported) {
    watch({"/z", "/desk"});
    auto unsettled = [&] { return engine->status().unsettled; };
    auto paths = [&] { return engine->status().unsettled_paths; };
    auto arrive = [&](const std::string& p, int64_t seen, bool renamed) {
        wall = seen;
        renamed ? rename_in(p, 10) : create(p, 10);
    };
    using Marks = std::map<std::string, int64_t>;
    using Paths = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(unsettled(), Marks{});

    arrive("/z/held.pdf", 800, false);
    fs->busy.insert("/z/held.pdf");
    arrive("/z/settling.pdf", 1000, false);
    arrive("/desk/gone.pdf", 500, false);
    EXPECT_EQ(unsettled(), (Marks{{"/z", 800}, {"/desk", 500}}));
    EXPECT_EQ(paths(), (Paths{{"/z", {"/z/held.pdf", "/z/settling.pdf"}}, {"/desk", {"/desk/gone.pdf"}}}));
    remove("/desk/gone.pdf");
    EXPECT_EQ(unsettled(), (Marks{{"/z", 800}}));

    // Settled and waiting for the batch cut still counts; once reported it no longer does,
    // while the file held open by another program keeps its mark.
    arrive("/z/early.pdf", 1200, true);
    run(400ms);
    EXPECT_EQ(unsettled(), (Marks{{"/z", 800}}));
    auto first = files_of(run(3s));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].seen_ms + first[1].seen_ms, 1000 + 1200);
    EXPECT_EQ(unsettled(), (Marks{{"/z", 800}}));
    EXPECT_EQ(paths(), (Paths{{"/z", {"/z/held.pdf"}}}));
    fs->busy.clear();
    auto held = files_of(run(3s));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].seen_ms, 800);
    EXPECT_EQ(unsettled(), Marks{});
    EXPECT_EQ(paths(), Paths{});

    // Ignored (put back by an undo) or dropped by a pause: nothing held any more.
    arrive("/z/back.pdf", 300, false);
    engine->ignore({"/z/back.pdf"});
    EXPECT_EQ(unsettled(), Marks{});
    arrive("/z/paused.pdf", 400, true);
    run(400ms);
    engine->set_paused(true);
    EXPECT_EQ(unsettled(), Marks{});
}

// The worker sleeps until a settle or a batch cut falls due, and is woken when a file starts
// to wait; a file already known wakes nothing.
TEST_F(AutoSortEngine, NextDueFollowsSettleAndBatchCut) {
    int wakes = 0;
    engine->set_wake([&] { ++wakes; });
    watch({"/z"});
    EXPECT_EQ(engine->next_due(), std::nullopt);
    create("/z/a.pdf", 10);
    Instant arrived = now;
    EXPECT_EQ(wakes, 1);
    event(WatchKind::created, "/z/a.pdf");
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(engine->next_due(), arrived + kCreatedSettle);
    now = arrived + kCreatedSettle;
    EXPECT_TRUE(engine->tick().empty());
    EXPECT_EQ(engine->next_due(), now + kBatchQuiet);
    now += kBatchQuiet;
    EXPECT_EQ(engine->tick().size(), 1u);
    EXPECT_EQ(engine->next_due(), std::nullopt);
}

TEST_F(AutoSortEngine, ZoneSetUp) {
    dir("/z/Sub");
    unwatchable.insert("/z/Sub");
    put("/z/file.txt", 3);
    auto r = engine->set_zones({"/z", "/z/", "/z//", "/missing", "/z/file.txt", "", "/z/Sub", "/desk"});
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value(), (std::vector<std::string>{"/z", "/desk"}));
    auto st = engine->status();
    std::set<std::string> zones(st.zones.begin(), st.zones.end());
    EXPECT_EQ(zones, (std::set<std::string>{"/z", "/desk"}));
    EXPECT_FALSE(st.paused);

    // A file in the second spelling's folder belongs to the first spelling's zone.
    create("/z/a.pdf", 9);
    auto got = run(5s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].batch.zone, "/z");
}

TEST_F(AutoSortEngine, NewZoneListKeepsZonesInBothListsAndEmptyListDropsTheWatcher) {
    dir("/desk");
    put("/desk/there.pdf", 4);
    watch({"/z"});
    EXPECT_TRUE(engine->has_watcher());
    create("/z/waiting.pdf", 10);
    rename_in("/z/pending.pdf", 10);
    run(400ms);  // pending.pdf settled, not yet cut
    watch({"/z/", "/desk"});
    // The new watcher runs; the old one was stopped only once the new one watched.
    EXPECT_EQ(watchers_made, 2);
    EXPECT_FALSE(last_stopped());
    EXPECT_TRUE(stopped[1]);
    // The zone in both lists keeps its waiting and pending files, under the new spelling;
    // the new zone starts from what is in it now.
    auto kept = run(5s);
    ASSERT_FALSE(kept.empty());
    for (auto& t : kept) EXPECT_EQ(t.batch.zone, "/z/");
    std::set<std::string> names;
    for (auto& f : files_of(kept)) names.insert(f.name);
    EXPECT_EQ(names, (std::set<std::string>{"pending.pdf", "waiting.pdf"}));
    EXPECT_EQ(files_of(kept).size(), 2u);
    // What was in the new zone before it was watched stays known.
    event(WatchKind::created, "/desk/there.pdf");
    EXPECT_TRUE(run(5s).empty());

    auto r = engine->set_zones({});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r.value().empty());
    EXPECT_FALSE(engine->has_watcher());
    EXPECT_TRUE(last_stopped());
    EXPECT_TRUE(engine->status().zones.empty());
    create("/z/later.pdf", 10);
    EXPECT_TRUE(run(5s).empty());
}

// The zones set again (a page reloaded, another zone added) while files arrive: none is lost.
TEST_F(AutoSortEngine, FilesArrivingWhileTheZonesAreSetAgainAreAllReported) {
    watch({"/z"});
    // On disk, its event still on its way when the zones are set again.
    put("/z/in-flight.pdf", 5);
    // On disk, its event left unread in the old watcher's queue when it stopped.
    put("/z/unread.pdf", 6);
    dir("/d");
    put("/d/old.pdf", 1);
    // Comes into the new zone after its listing, before its watch: no event of its own.
    std::function<void()> between = [this] { put("/d/between.pdf", 7); };
    fs->on_list = [&](const std::string& folder) {
        if (folder == "/d" && between) std::exchange(between, nullptr)();
    };
    watch({"/z", "/d"});
    fs->on_list = nullptr;
    event(WatchKind::created, "/z/in-flight.pdf");
    std::set<std::string> paths;
    for (auto& f : files_of(run(6s))) paths.insert(f.path);
    EXPECT_EQ(paths, (std::set<std::string>{"/z/in-flight.pdf", "/z/unread.pdf", "/d/between.pdf"}));
}

TEST_F(AutoSortEngine, WatcherThatCannotBeCreatedGivesItsErrorAndKeepsTheZones) {
    factory_error = "Too many open files (os error 24)";
    auto r = engine->set_zones({"/z"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Too many open files (os error 24)");
    EXPECT_EQ(engine->status().zones, (std::vector<std::string>{"/z"}));
}

TEST(AutoSortRecords, JsonKeysInOrder) {
    NewFilesBatch b{"/z", {{"/z/\xC3\xA9t\xC3\xA9.pdf", "\xC3\xA9t\xC3\xA9.pdf", 12, 1700000000123}}};
    EXPECT_EQ(to_json(b).dump(), "{\"zone\":\"/z\",\"files\":[{\"path\":\"/z/\xC3\xA9t\xC3\xA9.pdf\",\"name\":"
                                 "\"\xC3\xA9t\xC3\xA9.pdf\",\"size\":12,\"seenAt\":1700000000123}]}");
    EXPECT_EQ(to_json(AutoWatchStatus{{"/z"}, true, {}, {}}).dump(),
              "{\"zones\":[\"/z\"],\"paused\":true,\"unsettled\":{},\"unsettledPaths\":{}}");
    EXPECT_EQ(to_json(AutoWatchStatus{{"/z"}, false, {{"/z", 1700000000123}}, {{"/z", {"/z/a.pdf"}}}}).dump(),
              "{\"zones\":[\"/z\"],\"paused\":false,\"unsettled\":{\"/z\":1700000000123},"
              "\"unsettledPaths\":{\"/z\":[\"/z/a.pdf\"]}}");
}

}  // namespace
