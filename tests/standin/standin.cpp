// The stand-in model server: a test program that speaks what the program relies on from the
// real model server (its arguments, /health, OpenAI-style chat completions behind a bearer
// key, the device list), scripted through "standin.json" in its working folder. Never installed.
#include <dirent.h>
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "localai/profiles.h"
#include "platform/child_process.h"
#include "util/json.h"

namespace {

using vantry::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Set during static initialisation, before main, so loadMs and the times in the records count from
// about the start of the process.
const Clock::time_point kStart = Clock::now();
int64_t ms_since_start() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart).count();
}

// A missing file and an empty one both give an empty string, which the callers treat as no script.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Handlers answer at once on several threads: each record goes whole, one line in one write, so
// two long records never interleave.
void append_line(const std::string& file, const json& record) {
    static std::mutex mu;
    const std::string line = record.dump() + "\n";
    std::lock_guard lock(mu);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out.rdbuf()->pubsetbuf(nullptr, 0);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// Lists the descriptors this process has at its start, so a test can see from the start record
// what it inherited.
std::vector<int> open_descriptors() {
    std::vector<int> fds;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return fds;
    // Reading the folder needs a descriptor of its own, which appears in the listing and is left
    // out.
    int own = ::dirfd(d);
    while (auto* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        if (fd != own) fds.push_back(fd);
    }
    ::closedir(d);
    // readdir gives no order, and sorting makes the recorded lists comparable.
    std::sort(fds.begin(), fds.end());
    return fds;
}

struct Args {
    // Kept as received, options that are not understood included, for the start record.
    std::vector<std::string> all;
    std::string model, host = "127.0.0.1", api_key, device, install_into, profile = "precise";
    std::vector<std::string> go_between;  // a program and its arguments
    int port = 8080;
    bool list_devices = false;
    bool help = false;
};

Args parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) a.all.emplace_back(argv[i]);
    // Takes the argument after the option and moves i past it. At the end of the line it gives an
    // empty string, so a trailing "--port" sets port 0.
    auto value = [&](size_t& i) { return i + 1 < a.all.size() ? a.all[++i] : std::string(); };
    for (size_t i = 0; i < a.all.size(); ++i) {
        const std::string& s = a.all[i];
        // Options with a value must consume it even when it is not used, as with -c and
        // --parallel, or the value would be read as the next option.
        if (s == "-m") a.model = value(i);
        else if (s == "--host") a.host = value(i);
        else if (s == "--port") a.port = std::atoi(value(i).c_str());
        else if (s == "--api-key") a.api_key = value(i);
        else if (s == "--device") a.device = value(i);
        else if (s == "-c" || s == "--parallel") value(i);
        else if (s == "--list-devices") a.list_devices = true;
        else if (s == "--help") a.help = true;
        else if (s == "--install-into") a.install_into = value(i);
        else if (s == "--profile") a.profile = value(i);
        else if (s == "--go-between") {
            // Everything that follows belongs to the other program, even what looks like an option
            // here: "--go-between prog --port 1" leaves port at 8080.
            a.go_between.assign(a.all.begin() + static_cast<long>(i) + 1, a.all.end());
            break;
        }
        // anything else is ignored, as the real server's newer options would be
    }
    return a;
}

// Lays down a ready "ai" folder: this program as the engine, a sparse model of the profile's
// exact size with its marker, and profile.txt.
int install_into(const Args& a) {
    using namespace vantry::localai;
    // Any name other than "light" selects the first profile.
    const ModelProfile& profile = a.profile == "light" ? PROFILES[1] : PROFILES[0];
    fs::path ai = a.install_into;
    fs::path engine = ai / "engine" / std::string(ENGINE_BUILD);
    std::error_code ec;
    fs::create_directories(engine, ec);
    fs::create_directories(ai / "models", ec);
    // /proc/self/exe leads to the running binary wherever it was started from, and overwriting
    // lets the same folder be prepared again. A folder that could not be made shows up as a
    // failure of this copy.
    fs::copy_file("/proc/self/exe", engine / std::string(ENGINE_EXE), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::cerr << "stand-in: cannot copy itself: " << ec.message() << "\n";
        return 1;
    }
    fs::permissions(engine / std::string(ENGINE_EXE), fs::perms(0755), ec);
    std::ofstream(engine / "engine.ok", std::ios::binary) << ENGINE_BUILD;
    fs::path model = ai / "models" / std::string(profile.file);
    // resize_file needs an existing file, so an empty one is made first. Extending it writes no
    // data, which is why a model of full size costs almost no disk space where sparse files are
    // supported.
    std::ofstream(model, std::ios::binary).close();
    fs::resize_file(model, profile.size, ec);
    // The digest is copied from the profile, not computed from the file's zeros, so the marker and
    // the size agree with the profile while the content does not.
    std::ofstream(fs::path(model.string() + ".ok"), std::ios::binary) << profile.sha256;
    std::ofstream(ai / "profile.txt", std::ios::binary) << profile.id;
    return ec ? 1 : 0;
}

// Without a script, or with one that does not parse, the result is an empty object and each
// setting takes the default given where it is read.
json load_control() {
    std::string text = read_text("standin.json");
    if (text.empty()) return json::object();
    try {
        return json::parse(text);
    } catch (...) {
        std::cerr << "stand-in: standin.json is not JSON\n";
        return json::object();
    }
}

// The text of every message's content, joined.
std::string contents_of(const std::string& body) {
    std::string out;
    // If the body breaks off or has an unexpected shape, what was gathered so far is returned,
    // possibly nothing.
    try {
        auto j = json::parse(body);
        for (auto& m : j.value("messages", json::array())) {
            const auto& c = m["content"];
            // Content is either a plain string or a list of parts, of which those with text count.
            // Each piece ends with a line break, so a "match" without one cannot run across two
            // messages.
            if (c.is_string()) out += c.get<std::string>() + "\n";
            else if (c.is_array())
                for (auto& part : c)
                    if (part.contains("text") && part["text"].is_string()) out += part["text"].get<std::string>() + "\n";
        }
    } catch (...) {
    }
    return out;
}

// Closes the request's connection with no answer at all.
void hang_up(const httplib::Request& req) {
    // The request object gives the ports but not the socket, so the descriptors above the three
    // standard ones are searched for it.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        // Fails for numbers that are not open and for files and pipes; getpeername below then
        // rules out the listening socket, which has no peer.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
        if (local.ss_family != AF_INET) continue;
        auto* l = reinterpret_cast<sockaddr_in*>(&local);
        auto* p = reinterpret_cast<sockaddr_in*>(&peer);
        // All connections share the server's port, so the client's port is what picks out this
        // one. Socket ports are in network byte order, hence ntohs. The socket is shut down but
        // not closed, because the library still owns the descriptor.
        if (ntohs(l->sin_port) == req.local_port && ntohs(p->sin_port) == req.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

// The script is read again for each request, so a test can change the answers while the server
// runs. The counts of used answers live here, in step with the entries by index.
class Answers {
public:
    // The entry for these contents, its use counted; null when none is left.
    json pick(const std::string& contents) {
        // Covers choosing and counting together, so an entry with "times": 1 goes to one request
        // even when several arrive at once.
        std::lock_guard lock(mu_);
        std::string text = read_text("standin.json");
        // Any change to the text, spacing included, starts all counts again, as old counts would
        // belong to entries that may have moved. Writing the same text again keeps them.
        if (text != seen_) {
            seen_ = text;
            used_.clear();
        }
        json answers = json::array();
        try {
            // A script caught half written or broken counts as having no answers, so the request
            // gets the 500 for an unscripted answer.
            if (!text.empty()) answers = json::parse(text).value("answers", json::array());
        } catch (...) {
        }
        // Matches the counts to the entries: new places start at 0, existing counts are kept.
        used_.resize(answers.size(), 0);
        for (size_t i = 0; i < answers.size(); ++i) {
            const auto& a = answers[i];
            // The first entry that fits wins, and one without "match" fits everything. With
            // [{"match": "invoice", "times": 1}, {}] the first request that mentions invoice takes
            // entry 0, and the next one falls to entry 1.
            if (a.contains("match") && contents.find(a["match"].get<std::string>()) == std::string::npos) continue;
            if (a.contains("times") && used_[i] >= a["times"].get<int64_t>()) continue;
            ++used_[i];
            return a;
        }
        return nullptr;
    }

private:
    std::mutex mu_;
    std::string seen_;
    std::vector<int64_t> used_;
};

}  // namespace

// Starts a program through the child-process layer, notes its pid and waits to be killed.
int go_between(const Args& a) {
    vantry::platform::ChildSpec spec;
    // The program appears twice, as the file to start and as the first element of argv, which is
    // by convention its own name.
    spec.program = a.go_between.front();
    spec.argv = a.go_between;
    spec.env = vantry::platform::current_environment();
    spec.new_process_group = true;
    auto spawned = vantry::platform::spawn_child(spec);
    if (!spawned.child) return 1;
    // The stream is a temporary and closes at once, so the pid is in the file while this process
    // waits.
    std::ofstream("go-between.pid") << spawned.child->pid();
    // pause() returns after a handled signal, so the loop goes back to waiting. The child object
    // stays in scope meanwhile.
    for (;;) ::pause();
}

// One binary plays several roles. Installing and the go-between come first and do not read the
// script; help and the device list read it and exit; otherwise the process becomes the server.
int main(int argc, char** argv) {
    Args args = parse(argc, argv);
    if (!args.install_into.empty()) return install_into(args);
    if (!args.go_between.empty()) return go_between(args);

    json control = load_control();
    if (args.help) {
        // The options the program passes, less those an older build lacks ("helpOmits").
        json omits = control.value("helpOmits", json::array());
        std::cout << "----- common params -----\n\n";
        for (std::string option : {"-m,    --model FNAME", "-c,    --ctx-size N", "-np,   --parallel N", "-kvu,  --kv-unified",
                                   "-dev,  --device <dev1,dev2,..>", "--list-devices", "--host HOST", "--port PORT",
                                   "--webui, --no-webui", "--slots, --no-slots", "--api-key KEY"}) {
            bool omitted = false;
            // An entry hides each option line that contains it, so "--slots" removes the line
            // "--slots, --no-slots".
            for (auto& o : omits) omitted = omitted || option.find(o.get<std::string>()) != std::string::npos;
            if (!omitted) std::cout << option << "\n";
        }
        return 0;
    }
    if (args.list_devices) {
        // Stays alive and prints nothing, for testing a caller that waits for the list.
        if (control.value("listDevicesHang", false))
            for (;;) ::pause();
        json lines = control.value("listDevices", json::array({"Available devices:", "  Vulkan0: Test GPU (8192 MiB, 7000 MiB free)"}));
        for (auto& l : lines) std::cout << l.get<std::string>() << "\n";
        return 0;
    }

    const char* env_key = std::getenv("LLAMA_API_KEY");
    // The environment wins over --api-key, and keyFrom records which one was used. A variable that
    // is set but empty still wins and leaves an empty key, which no request can satisfy.
    std::string key = env_key ? env_key : args.api_key;
    std::string key_from = env_key ? "environment" : (args.api_key.empty() ? "none" : "command line");
    json start = json::object();
    start["args"] = args.all;
    start["keyFrom"] = key_from;
    start["port"] = args.port;
    start["pid"] = ::getpid();
    start["fds"] = open_descriptors();
    // Written before the port is bound, so a start that fails on a busy port is recorded as well.
    append_line("standin-starts.jsonl", start);

    // _Exit is allowed inside a signal handler, unlike exit, and ends the process with code 0
    // without running destructors or waiting for requests in progress.
    std::signal(SIGTERM, [](int) { std::_Exit(0); });

    const int64_t load_ms = control.value("loadMs", 200);
    const bool never_healthy = control.value("neverHealthy", false);
    const int64_t crash_after = control.value("crashAfterMs", 0);
    const std::string gpu_fail = control.value("gpuFailLine", "");
    const bool reject_key = control.value("rejectKey", false);
    // "--device none" means running on the processor, where gpuFailLine has no effect; a second
    // start with it can therefore succeed under the same script.
    const bool on_cpu = args.device == "none";

    std::printf("main: build = 12428 (stand-in)\nmain: loading model '%s' on %s\n", args.model.c_str(),
                on_cpu ? "the processor" : "Vulkan0");
    // Output into a pipe is buffered in blocks, so without the flush a parent reading the log
    // would not see these lines yet.
    std::fflush(stdout);
    if (!gpu_fail.empty() && !on_cpu) {
        // Runs beside the server, so the process first looks as if it were loading, then prints
        // the line and ends with code 1 after 50 ms.
        std::thread([gpu_fail] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::fprintf(stderr, "%s\n", gpu_fail.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }).detach();
    }
    if (crash_after > 0) {
        std::thread([crash_after] {
            // SIGKILL cannot be caught, so the parent sees a death by signal and not an exit code.
            std::this_thread::sleep_for(std::chrono::milliseconds(crash_after));
            ::kill(::getpid(), SIGKILL);
        }).detach();
    }

    httplib::Server svr;
    // Waiting for a slot blocks a worker. With 16 workers and 4 slots, /health is still answered
    // while completions queue, as long as they do not take up all 16.
    svr.new_task_queue = [] { return new httplib::ThreadPool(16); };
    std::counting_semaphore<4> slots(4);
    Answers answers;
    std::atomic<int> served{0};
    std::atomic<int> busy{0};

    svr.Get("/health", [&](const httplib::Request&, httplib::Response& res) {
        // An adapter that fails never finishes loading.
        bool loading = never_healthy || (!gpu_fail.empty() && !on_cpu) || ms_since_start() < load_ms;
        // With the default loadMs of 200, a check after 150 ms gets 503 and one after 250 ms gets
        // 200.
        res.status = loading ? 503 : 200;
        res.set_content(loading ? R"({"error":{"code":503,"message":"Loading model"}})" : R"({"status":"ok"})",
                        "application/json");
    });
    svr.Post("/v1/chat/completions", [&](const httplib::Request& req, httplib::Response& res) {
        // An empty key never authorises, not even a bare "Bearer " header, so a server started
        // without a key refuses all completions.
        bool authorised = !reject_key && !key.empty() && req.get_header_value("Authorization") == "Bearer " + key;
        json record = json::object();
        record["path"] = req.path;
        record["authorised"] = authorised;
        record["body"] = req.body;
        record["ms"] = ms_since_start();
        // Recorded before the check is acted on, so refused requests can be counted too.
        append_line("standin-requests.jsonl", record);
        if (!authorised) {
            res.status = 401;
            res.set_content(R"({"error":{"code":401,"message":"Invalid API Key","type":"authentication_error"}})",
                            "application/json");
            return;
        }
        // Lets four completions proceed and holds the rest here, before they are marked as taken.
        slots.acquire();
        // Each answer taken and given back is recorded with the count in flight, so tests read
        // concurrency and completion from the record instead of from the clock.
        struct Release {
            std::counting_semaphore<4>& s;
            std::atomic<int>& busy;
            // Runs on each way out of the handler below, delays and hang-ups included. The count
            // is lowered and recorded before the slot is given back, so inFlight in a "take"
            // record stays within 1 to 4. As it runs when the handler returns, "give" is recorded
            // before the library sends the answer.
            ~Release() {
                json given = json::object();
                given["event"] = "give";
                given["inFlight"] = --busy;
                given["ms"] = ms_since_start();
                append_line("standin-answers.jsonl", given);
                s.release();
            }
        } release{slots, busy};
        json taken = json::object();
        taken["event"] = "take";
        taken["inFlight"] = ++busy;
        taken["ms"] = ms_since_start();
        append_line("standin-answers.jsonl", taken);
        // Picked after the slot is taken, so requests still waiting do not use up scripted
        // answers.
        json a = answers.pick(contents_of(req.body));
        if (a.is_null()) {
            res.status = 500;
            res.set_content("stand-in: no scripted answer", "text/plain");
            return;
        }
        // The delay and the gate come before the kind of answer is chosen, so they combine with
        // each other and with hang-ups, raw texts and error statuses.
        if (auto d = a.value("delayMs", 0); d > 0) std::this_thread::sleep_for(std::chrono::milliseconds(d));
        // Held until the test lays down this file in the working folder.
        if (auto gate = a.value("holdUntil", std::string()); !gate.empty())
            while (!fs::exists(gate)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (a.value("hangUp", false)) {
            // Once the socket is shut down, the response the library still tries to write cannot
            // reach the client.
            hang_up(req);
            return;
        }
        // Sent exactly as scripted, so it may be broken JSON. It takes precedence over "status"
        // and "content" in the same entry.
        if (a.contains("raw")) {
            res.status = 200;
            res.set_content(a["raw"].get<std::string>(), "application/json");
            return;
        }
        // Mostly of use for errors: the status comes with "body" as it stands, or an empty body
        // when none is given.
        if (a.contains("status")) {
            res.status = a["status"].get<int>();
            res.set_content(a.value("body", ""), "application/json");
            return;
        }
        json message = json::object();
        message["role"] = "assistant";
        message["content"] = a.value("content", "");
        json choice = json::object();
        choice["index"] = 0;
        choice["message"] = message;
        choice["finish_reason"] = "stop";
        json out = json::object();
        // Counts only the completions built here; raw texts, scripted statuses and hang-ups have
        // returned earlier.
        out["id"] = "chatcmpl-standin-" + std::to_string(++served);
        out["object"] = "chat.completion";
        out["created"] = static_cast<int64_t>(std::time(nullptr));
        // The file name without its folder, so the answer does not depend on where the model was
        // laid down.
        out["model"] = fs::path(args.model).filename().string();
        out["choices"] = json::array({choice});
        // Left out unless scripted, so tests can also cover an answer that reports no usage.
        if (a.contains("usage")) out["usage"] = a["usage"];
        res.status = 200;
        res.set_content(out.dump(), "application/json");
    });
    svr.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        if (req.path == "/health") return;  // like the real server, health checks are not logged
        std::printf("srv  log_server_r: request: %s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
        std::fflush(stdout);
    });

    // A port already in use ends the process with code 1 and a line on stderr, so the parent sees
    // a failed start.
    if (!svr.bind_to_port("127.0.0.1", args.port)) {
        std::fprintf(stderr, "main: couldn't bind HTTP server socket, hostname: 127.0.0.1, port: %d\n", args.port);
        return 1;
    }
    // Printed only once the port is bound, and flushed so that a parent watching the log gets it
    // at once.
    std::printf("main: server is listening on http://127.0.0.1:%d - starting the main loop\n", args.port);
    std::fflush(stdout);
    // Blocks for as long as the server runs; nothing here stops it, so the process normally ends
    // by a signal or by one of the scripted failures above.
    svr.listen_after_bind();
    return 0;
}
