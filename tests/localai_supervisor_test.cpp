// The model server's supervisor against the stand-in server: starts, keys, crashes, the
// processor fallback, stops, idling out, the device list, and the child-process layer under it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "localai/folder.h"
#include "localai/status.h"
#include "localai/supervisor.h"
#include "localai_support.h"
#include "platform/child_process.h"
#include "platform/listener.h"

namespace vantry {
namespace {

using namespace localai_test;
namespace imp = localai::imp;
using std::chrono::milliseconds;

const std::string kStandin = VANTRY_STANDIN;

// Reads a file of one JSON object per line, in file order. A missing file gives an empty list,
// because `slurp` answers an empty string for it; a malformed line makes the parser throw.
std::vector<json> records(const stdfs::path& file) {
    std::vector<json> out;
    std::istringstream in(slurp(file));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

// Gone, or a zombie waiting for a parent that is not us.
bool process_gone(int pid) {
    // The command name sits in parentheses and may itself hold spaces or parentheses, so the state
    // letter is found from the last ')'. In "123 (sh) Z 1" that is index 7, and the letter is at
    // index 9.
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    auto close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z';
}

// Looks every 10 ms. The process is checked before the clock, so even a zero limit gets one look.
bool gone_within(int pid, milliseconds limit) {
    auto end = Clock::now() + limit;
    while (!process_gone(pid)) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

class Supervisor : public ::testing::Test {
public:
    testing_fs::ScratchDir dir;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    stdfs::path ai = stdfs::path(dir.path()) / "data" / "ai";
    stdfs::path engine = ai / "engine" / "b12428-vulkan";
    // Declared after `dir`, so it is destroyed first, while the folder it works in still exists.
    std::unique_ptr<localai::LocalAiState> state;

    void SetUp() override {
        // If the install fails, the assertion leaves before a state is made, which is why
        // `TearDown` checks for null.
        ASSERT_EQ(std::system((kStandin + " --install-into '" + ai.string() + "'").c_str()), 0);
        make_state();
    }
    void TearDown() override {
        if (state) imp::shutdown(*state);
    }
    // Replaces the state with one on short waits. `tweak` runs after the defaults, so what it sets
    // wins.
    void make_state(const std::function<void(localai::LocalAiEnv&)>& tweak = {}) {
        // The old state is shut down before it is replaced, so that a server it started does not
        // run on into the next table row.
        if (state) imp::shutdown(*state);
        auto env = test_env((stdfs::path(dir.path()) / "data").string(), rec);
        env.waits.health_limit = milliseconds(3000);
        env.waits.health_poll = milliseconds(20);
        // Well under the health limit, so a test can make a model load for longer than the idle
        // limit and still start in time.
        env.waits.idle_limit = milliseconds(400);
        env.waits.idle_check = milliseconds(50);
        env.waits.list_devices = milliseconds(1000);
        if (tweak) tweak(env);
        state = std::make_unique<localai::LocalAiState>(std::move(env));
    }
    // Writes the whole file anew, so a setting from an earlier call is gone unless it is repeated.
    void control(const json& c) { put(engine / "standin.json", c.dump()); }
    std::vector<json> starts() { return records(engine / "standin-starts.jsonl"); }
    Result<uint16_t> start() { return localai::local_ai_start(*state); }
    // A chat request with the given key; the status and body.
    std::pair<int, std::string> chat(uint16_t port, const std::string& key, const std::string& text = "bonjour") {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10, 0);
        httplib::Headers h;
        // An empty key sends no Authorization header at all, which is a different case from
        // sending a wrong key.
        if (!key.empty()) h.emplace("Authorization", "Bearer " + key);
        json body = {{"messages", json::array({json{{"role", "user"}, {"content", text}}})}};
        auto r = c.Post("/v1/chat/completions", h, body.dump(), "application/json");
        // Status 0 stands for no HTTP answer, such as a refused connection or a read timeout.
        if (!r) return {0, ""};
        return {r->status, r->body};
    }
};

TEST_F(Supervisor, StartServesTheScriptedAnswerBehindTheKey) {
    control({{"loadMs", 100}, {"answers", json::array({json{{"content", "OK"}}})}});
    auto port = start();
    ASSERT_TRUE(port) << port.error();
    auto key = localai::local_ai_key(*state);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 64u);
    EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos);
    auto ok = chat(port.value(), *key);
    EXPECT_EQ(ok.first, 200);
    EXPECT_EQ(json::parse(ok.second)["choices"][0]["message"]["content"], "OK");
    EXPECT_EQ(chat(port.value(), "").first, 401);
    // This key has the right length and alphabet, so only a comparison of its value can turn it
    // away.
    EXPECT_EQ(chat(port.value(), std::string(64, '0')).first, 401);

    // The arguments are the engine's, in order, with no key; the key is in the environment.
    auto s = starts();
    ASSERT_EQ(s.size(), 1u);
    auto model = (ai / "models" / "Qwen3-4B-Instruct-2507-Q4_K_M.gguf").string();
    // The whole array is compared, so an extra, missing or moved argument fails the test.
    EXPECT_EQ(s[0]["args"], json::array({"-m", model, "--host", "127.0.0.1", "--port", std::to_string(port.value()), "-c",
                                         "8192", "--parallel", "4", "--kv-unified", "--no-webui", "--no-slots"}));
    EXPECT_EQ(s[0]["keyFrom"], "environment");
    // Only the three standard streams may be open in the server; a descriptor leaked by the parent
    // would show up as a further number.
    EXPECT_EQ(s[0]["fds"], json::array({0, 1, 2}));
    int pid = s[0]["pid"];
    // On Linux other users can normally read a process's command line but not its environment,
    // hence the key must be absent from the first and present in the second.
    std::string cmdline = slurp("/proc/" + std::to_string(pid) + "/cmdline");
    EXPECT_EQ(cmdline.find(*key), std::string::npos);
    std::string environ = slurp("/proc/" + std::to_string(pid) + "/environ");
    EXPECT_NE(environ.find("LLAMA_API_KEY=" + *key), std::string::npos);
    // The mask drops the set-id and sticky bits, leaving the read, write and execute bits to
    // compare with owner-only access.
    EXPECT_EQ(stdfs::status(ai / "server.log").permissions() & stdfs::perms::all, stdfs::perms(0600));
    EXPECT_EQ(slurp(ai / "server.log").find(*key), std::string::npos);

    // A second start reuses it; a stop ends it and forgets the key.
    EXPECT_EQ(start().value(), port.value());
    EXPECT_EQ(starts().size(), 1u);
    auto st = localai::local_ai_status(*state).value();
    EXPECT_EQ(st["running"], true);
    EXPECT_EQ(st["port"], port.value());
    localai::local_ai_stop(*state);
    EXPECT_FALSE(localai::local_ai_key(*state));
    // Checked with no waiting: the stop must not return before the process has ended.
    EXPECT_TRUE(process_gone(pid));
}

TEST_F(Supervisor, StrayLlamaVariablesNeverReachTheServer) {
    ::setenv("LLAMA_ARG_HOST", "0.0.0.0", 1);
    ::setenv("LLAMA_API_KEY", "stale", 1);
    // The result is kept and asserted only after both variables are unset, so a failure here
    // cannot leak them into later tests.
    auto port = start();
    ::unsetenv("LLAMA_ARG_HOST");
    ::unsetenv("LLAMA_API_KEY");
    ASSERT_TRUE(port) << port.error();
    int pid = starts()[0]["pid"];
    std::string environ = slurp("/proc/" + std::to_string(pid) + "/environ");
    EXPECT_EQ(environ.find("LLAMA_ARG_HOST"), std::string::npos);
    // The old value is searched for, not the name, since the server's environment rightly holds
    // LLAMA_API_KEY with the new key.
    EXPECT_EQ(environ.find("stale"), std::string::npos);
}

TEST_F(Supervisor, TwoStartsAtOnceSpawnOnce) {
    std::promise<Result<uint16_t>> a, b;
    // Both starts are submitted before either result is waited for, so the second request is in
    // before the first is known to be done.
    state->op_lock.submit([&] { a.set_value(start()); });
    state->op_lock.submit([&] { b.set_value(start()); });
    // Both results are collected before any assertion, so an early return cannot leave a task
    // writing to a promise that is gone.
    auto pa = a.get_future().get(), pb = b.get_future().get();
    ASSERT_TRUE(pa);
    ASSERT_TRUE(pb);
    EXPECT_EQ(pa.value(), pb.value());
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(Supervisor, CrashedServerIsReplacedWithANewPortAndKey) {
    // The crash comes 380 ms after loading ends, which leaves the first start time to see a
    // healthy server and succeed.
    control({{"loadMs", 20}, {"crashAfterMs", 400}});
    auto first = start();
    ASSERT_TRUE(first);
    auto key = localai::local_ai_key(*state);
    // The whole process has ended once the kernel reports it (a zombie leader may still wait for
    // its threads).
    for (int i = 0; i < 300 && imp::running_port(*state); ++i) std::this_thread::sleep_for(milliseconds(10));
    // Still in the slot, but not running.
    auto st = localai::local_ai_status(*state).value();
    EXPECT_EQ(st["running"], false);
    EXPECT_TRUE(st["port"].is_null());
    // A crash alone does not clear the key, unlike a stop; it changes only when the next start
    // replaces the dead server.
    EXPECT_EQ(localai::local_ai_key(*state), key);
    // Drops `crashAfterMs`, so the replacement stays up.
    control({{"loadMs", 20}});
    auto second = start();
    ASSERT_TRUE(second);
    EXPECT_NE(second.value(), first.value());
    EXPECT_NE(localai::local_ai_key(*state), key);
    EXPECT_EQ(starts().size(), 2u);
}

TEST_F(Supervisor, AdapterFailureFallsBackToTheProcessor) {
    struct Row {
        const char* name;
        std::string line;
        std::string detail;
    };
    // The prefix has 25 characters, so the line has 525. The expected detail is its first 160,
    // that is the prefix and 135 times 'v', taken from the last line that is not blank.
    std::string long_line = "ggml_vulkan: device lost " + std::string(500, 'v');
    std::vector<Row> rows = {
        {"a plain failure line", "ggml_vulkan: device lost", "ggml_vulkan: device lost"},
        {"a long line then blank lines", long_line + "\n\n   \n", long_line.substr(0, 160)},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        localai::local_ai_stop(*state);
        // A `gpu-off` left by the previous row would make this row start without the adapter at
        // once, with one spawn instead of two.
        stdfs::remove(ai / "gpu-off");
        stdfs::remove(engine / "standin-starts.jsonl");
        put(ai / "device.txt", "Old GPU");
        control({{"loadMs", 20}, {"gpuFailLine", row.line}});
        auto port = start();
        ASSERT_TRUE(port) << port.error();  // the second attempt, without the adapter
        // The file holds the reason as well as marking the adapter as off.
        EXPECT_EQ(slurp(ai / "gpu-off"), "start_failed:" + row.detail);
        EXPECT_FALSE(stdfs::exists(ai / "device.txt"));
        auto s = starts();
        ASSERT_EQ(s.size(), 2u);
        // The search runs over the serialized array. The first attempt names no device and leaves
        // the choice to the engine; the second ends in "none".
        EXPECT_EQ(s[0]["args"].dump().find("--device"), std::string::npos);
        EXPECT_EQ(s[1]["args"].back(), "none");
        // The retry takes a fresh port instead of reusing the one of the failed attempt.
        EXPECT_NE(s[0]["port"], s[1]["port"]);
        // From now on every start is without the adapter, and no adapter is reported.
        localai::local_ai_stop(*state);
        ASSERT_TRUE(start());
        EXPECT_EQ(starts().back()["args"].back(), "none");
        EXPECT_FALSE(imp::detect_gpu(*state));
    }
}

TEST_F(Supervisor, StartFailures) {
    struct Row {
        const char* name;
        std::function<void(Supervisor&)> arrange;
        // Compared as a prefix of the real error, so a row may leave the tail open, as the last
        // one does with "start_failed:".
        std::string error;
        // Two spawns mean the adapter attempt and the processor retry both ran; none means the
        // start was refused before a server was launched.
        size_t spawns;
        bool gpu_off;
    };
    // In the row lacking two flags, `helpOmits` lists --no-slots first, yet --no-webui is the one
    // named: the order of the server's arguments decides, not that of the setting.
    std::vector<Row> rows = {
        {"never healthy: given up at the limit, twice", [](Supervisor& t) { t.control({{"neverHealthy", true}}); },
         "start_failed:main: server is listening on http", 2, false},
        {"not executable: blocked, no fallback",
         [](Supervisor& t) { stdfs::permissions(t.engine / "llama-server.exe", stdfs::perms(0644)); }, "blocked", 0, false},
        {"model marker missing", [](Supervisor& t) { stdfs::remove(t.ai / "models" / "Qwen3-4B-Instruct-2507-Q4_K_M.gguf.ok"); },
         "not_installed", 0, false},
        {"engine marker missing", [](Supervisor& t) { stdfs::remove(t.engine / "engine.ok"); }, "not_installed", 0, false},
        {"a build without --kv-unified: too old, with the build needed, never spawned",
         [](Supervisor& t) { t.control({{"helpOmits", {"--kv-unified"}}}); }, "engine_old:b12428:--kv-unified", 0, false},
        {"a build without --no-slots nor --no-webui: the first one lacking is named",
         [](Supervisor& t) { t.control({{"helpOmits", {"--no-slots", "--no-webui"}}}); }, "engine_old:b12428:--no-webui", 0,
         false},
        // Another process answers /health on the port, as one that took it first would: here a
        // server the engine leaves running beside itself. Never trusted, on either attempt.
        {"port answered by another process", [](Supervisor& t) {
             stdfs::rename(t.engine / "llama-server.exe", t.engine / "impostor");
             put(t.engine / "llama-server.exe", "#!/bin/sh\n./impostor \"$@\" &\nwait\n");
             // The file just written has no execute bit; without this the row would end as
             // "blocked" and never reach the port check.
             stdfs::permissions(t.engine / "llama-server.exe", stdfs::perms(0755));
         },
         "start_failed:", 2, false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows delete markers, change permissions and swap the executable, so the whole tree is
        // rebuilt for each one.
        stdfs::remove_all(ai);
        ASSERT_EQ(std::system((kStandin + " --install-into '" + ai.string() + "'").c_str()), 0);
        // The row that never gets healthy waits out this limit twice, so 600 ms costs it 1.2 s
        // where the fixture's 3000 ms would cost 6 s.
        make_state([](auto& env) { env.waits.health_limit = milliseconds(600); });
        row.arrange(*this);
        auto st = start();
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error().substr(0, row.error.size()), row.error);
        auto s = stdfs::exists(engine / "standin-starts.jsonl") ? starts() : std::vector<json>{};
        EXPECT_EQ(s.size(), row.spawns);
        // A failed start may leave nothing running. In the port row the recorded process is the
        // one behind the script, so ending the script alone would not pass.
        for (auto& r : s) EXPECT_TRUE(gone_within(r["pid"], milliseconds(1000)));
        EXPECT_EQ(stdfs::exists(ai / "gpu-off"), row.gpu_off);
        EXPECT_FALSE(localai::local_ai_key(*state));
    }
}

// Any failed start on the adapter is tried once more on the processor, but only a failure the
// log puts on the adapter keeps it off for the later starts.
TEST_F(Supervisor, OnlyAnAdapterFailureKeepsTheAdapterOff) {
    struct Row {
        const char* name;
        std::function<void(Supervisor&)> arrange;
        bool gpu_off;
    };
    // The engine's first start with a port finds it taken by another server, as a program
    // that grabbed it between our look and the server's bind would.
    auto squat = [](Supervisor& t) {
        stdfs::rename(t.engine / "llama-server.exe", t.engine / "real");
        stdfs::create_directories(t.engine / "squat");
        // A call without --port goes straight to the real program. The first call with one starts
        // a squatter on that port, waits up to 30 s (600 times 0.05 s) for it to listen, then runs
        // the real server into the taken port; the `squatted` marker keeps later starts free of
        // this. The squatter runs in its own folder, so its start is not counted among the
        // engine's, and `exec` keeps the process id the supervisor knows.
        put(t.engine / "llama-server.exe",
            "#!/bin/sh\n"
            "port=; prev=\n"
            "for a in \"$@\"; do [ \"$prev\" = --port ] && port=$a; prev=$a; done\n"
            "if [ -n \"$port\" ] && [ ! -e squatted ]; then\n"
            "  touch squatted\n"
            "  (cd squat && exec ../real --port \"$port\" >listening.log 2>&1) &\n"
            "  echo $! >squatter.pid\n"
            "  i=0; until grep -q listening squat/listening.log 2>/dev/null || [ $i -gt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
            "fi\n"
            "exec ./real \"$@\"\n");
        stdfs::permissions(t.engine / "llama-server.exe", stdfs::perms(0755));
    };
    std::vector<Row> rows = {
        {"the log names an adapter failure",
         [](Supervisor& t) { t.control({{"loadMs", 20}, {"gpuFailLine", "ggml_vulkan: Device memory allocation of size 4096 failed."}}); },
         true},
        {"the port was taken", squat, false},
        {"the server died naming no device",
         [](Supervisor& t) { t.control({{"loadMs", 20}, {"gpuFailLine", "Segmentation fault (core dumped)"}}); }, false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        stdfs::remove_all(ai);
        ASSERT_EQ(std::system((kStandin + " --install-into '" + ai.string() + "'").c_str()), 0);
        make_state();
        // A cached adapter name, to see whether the failed start throws it away.
        put(ai / "device.txt", "Test GPU");
        row.arrange(*this);
        auto port = start();
        std::string squatter = slurp(engine / "squatter.pid");
        // Killed before the assertions, so a failing one cannot leave the squatter running. Only
        // the squatting row writes this file.
        if (!squatter.empty()) ::kill(std::stoi(squatter), SIGKILL);
        ASSERT_TRUE(port) << port.error();
        auto s = starts();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0]["args"].dump().find("--device"), std::string::npos);
        EXPECT_EQ(s[1]["args"].back(), "none");
        EXPECT_EQ(stdfs::exists(ai / "gpu-off"), row.gpu_off);
        // The cached name goes only together with the adapter; after any other failure it stays
        // valid.
        EXPECT_EQ(stdfs::exists(ai / "device.txt"), !row.gpu_off);
        // The next start tries the adapter again unless it was switched off.
        localai::local_ai_stop(*state);
        (void)start();
        // The result of that start is not looked at, because the number of records depends on the
        // row: the server that dies naming no device fails on the adapter again and is retried,
        // giving a fourth. Only the third, the first attempt of the new start, matters.
        ASSERT_GE(starts().size(), 3u);
        EXPECT_EQ(starts()[2]["args"].dump().find("--device") != std::string::npos, row.gpu_off);
    }
}

TEST(SupervisorLog, NamesAnAdapterFailureOnlyWhenALineSaysSo) {
    struct Row {
        const char* log;
        bool device_error;
    };
    // The first two logs mention Vulkan without any failure of it, so the name of the backend
    // alone must not count. A crash with no device in its message does not count either.
    const Row rows[] = {
        {"ggml_vulkan: Found 1 Vulkan devices:\nmain: couldn't bind HTTP server socket, hostname: 127.0.0.1, port: 8080\n", false},
        {"main: loading model on Vulkan0\nmain: server is listening on http://127.0.0.1:8080\n", false},
        {"terminate called after throwing an instance of 'vk::DeviceLostError'\n", true},
        {"ggml_backend_cuda_buffer_type_alloc_buffer: allocating 512.00 MiB on device 0: cudaMalloc failed: out of memory\n", true},
        {"llama_model_load: error loading model: ErrorOutOfDeviceMemory\r\n", true},
        {"Segmentation fault (core dumped)\n", false},
        {"", false},
    };
    for (const auto& row : rows) EXPECT_EQ(imp::names_device_error(row.log), row.device_error) << row.log;
}

TEST_F(Supervisor, AStopDuringAStartIsNotAnAdapterFailure) {
    control({{"neverHealthy", true}});
    // The start blocks for as long as the server is not healthy, so it runs on another thread and
    // this one is free to stop it.
    auto running = std::async(std::launch::async, [&] { return start(); });
    auto record = engine / "standin-starts.jsonl";
    for (int i = 0; i < 300 && slurp(record).empty(); ++i) std::this_thread::sleep_for(milliseconds(10));
    localai::local_ai_stop(*state);
    auto st = running.get();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().rfind("start_failed:", 0), 0u);
    EXPECT_FALSE(stdfs::exists(ai / "gpu-off"));
    // One record only: a start that was stopped on purpose is not retried on the processor.
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(Supervisor, IdleServerIsStoppedAndTheNextStartSpawnsAnew) {
    control({{"loadMs", 0}});
    imp::spawn_idle_watcher(*state);
    ASSERT_TRUE(start());
    int pid = starts()[0]["pid"];
    // With a 400 ms idle limit checked every 50 ms, the 3 s allowed here leave wide room for a
    // slow machine.
    ASSERT_TRUE(gone_within(pid, milliseconds(3000)));
    EXPECT_FALSE(localai::local_ai_key(*state));
    auto again = start();
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(starts().size(), 2u);
}

TEST_F(Supervisor, AServerStillLoadingIsNotIdle) {
    // The model takes longer to load than the idle limit: the start still gets its server.
    control({{"loadMs", 1200}});
    imp::spawn_idle_watcher(*state);
    // Loading takes 1200 ms, three times the idle limit but below the 3000 ms health limit, so
    // only the idle watcher could spoil this start.
    auto port = start();
    ASSERT_TRUE(port) << port.error();
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(Supervisor, ExitStopsTheServer) {
    ASSERT_TRUE(start());
    int pid = starts()[0]["pid"];
    // `TearDown` shuts the same state down again, so a second shutdown has to be harmless.
    imp::shutdown(*state);
    EXPECT_TRUE(process_gone(pid));
}

TEST_F(Supervisor, AdapterName) {
    struct Row {
        std::string list;
        std::optional<std::string> name;
    };
    // The memory sizes in parentheses are cut off, and lines such as "Other: x" are passed over.
    // The first adapter line decides: when it has no name, the answer is none even though a named
    // adapter follows.
    std::vector<Row> rows = {
        {"Available devices:\n  Other: x\n  Vulkan0: AMD Radeon RX 7600 (8176 MiB, 7900 MiB free)\n", "AMD Radeon RX 7600"},
        {"Available devices:\r\n  Vulkan0: Intel Arc\r\n", "Intel Arc"},
        {"Available devices:\n", std::nullopt},
        {"  CUDA0: NVIDIA GeForce RTX 4070 (12281 MiB, 11000 MiB free)\n", "NVIDIA GeForce RTX 4070"},
        {"Vulkan0:  (no name)\nCUDA0: Later\n", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& row : rows) EXPECT_EQ(imp::gpu_name_from_list(row.list), row.name) << row.list;

    // Listed once, then cached, an empty cache included.
    control({{"listDevices", json::array({"Available devices:", "  Vulkan0: Test GPU (8192 MiB, 7000 MiB free)"})}});
    EXPECT_EQ(imp::detect_gpu(*state), "Test GPU");
    EXPECT_EQ(slurp(ai / "device.txt"), "Test GPU");
    // A new listing would now hang, so the right name in the status can only come from the cache.
    control({{"listDevicesHang", true}});
    EXPECT_EQ(localai::local_ai_status(*state).value()["gpu"], "Test GPU");
    stdfs::remove(ai / "device.txt");
    control({{"listDevices", json::array({"no devices"})}});
    EXPECT_FALSE(imp::detect_gpu(*state));
    EXPECT_EQ(slurp(ai / "device.txt"), "");
    // `slurp` answers an empty string for a missing file too, so existence is checked separately:
    // an empty file records that no adapter was found.
    EXPECT_TRUE(stdfs::exists(ai / "device.txt"));

    // A listing that hangs is killed at the limit and nothing is written.
    stdfs::remove(ai / "device.txt");
    control({{"listDevicesHang", true}});
    auto t0 = Clock::now();
    EXPECT_FALSE(imp::detect_gpu(*state));
    // The listing limit is 1 s; the looser bound allows for process start and a busy machine while
    // still catching a real hang.
    EXPECT_LT(Clock::now() - t0, milliseconds(5000));
    EXPECT_FALSE(stdfs::exists(ai / "device.txt"));

    // No engine: no adapter, whatever the cache says.
    put(ai / "device.txt", "Cached");
    stdfs::remove(engine / "engine.ok");
    EXPECT_TRUE(localai::local_ai_status(*state).value()["gpu"].is_null());
}

TEST(ChildProcess, AFolderIsNoProgram) {
    testing_fs::ScratchDir dir;
    platform::ChildSpec spec;
    spec.program = dir.path();
    spec.argv = {dir.path()};
    auto r = platform::spawn_child(spec);
    // The failure has to arrive as an error code with no child handle, not as a child that starts
    // and exits at once.
    EXPECT_FALSE(r.child);
    EXPECT_EQ(r.error, EACCES);  // the supervisor answers "blocked", with no fallback
}

TEST(ChildProcess, TheServerDiesWithItsParent) {
    testing_fs::ScratchDir dir;
    platform::ChildSpec spec;
    spec.program = kStandin;
    spec.argv = {kStandin, "--go-between", kStandin, "--port", "0"};
    spec.cwd = dir.path();
    auto go_between = platform::spawn_child(spec).child;
    ASSERT_TRUE(go_between);
    auto pid_file = stdfs::path(dir.path()) / "go-between.pid";
    for (int i = 0; i < 500 && slurp(pid_file).empty(); ++i) std::this_thread::sleep_for(milliseconds(10));
    int server = std::atoi(slurp(pid_file).c_str());
    // `atoi` gives 0 for an empty file, so a wait that ran out fails here, before the number is
    // used as a process id.
    ASSERT_GT(server, 0);
    EXPECT_FALSE(process_gone(server));
    ::kill(go_between->pid(), SIGKILL);
    // SIGKILL cannot be caught, so the go-between had no chance to end the server itself; its
    // death alone must bring the server down.
    EXPECT_TRUE(gone_within(server, milliseconds(1000)));
}

// The listener test the supervisor trusts: the process must hold every socket on the port.
TEST(SoleListener, OnlyTheHolderOfEveryListeningSocket) {
    // Port 0 lets the kernel choose a free port. SO_REUSEPORT has to be set before the bind, and
    // on both sockets, or the second one could not share the port. Answers -1 on failure.
    auto listen_on = [](uint16_t port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 1) != 0) return -1;
        return fd;
    };
    // Asks the kernel for the bound port, since the caller passed 0; it is stored in network byte
    // order and converted.
    auto port_of = [](int fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    };
    int mine = listen_on(0);
    ASSERT_GE(mine, 0);
    const uint16_t port = port_of(mine);
    EXPECT_TRUE(platform::sole_listener(::getpid(), port));
    EXPECT_FALSE(platform::sole_listener(::getppid(), port));  // another process: not the holder

    // A second socket on the same port held by another process (shared with SO_REUSEPORT).
    pid_t other = ::fork();
    // The child holds its socket until it is killed. It leaves with `_exit`, so it never runs on
    // into the test framework's own exit work.
    if (other == 0) {
        int fd = listen_on(port);
        ::pause();
        ::_exit(fd < 0);
    }
    ASSERT_GT(other, 0);
    // The child needs a moment to bind, so this polls for up to 5 s until the second socket shows.
    for (int i = 0; i < 500 && platform::sole_listener(::getpid(), port); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    EXPECT_FALSE(platform::sole_listener(::getpid(), port));
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ::close(mine);
    // The forked child inherited `mine` as well, so the port falls silent only once the child is
    // reaped and the parent's copy is closed, in the order above.
    EXPECT_FALSE(platform::sole_listener(::getpid(), port));  // nobody listens
}

}  // namespace
}  // namespace vantry
