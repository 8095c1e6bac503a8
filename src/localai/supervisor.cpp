/*
 * Runs the model server as a child process whose record lives in state.server, guarded by
 * server_mu. local_ai_start returns the port of a living server or checks the installation and
 * calls spawn_and_wait, at most twice: on the adapter, then on the processor. The record enters
 * the slot before the server is healthy, so a stop, the exit or a new status call can find it
 * while the model loads. stop_server empties the slot, and a start in progress notices that its
 * record is gone and gives up. The idle watcher uses the same path once last_used is old enough.
 */
#include "localai/supervisor.h"

#include <cerrno>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "localai/folder.h"
#include "platform/child_capture.h"
#include "platform/file_handle.h"
#include "platform/http_client.h"
#include "platform/listener.h"
#include "platform/system_info.h"
#include "util/text.h"

namespace vantry::localai {

namespace imp {

namespace {

// ok tells whether the file could be opened. An empty file still counts as read, because inserting
// nothing marks ss as failed and not in; detect_gpu relies on this for an empty device.txt.
std::string read_all(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    ok = static_cast<bool>(in);
    return ss.str();
}

bool is_blank(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') return false;
    return true;
}

// The first 160 characters of the log's last line with visible text; empty when the log
// cannot be read as UTF-8 text.
std::string last_log_line(const fs::path& log) {
    bool ok = false;
    std::string text = read_all(log, ok);
    if (!ok || text::lossy_utf8(text) != text) return {};
    std::string_view rest(text);
    std::string_view last;
    while (!rest.empty()) {
        auto nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!is_blank(line)) last = line;
        // The last line may lack its newline, for instance when the server ended in the middle of
        // writing.
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return text::take_code_points(last, 160);
}

// The program's own environment without any LLAMA_* variable, and our key.
std::vector<std::string> server_environment(const std::string& key) {
    std::vector<std::string> env;
    // Inherited LLAMA_* variables could change the server's settings behind the command line built
    // here.
    for (auto& e : platform::current_environment())
        if (e.rfind("LLAMA_", 0) != 0) env.push_back(e);
    // Must stay the last entry: callers that want no key remove it with pop_back.
    env.push_back("LLAMA_API_KEY=" + key);
    return env;
}

std::string start_error(int code) {
    // "blocked" lacks the "start_failed" prefix, so local_ai_start does not try again on the
    // processor, where the same program would be refused again.
    if (code == EACCES || code == EPERM) return "blocked";
    return "start_failed:" + std::string(std::strerror(code));
}

bool healthy(uint16_t port, Ms timeout) {
    platform::HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(port) + "/health";
    req.timeout_ms = timeout.count();
    req.connect_timeout_ms = timeout.count();
    // A redirect is not followed, so a 3xx answer falls outside the range below and counts as
    // unhealthy.
    req.max_redirects = 0;
    // Stays 0 when no response head arrives, which also counts as unhealthy.
    long status = 0;
    platform::HttpCallbacks cb;
    cb.on_head = [&](const platform::HttpHead& h) { status = h.status; };
    cb.on_body = [](std::string_view) { return true; };
    auto r = platform::http_perform(req, cb);
    return r && status >= 200 && status <= 299;
}

// Options of the server's command line that older builds do not know.
constexpr std::array<std::string_view, 3> NEWER_OPTIONS = {"--kv-unified", "--no-webui", "--no-slots"};

// Whether `option` stands in the text as a whole word (not the start of a longer option).
bool lists_option(std::string_view text, std::string_view option) {
    auto word = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; };
    // A rejected match does not end the search: in "--port-range --port" the first hit is followed
    // by '-', and the second one counts.
    for (size_t at = text.find(option); at != std::string_view::npos; at = text.find(option, at + 1)) {
        size_t end = at + option.size();
        bool starts = at == 0 || !word(text[at - 1]);
        if (starts && (end == text.size() || !word(text[end]))) return true;
    }
    return false;
}

// One try at starting the server: its port, or an error code. stopped keeps local_ai_start from
// starting a second server after somebody deliberately ended the first.
struct Attempt {
    Result<uint16_t> port = Err{""};
    bool stopped = false;  // someone else ended this attempt's server (a stop, the exit)
};

// Makes one start: picks a port and key, empties the log, spawns the child, publishes its record
// and polls until it is healthy, has ended or has run out of time. It must run on the serial
// queue, since it fills the slot without looking at what is there.
Attempt spawn_and_wait(LocalAiState& state, const fs::path& ai, const fs::path& exe, const fs::path& model, bool gpu) {
    const auto& env = state.env;
    auto port = platform::free_loopback_port();
    if (!port) return {Err{"start_failed:" + port.error()}};
    std::string key = new_api_key();
    if (key.empty()) return {Err{"start_failed:no random bytes"}};

    std::error_code ec;
    auto log = platform::FileHandle::open((ai / "server.log").string(), platform::FileHandle::Mode::create_truncate, ec, 0600);
    if (!log) return {Err{io_code(ec)}};
    // The mode given at opening applies to a newly created file; this also narrows a log left by
    // an earlier run.
    if (auto e = log->set_mode(0600)) return {Err{io_code(e)}};

    platform::ChildSpec spec;
    spec.program = exe.string();
    spec.argv = {exe.string(), "-m", model.string(), "--host", "127.0.0.1", "--port", std::to_string(port.value()),
                 "-c", "8192", "--parallel", "4", "--kv-unified", "--no-webui", "--no-slots"};
    // Keeps the server on the processor, whatever adapters the engine finds.
    if (!gpu) spec.argv.insert(spec.argv.end(), {"--device", "none"});
    spec.env = server_environment(key);
    spec.stdout_fd = log->fd();
    spec.stderr_fd = log->fd();
    spec.cwd = exe.has_parent_path() ? exe.parent_path().string() : ".";
    spec.new_process_group = true;
    auto spawned = platform::spawn_child(spec);
    // The child writes through its own copies of the descriptor, so ours is not needed after the
    // spawn.
    log.reset();
    if (!spawned.child) return {Err{start_error(spawned.error)}};

    auto server = std::make_unique<Server>();
    server->child = std::move(spawned.child);
    server->api_key = key;
    server->last_used = env.now();
    server->port = port.value();
    // Kept for comparing addresses only. Once the record is in the slot, stop_server may destroy
    // it at any moment, so it is reached through state.server under the lock and never through
    // this pointer.
    const Server* ours = server.get();
    {
        std::lock_guard lock(state.server_mu);
        state.server = std::move(server);
    }

    auto started = Clock::now();
    for (;;) {
        bool impostor = false;
        // Asked without the lock, as the request may take up to its full timeout.
        if (healthy(port.value(), env.waits.health_request)) {
            // Whoever answered must be our own child, alone on the port: a process that took the
            // port first would otherwise be handed the key and the documents.
            std::lock_guard lock(state.server_mu);
            // The order matters: the slot may have been emptied during the request, and the
            // comparison with ours shields the dereferences after it from a null record.
            if (state.server.get() == ours && !state.server->child->exited() &&
                platform::sole_listener(state.server->child->pid(), port.value())) {
                // Found alive: the idle time counts from here, not from the spawn.
                state.server->last_used = env.now();
                // From here on the idle watcher may stop this server.
                state.server->ready = true;
                return {port.value()};
            }
            // Also reached when the record was taken or the child ended just after the answer. In
            // each case the attempt ends below without further polling.
            impostor = true;
        }
        // The slot is looked at again, since a stop may have come at any point since the last
        // look.
        bool held = false, alive = false;
        {
            std::lock_guard lock(state.server_mu);
            held = state.server.get() == ours;
            alive = held && !state.server->child->exited();
        }
        // The limit is checked between requests, so a start can outlast it by about one poll wait
        // and one health request.
        if (!impostor && alive && Clock::now() - started <= env.waits.health_limit) {
            std::this_thread::sleep_for(env.waits.health_poll);
            continue;
        }
        // Without our record in the slot there is nothing left to stop: whoever took it ends the
        // process.
        if (held) stop_server(state);
        return {Err{"start_failed:" + last_log_line(ai / "server.log")}, !held};
    }
}

}  // namespace

namespace {

// A case-sensitive substring test; the caller passes a lower-cased line and lower-case words.
bool has_any(std::string_view line, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (line.find(w) != std::string_view::npos) return true;
    return false;
}

}  // namespace

bool names_device_error(std::string_view log) {
    // Every start on the adapter names it in passing ("found 1 Vulkan devices"): a failure is
    // a device word and a failure word on one line.
    std::string lower = text::to_lower(std::string(log));
    std::string_view rest(lower);
    while (!rest.empty()) {
        auto nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // "vulkan: device lost" matches both lists. "found 1 vulkan devices" followed by "failed
        // to bind port" on the next line does not, because neither line has both kinds of word.
        if (has_any(line, {"vulkan", "ggml_vk", "vk::", "cuda", "cublas", "rocm", "hipblas", "metal", "sycl", "opencl",
                           "gpu", "device", "vram"}) &&
            has_any(line, {"error", "fail", "lost", "unable", "cannot", "can't", "couldn't", "could not",
                           "out of memory", "abort", "not supported", "unsupported", "invalid", "exception"}))
            return true;
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return false;
}

std::optional<std::string> missing_server_option(const LocalAiEnv& env, const fs::path& exe) {
    platform::ChildSpec spec;
    spec.program = exe.string();
    spec.argv = {spec.program, "--help"};
    spec.env = server_environment("");
    spec.env.pop_back();  // no key for reading the help
    spec.cwd = exe.has_parent_path() ? exe.parent_path().string() : ".";
    spec.new_process_group = true;
    auto out = platform::run_and_capture(spec, env.waits.engine_help, 1 << 20);
    // Not being able to ask is no proof of an old build, so the start goes ahead.
    if (!out || out.value().timed_out) return std::nullopt;
    // The newline keeps the end of one stream from joining the start of the other into a single
    // word, which would hide an option from lists_option.
    std::string text = text::lossy_utf8(out.value().out) + "\n" + text::lossy_utf8(out.value().err);
    // Not a help text we can judge by: the start itself will say what is wrong.
    if (!lists_option(text, "--port")) return std::nullopt;
    for (auto option : NEWER_OPTIONS)
        if (!lists_option(text, option)) return std::string(option);
    return std::nullopt;
}

std::string engine_old_error(std::string_view option) {
    std::string_view build = ENGINE_BUILD;
    // Cuts at the first '-': a build "b100-x" gives "engine_old:b100:--no-slots" when that option
    // is missing. Without a '-' find returns npos and the whole string stays.
    build = build.substr(0, build.find('-'));
    return "engine_old:" + std::string(build) + ":" + std::string(option);
}

std::string new_api_key() {
    unsigned char bytes[32];
    // An empty key signals failure, and spawn_and_wait then refuses to start a server.
    if (!platform::random_bytes(bytes, sizeof bytes)) return {};
    static const char* hex = "0123456789abcdef";
    std::string key;
    // High half first: the byte 0xa3 becomes "a3", so 32 bytes give 64 characters.
    for (unsigned char b : bytes) key += {hex[b >> 4], hex[b & 15]};
    return key;
}

// The record is moved out under the lock and killed after it, so others are not held up by the
// kill. Of two callers at once, one gets the record and the other finds the slot empty and does
// nothing.
void stop_server(LocalAiState& state) {
    std::unique_ptr<Server> taken;
    {
        std::lock_guard lock(state.server_mu);
        taken = std::move(state.server);
    }
    if (taken && taken->child) taken->child->kill();
}

// The order matters. The flag and the first stop come before the queue is joined, so that a start
// still waiting for its health check sees its record gone and returns; otherwise the join could
// last until the health limit.
void shutdown(LocalAiState& state) {
    state.cancel.store(true);
    stop_server(state);
    state.op_lock.shutdown();
    stop_server(state);  // one the last operation may have started
}

std::optional<uint16_t> running_port(LocalAiState& state) {
    std::lock_guard lock(state.server_mu);
    // A server still loading its model is reported too, as ready is not looked at.
    if (state.server && !state.server->child->exited()) return state.server->port;
    return std::nullopt;
}

void spawn_idle_watcher(LocalAiState& state) {
    // A further call leaves the existing watcher in place.
    if (state.idle_watcher.joinable()) return;
    state.idle_watcher = std::jthread([&state](std::stop_token stop) {
        std::mutex mu;
        std::condition_variable_any cv;
        for (;;) {
            {
                std::unique_lock lock(mu);
                // The predicate is always false, so the wait ends by the timeout or by a stop
                // request, which wakes it early. The mutex is local and protects nothing; the
                // condition variable needs one to wait on.
                cv.wait_for(lock, stop, state.env.waits.idle_check, [] { return false; });
                if (stop.stop_requested()) return;
            }
            bool idle = false;
            {
                std::lock_guard lock(state.server_mu);
                idle = state.server && state.server->ready &&
                       state.env.now() - state.server->last_used >= state.env.waits.idle_limit;
            }
            // Outside the block above because stop_server locks server_mu itself, and that mutex
            // is not recursive.
            if (idle) stop_server(state);
        }
    });
}

// Finds the first device in the engine's listing: "Vulkan0: Card X (8192 MiB)" gives "Card X". The
// text from " (" onwards is dropped, and a name that is then empty counts as none.
std::optional<std::string> gpu_name_from_list(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(text::trim(line));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    auto name_after = [](const std::string& line, size_t colon) -> std::optional<std::string> {
        std::string rest = line.substr(colon + 1);
        if (auto paren = rest.find(" ("); paren != std::string::npos) rest.resize(paren);
        std::string name = text::trim(rest);
        if (name.empty()) return std::nullopt;
        return name;
    };
    // All lines are searched for Vulkan0 before another back-end is considered, so it wins even
    // when listed later.
    for (auto& line : lines)
        if (line.rfind("Vulkan0:", 0) == 0) return name_after(line, 7);
    // Linux builds name their first device by back-end: "CUDA0:", "ROCm0:".
    for (auto& line : lines) {
        size_t i = 0;
        while (i < line.size() && ((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= 'a' && line[i] <= 'z'))) ++i;
        // For "CUDA0:" the letters end at i = 4, "0:" matches there and the colon is at 5.
        // "CUDA1:" and a heading such as "Available devices:" do not match.
        if (i > 0 && line.compare(i, 2, "0:") == 0) return name_after(line, i + 1);
    }
    return std::nullopt;
}

// Answers from the cheapest source first: the "gpu-off" mark, then device.txt, and only then a run
// of the engine.
std::optional<std::string> detect_gpu(LocalAiState& state) {
    const auto& env = state.env;
    auto ai = ai_dir(env);
    if (!ai) return std::nullopt;
    std::error_code ec;
    if (fs::exists(ai.value() / "gpu-off", ec)) return std::nullopt;
    bool ok = false;
    std::string cached = read_all(ai.value() / "device.txt", ok);
    if (ok) {
        std::string name = text::trim(text::lossy_utf8(cached));
        // An empty cache records that an earlier listing named no adapter, so the engine is not
        // run again.
        if (name.empty()) return std::nullopt;
        return name;
    }
    auto exe = engine_exe(env);
    if (!exe || !exe.value().has_parent_path()) return std::nullopt;
    platform::ChildSpec spec;
    spec.program = exe.value().string();
    spec.argv = {spec.program, "--list-devices"};
    spec.env = server_environment("");
    spec.env.pop_back();  // no key for a device listing
    spec.cwd = exe.value().parent_path().string();
    spec.new_process_group = true;
    auto out = platform::run_and_capture(spec, env.waits.list_devices, 1 << 20);
    // Nothing is cached here, so the next call asks the engine again.
    if (!out || out.value().timed_out) return std::nullopt;
    // Both streams are searched, and the result is cached even when no adapter was found, as an
    // empty file.
    auto name = gpu_name_from_list(text::lossy_utf8(out.value().out) + text::lossy_utf8(out.value().err));
    (void)write_small_file(ai.value() / "device.txt", name.value_or(""));
    return name;
}

}  // namespace imp

Result<uint16_t> local_ai_start(LocalAiState& state) {
    const auto& env = state.env;
    std::unique_ptr<Server> dead;
    {
        std::lock_guard lock(state.server_mu);
        if (state.server) {
            if (!state.server->child->exited()) {
                // Restarts the idle time, so the watcher does not soon stop a server that was just
                // asked for.
                state.server->last_used = env.now();
                return state.server->port;
            }
            // Moved out here and destroyed below, so that the lock is not held while the process
            // is cleaned up.
            dead = std::move(state.server);
        }
    }
    dead.reset();  // reaps the ended process
    const auto& profile = imp::active_profile(env);
    if (!imp::engine_ready(env) || !imp::model_ready_for(env, profile)) return Err{"not_installed"};
    auto ai = imp::ai_dir(env);
    if (!ai) return Err{ai.error()};
    auto exe = imp::engine_exe(env);
    if (!exe) return Err{exe.error()};
    auto model = imp::model_path_for(env, profile);
    if (!model) return Err{model.error()};
    // An older build would refuse the command line twice, leaving only its log's last line.
    if (auto missing = imp::missing_server_option(env, exe.value())) return Err{imp::engine_old_error(*missing)};
    std::error_code ec;
    bool gpu = !std::filesystem::exists(ai.value() / "gpu-off", ec);

    auto attempt = imp::spawn_and_wait(state, ai.value(), exe.value(), model.value(), gpu);
    // A second try makes sense only if the first used the adapter, was not stopped by somebody
    // else and failed with a "start_failed" code.
    if (!attempt.port && gpu && !attempt.stopped && attempt.port.error().rfind("start_failed", 0) == 0) {
        // Read before the next attempt empties the log. Any failure is tried once more on the
        // processor; only an adapter failure keeps the adapter off for later starts.
        bool read = false;
        if (imp::names_device_error(imp::read_all(ai.value() / "server.log", read))) {
            // The error text is stored in the mark, though starts and detect_gpu check only that
            // the file exists.
            std::string mark = text::take_code_points(attempt.port.error(), 300);
            (void)imp::write_small_file(ai.value() / "gpu-off", mark);
            // Drops the cached name, so that detect_gpu asks the engine anew once the mark is
            // gone.
            imp::remove_file_quietly(ai.value() / "device.txt");
        }
        // Replaces the first outcome: the caller sees the processor attempt's port or error.
        attempt = imp::spawn_and_wait(state, ai.value(), exe.value(), model.value(), false);
    }
    return attempt.port;
}

std::optional<std::string> local_ai_key(LocalAiState& state) {
    std::lock_guard lock(state.server_mu);
    if (!state.server) return std::nullopt;
    // Handed out as long as the record is in the slot, even while the model is loading or after
    // the process has ended.
    return state.server->api_key;
}

// Needs no place in the serial queue, so it can also end a start that is still waiting there for
// its server.
void local_ai_stop(LocalAiState& state) { imp::stop_server(state); }

}  // namespace vantry::localai
