// Install, verify and uninstall on loopback: stages, digests, hostile archives, cancel and
// resume, profile switches, and the system engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <thread>

#include "localai/download.h"
#include "localai/folder.h"
#include "localai/install.h"
#include "localai/status.h"
#include "localai_support.h"
#include "localai_zip.h"
#include "platform/system_info.h"
#include "range_server.h"

namespace vantry {
namespace {

using namespace localai_test;
namespace imp = localai::imp;
using testkit::RangeServer;

// Runs install, status and uninstall against a loopback server and a scratch data folder, then
// reads back what landed on disk, which progress events were recorded and which byte ranges were
// requested. The fixture serves a small zip and two models, and a test that changes sizes, archive
// or environment has to call configure again, because those values are taken up when the state is
// built. Failures are compared by their exact error text. The cancel tests run the install on a
// second thread, hold the server mid-transfer, and set the cancel flag before letting it go on.
constexpr uint64_t MiB = 1 << 20;
const std::string kServerScript = "#!/bin/sh\nexit 0\n";

// The names carry folders on purpose: unpacking drops them, so docs/LICENSE ends up beside the
// server program. The last entry is a bare folder with no content, which must not upset that.
std::vector<ZipEntry> good_entries() {
    return {{"bin/llama-server.exe", kServerScript},
            {"bin/ggml-vulkan.dll", "dll"},
            {"docs/LICENSE", "license"},
            {"bin/", ""}};
}

// Each test gets its own folder, server and recorder. The state is the only part replaced during a
// test, so files and request logs from an earlier configure stay until the test clears them.
class Install : public ::testing::Test {
public:
    testing_fs::ScratchDir dir;
    RangeServer server;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    std::unique_ptr<localai::LocalAiState> state;
    // Built from dir, so it has to be declared after it: members are initialised in declaration
    // order.
    stdfs::path ai = stdfs::path(dir.path()) / "data" / "ai";
    // The odd bytes keep the two sizes distinct and off any round boundary. A test may change
    // them, but must then call configure to serve and expect the new length.
    uint64_t precise_size = 3 * MiB + 5, light_size = 2 * MiB + 9;

    void SetUp() override { configure(); }

    // Zip mode on loopback; `tweak` adjusts the environment before the state is built.
    void configure(std::vector<ZipEntry> entries = good_entries(),
                   const std::function<void(localai::LocalAiEnv&)>& tweak = {}) {
        // The old state goes first, so that two states never exist over the same data folder.
        state.reset();
        auto zip = make_zip(stdfs::path(dir.path()) / "fixture" / "engine.zip", entries);
        server.file("/engine.zip", zip);
        // Models are served by length alone, and virtual_sha256 gives the digest that belongs to
        // the same length, so no large file has to be written for them.
        server.file("/precise.gguf", precise_size);
        server.file("/light.gguf", light_size);
        auto env = test_env((stdfs::path(dir.path()) / "data").string(), rec);
        env.sources.engine.system = false;
        // Size and digest come from the archive just made, so any list of entries passes the
        // download check unless a tweak breaks it.
        env.sources.engine.zip = {server.url("/engine.zip"), zip.size(), testkit::sha256_hex(zip)};
        // The order must match PROFILES: index 0 is precise, index 1 is light.
        env.sources.models = {{server.url("/precise.gguf"), precise_size, testkit::virtual_sha256(precise_size)},
                              {server.url("/light.gguf"), light_size, testkit::virtual_sha256(light_size)}};
        // Runs after the defaults are filled in, so it can override any of them, and before the
        // environment is moved into the state.
        if (tweak) tweak(env);
        state = std::make_unique<localai::LocalAiState>(std::move(env));
    }
    // Without a profile the choice is left to the installer, which takes precise on a fresh
    // folder.
    Status install(std::optional<std::string> profile = std::nullopt) { return localai::local_ai_install(*state, profile); }
    stdfs::path engine() { return ai / "engine" / "b12428-vulkan"; }
    // Joins path and range with a space. A request without a range therefore ends in a space, as
    // in "/light.gguf ", and the expected lists rely on that.
    std::vector<std::string> paths_asked() {
        std::vector<std::string> out;
        for (auto& l : server.log()) out.push_back(l.path + " " + l.range);
        return out;
    }
};

TEST_F(Install, FreshInstallInZipMode) {
    ASSERT_TRUE(install());
    // Verify comes twice because the archive and the model are each checked after their own
    // download.
    EXPECT_EQ(rec->stages(), (std::vector<std::string>{"engine", "verify", "model", "verify", "start"}));
    EXPECT_EQ(rec->events().back().payload, (json{{"stage", "start"}, {"percent", 100.0}, {"downloaded", 0}, {"total", 0}}));
    // The percentage covers the whole install, so it must not drop when one stage gives way to the
    // next.
    double last = 0;
    for (auto& e : rec->events()) {
        EXPECT_GE(e.payload["percent"].get<double>(), last);
        last = e.payload["percent"].get<double>();
    }
    // The marker holds the engine's folder name. Readiness depends on it, and the failure tests
    // check that it is missing.
    EXPECT_EQ(slurp(engine() / "engine.ok"), "b12428-vulkan");
    EXPECT_EQ(slurp(engine() / "llama-server.exe"), kServerScript);
    // Only the server program is made executable; the licence file below gets plain 0644. The mask
    // keeps just the permission bits.
    EXPECT_EQ(stdfs::status(engine() / "llama-server.exe").permissions() & stdfs::perms::all, stdfs::perms(0755));
    EXPECT_EQ(stdfs::status(engine() / "LICENSE").permissions() & stdfs::perms::all, stdfs::perms(0644));
    EXPECT_TRUE(stdfs::exists(engine() / "ggml-vulkan.dll"));
    EXPECT_FALSE(stdfs::exists(ai / "tmp" / "engine.zip"));
    auto model = ai / "models" / "Qwen3-4B-Instruct-2507-Q4_K_M.gguf";
    EXPECT_EQ(stdfs::file_size(model), precise_size);
    // The model's marker records the digest that was checked, in a file of its own beside the
    // model.
    EXPECT_EQ(slurp(imp::marker(model)), testkit::virtual_sha256(precise_size));
    EXPECT_EQ(slurp(ai / "profile.txt"), "precise");
    EXPECT_TRUE(imp::engine_ready(state->env));
    EXPECT_TRUE(imp::model_ready_for(state->env, localai::PROFILES[0]));

    // Already complete: one "start" event, no transfer.
    rec->clear();
    // Events and requests of the first run are both dropped, so the counts below belong to the
    // second run alone.
    server.clear_log();
    ASSERT_TRUE(install());
    EXPECT_EQ(rec->events().size(), 1u);
    EXPECT_TRUE(server.log().empty());
}

// An entry is stored under the last real name in its path, with both slashes and backslashes as
// separators. So "a\..\b.txt" becomes b.txt, and "sub/.." becomes sub, since the dots are no name.
TEST_F(Install, HostileArchiveNamesLandFlatInsideTheEngineFolder) {
    auto entries = good_entries();
    entries.push_back({"../../evil.txt", "evil"});
    entries.push_back({"/abs.txt", "abs"});
    entries.push_back({"a\\..\\b.txt", "b"});
    entries.push_back({"sub/..", "dots"});
    // The third field makes this a symbolic link in the archive, with its target as the content.
    entries.push_back({"link", "/etc/passwd", true});
    configure(entries);
    ASSERT_TRUE(install());
    EXPECT_EQ(slurp(engine() / "evil.txt"), "evil");
    EXPECT_EQ(slurp(engine() / "abs.txt"), "abs");
    EXPECT_EQ(slurp(engine() / "b.txt"), "b");
    EXPECT_EQ(slurp(engine() / "sub"), "dots");
    // Checked before reading, because slurp would follow a real link and show the target's
    // content. The entry must come out as an ordinary file holding the target's path as text.
    EXPECT_FALSE(stdfs::is_symlink(engine() / "link"));
    EXPECT_EQ(slurp(engine() / "link"), "/etc/passwd");
    // These are places the raw names could lead to if joined to a folder: two levels above the
    // engine folder is ai itself, and an absolute name would replace the folder altogether.
    for (auto p : {ai / "evil.txt", ai / "engine" / "evil.txt", stdfs::path(dir.path()) / "evil.txt", stdfs::path("/abs.txt")})
        EXPECT_FALSE(stdfs::exists(p)) << p;
}

TEST_F(Install, FailuresLeaveNothingMarkedReady) {
    // One failing install for each row. An empty tweak is allowed, since configure tests it before
    // the call, and check gets the fixture as an argument because the lambdas capture nothing.
    struct Row {
        const char* name;
        std::vector<ZipEntry> entries;
        std::function<void(localai::LocalAiEnv&)> tweak;
        std::string error;
        std::function<void(Install&)> check;
    };
    std::vector<Row> rows = {
        {"wrong engine digest", good_entries(), [](auto& e) { e.sources.engine.zip.sha256 = std::string(64, '0'); },
         "checksum", [](Install& t) {
             EXPECT_FALSE(stdfs::exists(t.ai / "tmp" / "engine.zip"));
             EXPECT_FALSE(stdfs::exists(t.engine() / "engine.ok"));
         }},
        {"empty digest constant is a failed check, never a skipped one", good_entries(),
         [](auto& e) { e.sources.engine.zip.sha256 = ""; }, "checksum", [](Install&) {}},
        {"wrong model digest", good_entries(), [](auto& e) { e.sources.models[0].sha256 = std::string(64, 'a'); },
         "checksum", [](Install& t) {
             // The engine is finished before the model is fetched, so a bad model leaves the
             // engine ready. What remains is the full model size, which shows that no rejected
             // bytes are counted as held.
             auto model = t.ai / "models" / "Qwen3-4B-Instruct-2507-Q4_K_M.gguf";
             EXPECT_FALSE(stdfs::exists(model));
             EXPECT_FALSE(stdfs::exists(imp::marker(model)));
             EXPECT_TRUE(imp::engine_ready(t.state->env));
             EXPECT_EQ(localai::local_ai_status(*t.state).value()["remainingBytes"], t.precise_size);
         }},
        {"no server program in the archive", {{"bin/other.dll", "x"}}, {}, "blocked",
         [](Install& t) { EXPECT_FALSE(stdfs::exists(t.engine() / "engine.ok")); }},
        {"memory below the floor", good_entries(),
         [](auto& e) { e.total_ram = [] { return std::optional<uint64_t>(uint64_t(6.96 * (1ull << 30))); }; },
         "ram_low:7.0", [](Install& t) { EXPECT_TRUE(t.server.log().empty()); }},
        {"disk too small", good_entries(),
         [](auto& e) { e.volume_free = [](const std::string&) { return std::optional<uint64_t>(1000); }; },
         "disk_full:0.4", [](Install& t) { EXPECT_TRUE(t.server.log().empty()); }},
    };
    // Every row starts with no ai folder and an empty log; otherwise an engine left by an earlier
    // row could hide a failure, and old requests would spoil the rows that expect none.
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        stdfs::remove_all(ai);
        server.clear_log();
        configure(row.entries, row.tweak);
        auto st = install();
        // Asserted rather than expected, because error() has a meaning only after a failure.
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error(), row.error);
        row.check(*this);
    }
}

// Size and digest match the junk, so the download passes its check and the failure comes from
// opening the file as an archive. It is reported with the same "checksum" code.
TEST_F(Install, NotAZipArchive) {
    std::string junk(5000, 'j');
    configure(good_entries(), [&](auto& e) {
        server.file("/junk.zip", junk);
        e.sources.engine.zip = {server.url("/junk.zip"), junk.size(), testkit::sha256_hex(junk)};
    });
    auto st = install();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "checksum");
    EXPECT_FALSE(imp::engine_ready(state->env));
}

TEST_F(Install, MemoryAndDiskFigures) {
    // Production sizes and sources, nothing installed, no free space: the refusal names the
    // need (engine, model and margin); nothing is ever fetched.
    struct Row {
        // Unset means no choice was passed. The rows with "Light" and "" give precise's figure, so
        // names are matched exactly and an unknown one falls back to precise.
        std::optional<std::string> profile;
        std::optional<uint64_t> ram;
        std::string error;
    };
    // The first row has neither enough memory nor any disk space and reports memory, which fixes
    // the order of the two checks. Exactly 7 GiB gets past the memory check, 6.96 does not.
    std::vector<Row> rows = {
        {std::nullopt, uint64_t(6.96 * (1ull << 30)), "ram_low:7.0"},
        {"precise", 7ull << 30, "disk_full:2.8"},  // 2955000998 bytes
        {"light", std::nullopt, "disk_full:1.5"},  // 1565129350 bytes; a failed memory query passes
        {"Light", 16ull << 30, "disk_full:2.8"},
        {"", 16ull << 30, "disk_full:2.8"},
    };
    for (auto& row : rows) {
        auto env = localai::default_env((stdfs::path(dir.path()) / "figures").string(), {});
        env.sources.engine.system = false;
        // Copies the row's value into the lambda, so the environment holds no reference to the
        // row.
        env.total_ram = [r = row.ram] { return r; };
        env.volume_free = [](const std::string&) { return std::optional<uint64_t>(0); };
        localai::LocalAiState s(std::move(env));
        // In GiB this is about 2.75, shown as 2.8, and the light figure is about 1.46, shown as
        // 1.5. Engine and margin are the same in both, so the difference of 1389871648 bytes is
        // that between the two model sizes.
        EXPECT_EQ(imp::remaining_for(s.env, localai::PROFILES[0]) + localai::DISK_MARGIN, 2955000998u);
        EXPECT_EQ(imp::remaining_for(s.env, localai::PROFILES[1]) + localai::DISK_MARGIN, 1565129350u);
        auto st = localai::local_ai_install(s, row.profile);
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error(), row.error);
    }
}

TEST_F(Install, CancelDuringTheEngineDownloadThenResume) {
    // Holds the archive after 100 bytes, so the cancel is sure to arrive in mid-download.
    server.stall_after("/engine.zip", 100);
    // The install blocks until it ends, so it needs a thread of its own while this one watches the
    // server and sets the flag.
    auto running = std::async(std::launch::async, [&] { return install(); });
    while (!server.stalled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto reported = rec->wait_taken_in("engine");
    ASSERT_GT(reported, 0u);
    // Set while the server is still holding back. Released first, the short remainder could arrive
    // and the install finish before the flag was seen.
    state->cancel = true;
    server.release();
    EXPECT_EQ(running.get().error(), "cancelled");
    // Cancelling keeps the partial file, and it must hold at least as many bytes as progress had
    // reported.
    auto held = stdfs::file_size(imp::part_of(ai / "tmp" / "engine.zip"));
    EXPECT_GE(held, reported);

    // A limit that is never reached switches the stall off for the second run.
    server.stall_after("/engine.zip", UINT64_MAX);
    server.release();
    server.clear_log();
    ASSERT_TRUE(install());  // clears the flag
    // The resumed request starts at the first byte not yet held: with 100 bytes in the partial
    // file it asks for "bytes=100-".
    EXPECT_EQ(paths_asked().front(), "/engine.zip bytes=" + std::to_string(held) + "-");
    EXPECT_TRUE(imp::engine_ready(state->env));
}

TEST_F(Install, CancelDuringASegmentedModelDownloadThenResume) {
    // Large enough to be fetched in chunks, unlike the default 3 MiB, which goes in a single
    // request. At 16 MiB a chunk, 130 MiB makes eight full chunks and a ninth of 2 MiB.
    precise_size = 130 * MiB;
    configure();
    ASSERT_TRUE(install("light"));  // the engine first, so that only the model is left
    // Offset of the ninth chunk: 8 times 16 MiB is 134217728.
    uint64_t last_chunk = 8 * imp::CHUNK_SIZE;
    server.stall_after("/precise.gguf", MiB, last_chunk);
    auto running = std::async(std::launch::async, [&] { return install("precise"); });
    auto model = ai / "models" / "Qwen3-4B-Instruct-2507-Q4_K_M.gguf";
    // Waits up to about 20 seconds for both conditions, since the last chunk may stall before the
    // other eight are written to the journal.
    for (int i = 0; i < 2000 && (!server.stalled() || imp::read_done_chunks(model).size() < 8); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(imp::read_done_chunks(model).size(), 8u);
    // The status sees the finished chunks while the stall holds the last one.
    auto during = localai::local_ai_status(*state).value();
    // Only the unfinished chunk is left to fetch. The part of it already sent does not count,
    // because the journal knows finished chunks only.
    EXPECT_EQ(during["profiles"][0]["downloadBytes"], 2 * MiB);
    state->cancel = true;
    server.release();
    EXPECT_EQ(running.get().error(), "cancelled");

    server.stall_after("/precise.gguf", UINT64_MAX);
    server.release();
    server.clear_log();
    ASSERT_TRUE(install("precise"));
    // First a one-byte request, then just the missing chunk, whose last byte is 136314880 - 1.
    // None of the eight finished chunks is asked for again.
    EXPECT_EQ(paths_asked(), (std::vector<std::string>{"/precise.gguf bytes=0-0", "/precise.gguf bytes=134217728-136314879"}));
    EXPECT_FALSE(stdfs::exists(ai / "models" / "Qwen3-1.7B-Q4_K_M.gguf"));  // the switch removed the light model
}

TEST_F(Install, ProfileSwitchRemovesTheOtherModel) {
    ASSERT_TRUE(install());
    auto precise = ai / "models" / "Qwen3-4B-Instruct-2507-Q4_K_M.gguf";
    // Planted by hand, as an interrupted download could leave them, to show that the switch clears
    // the side files as well as the model.
    put(imp::part_of(precise), "leftover");
    put(imp::old_segment_of(precise, 2), "old");
    server.clear_log();
    ASSERT_TRUE(install("light"));
    // One request without a range: the engine is kept and only the new model is fetched.
    EXPECT_EQ(paths_asked(), std::vector<std::string>{"/light.gguf "});
    for (auto p : {precise, imp::marker(precise), imp::part_of(precise), imp::old_segment_of(precise, 2)})
        EXPECT_FALSE(stdfs::exists(p)) << p;
    EXPECT_EQ(slurp(ai / "profile.txt"), "light");
    EXPECT_EQ(imp::active_profile(state->env).id, "light");
}

TEST_F(Install, FastPathReportsAProfileThatCannotBeWritten) {
    ASSERT_TRUE(install());
    stdfs::remove(ai / "profile.txt");
    // A folder in the file's place makes the write fail even though engine and model are complete,
    // so the shortcut for a finished install must still pass the error on.
    stdfs::create_directory(ai / "profile.txt");
    auto st = install("precise");
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "write_failed:Is a directory (os error 21)");
}

TEST_F(Install, Uninstall) {
    ASSERT_TRUE(localai::local_ai_uninstall(*state));  // no folder: nothing to do
    ASSERT_TRUE(install());
    ASSERT_TRUE(localai::local_ai_uninstall(*state));
    // The whole ai folder goes, but the data folder above it stays.
    EXPECT_FALSE(stdfs::exists(ai));
    EXPECT_TRUE(stdfs::exists(ai.parent_path()));
}

TEST_F(Install, SystemEngine) {
    auto bin = stdfs::path(dir.path()) / "bin";
    put(bin / "llama-server", kServerScript);
    stdfs::permissions(bin / "llama-server", stdfs::perms(0755));
    // The first search folder is relative and holds no program, so the engine has to come from the
    // absolute one after it.
    auto relative_only = [&](auto& e) {
        e.sources.engine.system = true;
        e.sources.engine.search_dirs = {"relative/bin", bin.string()};
        // The scratch folder stands in for one root installed.
        e.sources.engine.trusted = [](const std::string&) { return true; };
    };
    configure(good_entries(), relative_only);
    // The engine is found on the system, so the model alone remains to be fetched.
    EXPECT_EQ(localai::local_ai_status(*state).value()["remainingBytes"], precise_size);
    EXPECT_EQ(localai::local_ai_status(*state).value()["engineAvailable"], true);
    ASSERT_TRUE(install());
    EXPECT_EQ(paths_asked(), std::vector<std::string>{"/precise.gguf "});
    // The system program is linked, not copied, under the same .exe name the zip would have given
    // it, and the link holds the resolved path.
    EXPECT_TRUE(stdfs::is_symlink(engine() / "llama-server.exe"));
    EXPECT_EQ(stdfs::read_symlink(engine() / "llama-server.exe"), stdfs::canonical(bin / "llama-server"));
    EXPECT_EQ(slurp(engine() / "engine.ok"), "b12428-vulkan");

    // None present (or not executable): refused before anything is downloaded.
    stdfs::remove_all(ai);
    // Without the execute bits the file no longer counts as an engine, though it still exists.
    stdfs::permissions(bin / "llama-server", stdfs::perms(0644));
    server.clear_log();
    EXPECT_EQ(localai::local_ai_status(*state).value()["engineAvailable"], false);
    auto st = install();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "unsupported:llama-server");
    EXPECT_TRUE(server.log().empty());
}

// Only a program root installed is taken for the engine; one the user (or a page) could have
// written is passed over, even first on the search path, and answers as none found.
TEST_F(Install, SystemEngineMustBeInstalledByRoot) {
    auto writable = stdfs::path(dir.path()) / "bin";
    put(writable / "llama-server", kServerScript);
    stdfs::permissions(writable / "llama-server", stdfs::perms(0755));
    auto system_bin = stdfs::path(dir.path()) / "sysbin";
    stdfs::create_directories(system_bin);
    stdfs::create_symlink("/bin/sh", system_bin / "llama-server");  // resolves into a root-owned tree

    // Captures the list by value, because the returned function runs later, inside configure. The
    // ownership check stays as test_env set it, unlike in the test above.
    auto search = [&](std::vector<std::string> dirs) {
        return [dirs](localai::LocalAiEnv& e) {
            e.sources.engine.system = true;
            e.sources.engine.search_dirs = dirs;
        };
    };
    configure(good_entries(), search({writable.string()}));
    auto st = install();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "unsupported:llama-server");
    EXPECT_FALSE(stdfs::exists(engine() / "llama-server.exe"));
    EXPECT_TRUE(server.log().empty());

    // The rejected folder still comes first, so success shows that the search goes on past it.
    configure(good_entries(), search({writable.string(), system_bin.string()}));
    ASSERT_TRUE(install());
    EXPECT_EQ(stdfs::read_symlink(engine() / "llama-server.exe"), stdfs::canonical("/bin/sh"));
}

TEST(InstalledByRoot, JudgesTheFileAndEveryFolderAbove) {
    testing_fs::ScratchDir dir;
    auto file = stdfs::path(dir.path()) / "prog";
    put(file, kServerScript);
    // The link itself lies in the scratch folder, so its row tells judging the link apart from
    // judging its target.
    stdfs::create_symlink("/bin/sh", stdfs::path(dir.path()) / "to-system");
    struct Row {
        std::string path;
        bool trusted;
    } rows[] = {
        {"/bin/sh", true},                                       // root's, in root's folders
        {file.string(), false},                                  // the scratch folder lies in world-writable /tmp
        {(stdfs::path(dir.path()) / "to-system").string(), true},  // judged where the link leads
        {"/tmp", false},                                         // writable by others
        {(stdfs::path(dir.path()) / "missing").string(), false},
    };
    for (const auto& r : rows) EXPECT_EQ(platform::installed_by_root(r.path), r.trusted) << r.path;
}

}  // namespace
}  // namespace vantry
