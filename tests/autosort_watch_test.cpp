// The engine on real folders: inotify events, the in-use probe, and the commands through
// the dispatcher up to the batch event.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <future>
#include <thread>

#include "autosort/autosort.h"
#include "main/blocking.h"
#include "main/dispatch.h"
#include "platform/file_probe.h"
#include "platform/files.h"
#include "scan_fixture.h"
#include "service_harness.h"

using namespace vantry;
using namespace std::chrono_literals;
using autosort::engine::Engine;
using autosort::engine::NewFile;

namespace {

// Wall-clock milliseconds since the epoch, used to bracket the time the engine stamps on a file. A
// steady clock would not do, since its values cannot be compared with such a stamp.
int64_t wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Ticks the engine until the wait is over; every reported file.
std::vector<NewFile> collect(Engine& engine, std::chrono::milliseconds wait, size_t stop_after = SIZE_MAX) {
    std::vector<NewFile> out;
    auto end = std::chrono::steady_clock::now() + wait;
    // Both limits are checked only between ticks, so one tick that returns several files can push
    // the result past `stop_after`. With the default limit the loop runs for the whole wait, which
    // is how the tests show that nothing was reported.
    while (std::chrono::steady_clock::now() < end && out.size() < stop_after) {
        std::this_thread::sleep_for(100ms);
        // Batches from every zone are flattened into one list, so callers can't tell which zone or
        // tick a file came from.
        for (auto& b : engine.tick()) out.insert(out.end(), b.files.begin(), b.files.end());
    }
    return out;
}

// Each chunk is flushed, so the file is visible on disk at growing sizes while still open. Four
// chunks give 4000 bytes over about 800 ms, and the stream closes only on return, after the last
// pause.
void write_slowly(const std::string& path, int chunks) {
    std::ofstream f(path, std::ios::binary);
    for (int i = 0; i < chunks; ++i) {
        f << std::string(1000, 'a') << std::flush;
        std::this_thread::sleep_for(200ms);
    }
}

TEST(AutoSortWatch, CopiedInFileIsReportedOnceWhenComplete) {
    scan_test::TempTree t;
    // Has to exist before `set_zones`, because files present at that moment count as known and
    // this one is the counterexample to the copied file.
    t.file("already.txt");
    Engine engine;
    auto r = engine.set_zones({t.root()});
    ASSERT_TRUE(r) << r.error();
    write_slowly(t.at("copy.bin"), 4);
    std::ofstream(t.at("already.txt"), std::ios::app) << "more";  // known: never reported
    auto got = collect(engine, 10s, 1);
    // The first collection stops at the first file. This one keeps ticking for its full time, so a
    // second report of copy.bin or a late one of already.txt would land here.
    auto extra = collect(engine, 1500ms);
    ASSERT_EQ(got.size(), 1u);
    // The size proves the report waited for the end of the copy: 4 chunks of 1000 bytes, not the
    // size at one of the pauses.
    EXPECT_EQ(got[0], (NewFile{t.at("copy.bin"), "copy.bin", 4000}));
    EXPECT_TRUE(extra.empty());
}

// The file is written outside the zone and then moved in, so the zone sees a rename and no write
// or close. The zone is also passed with a trailing slash, which must make no difference.
TEST(AutoSortWatch, RenamedInFileIsReported) {
    scan_test::TempTree zone, outside;
    Engine engine;
    ASSERT_TRUE(engine.set_zones({zone.root() + "/"}));
    auto src = outside.file("done.pdf", "%PDF-1.4");
    std::filesystem::rename(src, zone.at("done.pdf"));
    auto got = collect(engine, 10s, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "done.pdf");
    EXPECT_EQ(got[0].size, 8u);
}

// The child opens the file before it is moved, and a descriptor follows the file through a rename,
// so the file arrives in the zone already held. The fork comes before the engine is built, so the
// child inherits none of the engine's descriptors.
TEST(AutoSortWatch, FileHeldOpenByAnotherProcessWaitsForItsRelease) {
    scan_test::TempTree zone, outside;
    auto src = outside.file("held.doc", "content");
    // `ready` tells the parent that the open has happened. `release` keeps the child blocked until
    // end of file, which needs every write end closed; that is why the child closes its own copy
    // first.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = ::open(src.c_str(), O_RDONLY);
        char c = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::close(release[1]);
        (void)!::read(release[0], &c, 1);  // until the parent closes its end
        ::_exit(0);
    }
    ::close(release[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    Engine engine;
    ASSERT_TRUE(engine.set_zones({zone.root()}));
    std::filesystem::rename(src, zone.at("held.doc"));
    // No `stop_after`, so the engine is ticked for the full three seconds with the file held.
    // Closing the pipe and reaping the child afterwards guarantees the descriptor is gone before
    // the next collection starts.
    auto while_held = collect(engine, 3s);
    ::close(release[1]);
    ::waitpid(child, nullptr, 0);
    auto after = collect(engine, 10s, 1);
    EXPECT_TRUE(while_held.empty());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].name, "held.doc");
}

// Runs one sequence against both probes: free, open, free again. The holder here is the test
// process itself, so a probe must count descriptors of its own process too.
TEST(AutoSortInUse, LeaseAndDescriptorScanAgree) {
    scan_test::TempTree t;
    auto path = t.file("doc.txt", "abc");
    using Probe = bool (*)(const std::string&);
    const std::pair<const char*, Probe> probes[] = {{"lease", platform::file_in_use},
                                                    {"descriptor scan", platform::open_in_any_process}};
    for (auto [what, in_use] : probes) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(in_use(path));
        int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(in_use(path));
        ::close(fd);
        EXPECT_FALSE(in_use(path));
        EXPECT_FALSE(in_use(path)) << "the probe must not leave the file held";
    }
}

// One child opens and closes the file without pause while another probes it 100000 times, so that
// opens fall inside a probe. The probing runs in a child so that a fatal signal shows up in its
// exit status and doesn't end the test runner.
TEST(AutoSortInUse, AnotherProcessOpeningTheFileDuringTheProbeIsHarmless) {
    scan_test::TempTree t;
    auto path = t.file("download.pdf", "%PDF");
    // An indexer that keeps opening the fresh download.
    pid_t opener = ::fork();
    ASSERT_GE(opener, 0);
    if (opener == 0) {
        for (;;) {
            int fd = ::open(path.c_str(), O_RDONLY);
            if (fd >= 0) ::close(fd);
        }
    }
    // The prober starts with the default action for every signal, as a fresh program does.
    pid_t prober = ::fork();
    ASSERT_GE(prober, 0);
    if (prober == 0) {
        // The default action of SIGIO ends the process. Resetting it means a handler inherited
        // from the test process can't hide a signal that the probe lets through.
        std::signal(SIGIO, SIG_DFL);
        for (int i = 0; i < 100000; ++i) platform::file_in_use(path);
        // Leaves without running destructors, so the child's copy of the temporary tree can't
        // clean up the folder the other processes still use.
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(prober, &status, 0);
    ::kill(opener, SIGKILL);
    ::waitpid(opener, nullptr, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A window system that records what reaches the pages.
class RecordingBackend final : public fw::Backend {
public:
    void attach(const fw::Context&) override {}
    void run(const std::function<void()>&) override {}
    // Runs the task at once on the calling thread, since `run` is empty and no loop would ever
    // pick it up.
    void post(std::function<void()> task) override { task(); }
    void quit() override {}
    void set_message_handler(fw::PageMessageHandler) override {}
    Status create_window(const fw::WindowConfig&) override { return ok_status(); }
    Result<json> window_op(const std::string&, fw::WindowOp, const json&) override { return json(nullptr); }
    std::vector<std::string> window_labels() override { return {"main"}; }
    void deliver(const std::string& label, const json& message) override {
        // `deliver` may be called from a thread other than the one reading `delivered`, so both
        // sides take `mu`.
        std::lock_guard lock(mu);
        delivered.emplace_back(label, message);
    }
    std::mutex mu;
    std::vector<std::pair<std::string, json>> delivered;
};

using testkit::call;

class WatchScanCommands : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<RecordingBackend>();
        // Taken before ownership moves into the app. The pointer stays usable only as long as
        // `app` lives.
        pages = backend.get();
        fw::AppBuilder builder;
        builder.manage<autosort::AutoSortState>(std::make_shared<autosort::AutoSortState>());
        builder.command_handler(dispatch_command);
        app = builder.build(fw::Context{}, std::move(backend));
        // Events reach only windows that listen, so this has to come before a test sets its zones,
        // or the batch event would never be recorded.
        app->listen("main", autosort::kNewFilesEvent);
    }
    // Returns at the first delivery of any event, or empty-handed at the deadline, and then keeps
    // only the payloads of the batch event. It doesn't wait for a second batch.
    std::vector<json> batches_received(std::chrono::milliseconds wait) {
        auto end = std::chrono::steady_clock::now() + wait;
        for (;;) {
            {
                // The inner scope drops the lock before the sleep; holding it would block
                // `deliver` for most of the wait.
                std::lock_guard lock(pages->mu);
                if (!pages->delivered.empty() || std::chrono::steady_clock::now() >= end) {
                    std::vector<json> out;
                    for (auto& [label, msg] : pages->delivered)
                        if (msg["event"] == autosort::kNewFilesEvent) out.push_back(msg["payload"]);
                    return out;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    RecordingBackend* pages = nullptr;
    std::unique_ptr<fw::App> app;
};

TEST_F(WatchScanCommands, WatchCommandsAndTheBatchEvent) {
    scan_test::TempTree zone;
    // One real folder and one that doesn't exist: the call still succeeds, and the answer lists
    // only the zone that was accepted.
    auto set = call(*app, "auto_watch_set", {{"zones", {zone.root(), zone.at("missing")}}});
    ASSERT_TRUE(set) << set.error();
    EXPECT_EQ(set.value(), json({zone.root()}));

    auto status = call(*app, "auto_watch_status", json::object());
    ASSERT_TRUE(status);
    EXPECT_EQ(status.value(), json({{"zones", {zone.root()}}, {"paused", false}, {"unsettled", json::object()},
                                    {"unsettledPaths", json::object()}}));

    auto bad = call(*app, "auto_watch_pause", {{"paused", "true"}});
    ASSERT_FALSE(bad);
    // `rfind` with position 0 tests for a prefix. The text after the colon is left open, so only
    // the argument and command names are fixed here.
    EXPECT_EQ(bad.error().rfind("invalid args `paused` for command `auto_watch_pause`: ", 0), 0u) << bad.error();

    // The path is ignored before the file exists. restored.txt is then created ahead of
    // arrived.txt, and its absence from the batch shows the ignore worked.
    auto ignored = call(*app, "auto_watch_ignore", {{"paths", {zone.at("restored.txt")}}});
    ASSERT_TRUE(ignored);
    EXPECT_TRUE(ignored.value().is_null());

    zone.file("restored.txt", "back from an undo");
    const int64_t before = wall_ms();
    zone.file("arrived.txt", "hello");
    // While it settles, the status gives when it was seen, for the page's catch-up mark.
    json held;
    // Polls without a pause because the unsettled entry exists only until the file is reported.
    // `held` stays null until the zone appears in the status.
    for (auto end = std::chrono::steady_clock::now() + 5s; held.is_null() && std::chrono::steady_clock::now() < end;) {
        auto st = call(*app, "auto_watch_status", json::object());
        if (st && st.value()["unsettled"].contains(zone.root())) held = st.value()["unsettled"][zone.root()];
    }
    const int64_t after = wall_ms();
    ASSERT_FALSE(held.is_null());
    EXPECT_GE(held.get<int64_t>(), before);
    EXPECT_LE(held.get<int64_t>(), after);
    auto batches = batches_received(10s);
    ASSERT_EQ(batches.size(), 1u);
    // `seenAt` must equal the value read from the status earlier, so the page can match the two.
    // Size 5 is the length of "hello".
    EXPECT_EQ(batches[0], json({{"zone", zone.root()},
                                {"files",
                                 {{{"path", zone.at("arrived.txt")}, {"name", "arrived.txt"}, {"size", 5}, {"seenAt", held}}}}}));

    auto paused = call(*app, "auto_watch_pause", {{"paused", true}});
    ASSERT_TRUE(paused);
    EXPECT_TRUE(paused.value().is_null());
    EXPECT_EQ(call(*app, "auto_watch_set", {{"zones", json::array()}}).value(), json::array());
}

TEST_F(WatchScanCommands, ScanAndHashCommands) {
    scan_test::TempTree t;
    auto file = t.file("a.txt", "abc");
    t.file("b.PDF");
    t.file("Thumbs.db");
    t.hide("", "Thumbs.db\n");
    // Opening a FIFO for reading normally blocks until a writer appears, so a command that treated
    // it as a plain file could hang here.
    auto fifo = t.at("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Answers keep the order of the paths, and one that can't be hashed gives null in its place
    // without failing the call.
    auto hashes = call(*app, "hash_files", {{"paths", {file, fifo, t.at("missing")}}});
    ASSERT_TRUE(hashes) << hashes.error();
    EXPECT_EQ(hashes.value(),
              json({"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", nullptr, nullptr}));

    auto inv = call(*app, "scan_directory_inventory", {{"path", t.root()}});
    ASSERT_TRUE(inv) << inv.error();
    EXPECT_EQ(inv.value()["total_elements"], 3);  // a.txt, b.PDF and the FIFO
    auto missing = call(*app, "scan_directory_inventory", {{"path", t.at("nope")}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Le chemin n'existe pas: " + t.at("nope"));

    // The name comes back in lower case although the list has "Thumbs.db". A missing folder gives
    // an empty list here, whereas the inventory answers with an error.
    EXPECT_EQ(call(*app, "hidden_names", {{"path", t.root()}}).value(), json({"thumbs.db"}));
    EXPECT_EQ(call(*app, "hidden_names", {{"path", t.at("nope")}}).value(), json::array());
    // One result per path, in order. Extensions are folded to lower case, so b.PDF counts as
    // "pdf", and the FIFO, having no extension, falls under the empty key.
    auto counts = call(*app, "folder_format_counts", {{"paths", {t.root(), t.at("nope")}}});
    ASSERT_TRUE(counts) << counts.error();
    ASSERT_EQ(counts.value().size(), 2u);
    // Key order carries no meaning.
    EXPECT_EQ((counts.value()[0].get<std::map<std::string, int>>()),
              (std::map<std::string, int>{{"txt", 1}, {"pdf", 1}, {"", 1}}));
    EXPECT_EQ(counts.value()[1], json::object());
    EXPECT_EQ(call(*app, "folder_format_counts", {{"paths", json::array()}}).value(), json::array());

    auto no_paths = call(*app, "hash_files", json::object());
    ASSERT_FALSE(no_paths);
    EXPECT_EQ(no_paths.error(),
              "invalid args `paths` for command `hash_files`: command hash_files missing required key paths");
}

TEST_F(WatchScanCommands, BlockingTaskThatFailsStillAnswersWithItsPrefix) {
    // Shared so that the reply callback can own it beyond this scope. A second answer would make
    // `set_value` throw, as a promise takes one value.
    auto promise = std::make_shared<std::promise<Result<json>>>();
    auto fut = promise->get_future();
    fw::Invocation inv;
    inv.name = "scan_directory_inventory";
    inv.reply = std::make_shared<fw::Responder>([promise](Result<json> r) { promise->set_value(std::move(r)); });
    // The task throws where it could have returned an error. The pool has to catch that and answer
    // with the prefix joined directly to the exception's text.
    cmd::answer_from_blocking_pool(*app, inv, "scan_failed:", []() -> Result<json> {
        throw std::runtime_error("out of file handles");
    });
    ASSERT_EQ(fut.wait_for(10s), std::future_status::ready);
    auto r = fut.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "scan_failed:out of file handles");
}

}  // namespace
