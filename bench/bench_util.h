// Small helpers shared by the benchmark programs: timing, shell tools, generated trees.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

inline double seconds_of(const std::function<void()>& fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Median of several runs after one warm-up run.
inline double median_seconds(const std::function<void()>& fn, int runs = 5) {
    fn();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(seconds_of(fn));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

inline bool have_tool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command with its output thrown away.
inline void shell(const std::string& cmd) {
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0) std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
}

// Quoted for the shell, quotes inside included.
inline std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The bench driver next to this program: runs one command as a page does, JSON answer out.
// `chosen`: a folder outside the user's folders that the command may change, as one the user
// picked in the folder dialog.
inline std::string driver_command(const std::string& command, const std::string& args_json, const std::string& chosen = "") {
    std::string dir = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    std::string line = bench::quoted(dir + "/bench_run_command");
    if (!chosen.empty()) line += " --chosen " + bench::quoted(chosen);
    return line + " " + command + " " + bench::quoted(args_json);
}

struct Contender {
    std::string label;
    std::string command;  // a shell-free command line (hyperfine -N splits it like a shell)
};

inline double median_of(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Ends the bench with an error: a ratio from a run that did not happen would be a lie.
[[noreturn]] inline void fail(const std::string& why) {
    std::fprintf(stderr, "bench failed: %s\n", why.c_str());
    std::exit(1);
}

// Whole processes timed by hyperfine: a warm-up, `runs` runs each, in two rounds of opposite
// order; the median of every run of each contender (seconds), in the given order. Output is
// discarded on every side alike. `prepare`, when given, runs untimed before every run. A failed
// run (hyperfine's or a contender's) ends the bench.
inline std::vector<double> hyperfine_medians(const std::vector<Contender>& cs, int runs = 5,
                                             const std::string& prepare = "") {
    std::vector<std::vector<double>> times(cs.size());
    std::string json_path = (std::filesystem::temp_directory_path() /
                             ("vantry-bench-hyperfine-" + std::to_string(::getpid()) + ".json"))
                                .string();
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove(path); }
    } remove_json{json_path};
    for (int round = 0; round < 2; ++round) {
        std::vector<size_t> order;
        for (size_t i = 0; i < cs.size(); ++i) order.push_back(round == 0 ? i : cs.size() - 1 - i);
        std::string cmd = "hyperfine -N --style none --warmup 1 --runs " + std::to_string(runs) + " --export-json " +
                          bench::quoted(json_path);
        if (!prepare.empty()) cmd += " --prepare " + bench::quoted(prepare);
        for (size_t i : order) cmd += " -n " + bench::quoted(cs[i].label) + " " + bench::quoted(cs[i].command);
        if (std::system((cmd + " >/dev/null").c_str()) != 0) fail("hyperfine: " + cmd);
        std::ifstream in(json_path);
        auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.contains("results") || doc["results"].size() != order.size())
            fail("hyperfine left no results for: " + cmd);
        for (size_t k = 0; k < order.size(); ++k)
            for (double t : doc["results"][k]["times"]) times[order[k]].push_back(t);
    }
    std::vector<double> out;
    for (size_t i = 0; i < cs.size(); ++i) {
        if (times[i].empty()) fail("no time for " + cs[i].label);
        out.push_back(median_of(times[i]));
    }
    return out;
}

// Contenders run in turn, one run each per round and the order reversed every other round, after
// `warmup` runs of each; the median of each contender's runs (seconds), in the given order.
// Load that comes and goes falls on both sides alike.
inline std::vector<double> interleaved_medians(const std::vector<std::function<void()>>& runs, int rounds = 9,
                                               int warmup = 1) {
    std::vector<std::vector<double>> times(runs.size());
    for (int w = 0; w < warmup; ++w)
        for (auto& run : runs) run();
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < runs.size(); ++k) {
            size_t i = round % 2 ? runs.size() - 1 - k : k;
            times[i].push_back(seconds_of(runs[i]));
        }
    std::vector<double> out;
    for (auto& t : times) out.push_back(median_of(t));
    return out;
}

// The same, for runs that measure themselves (what they set up and tear down is not counted):
// each returns its measures (seconds, or anything else), and the medians of each measure come
// back per run, in the given order.
inline std::vector<std::vector<double>> interleaved_measures(const std::vector<std::function<std::vector<double>()>>& runs,
                                                             int rounds = 9, int warmup = 1) {
    std::vector<std::vector<std::vector<double>>> seen(runs.size());
    for (int w = 0; w < warmup; ++w)
        for (auto& run : runs) run();
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < runs.size(); ++k) {
            size_t i = round % 2 ? runs.size() - 1 - k : k;
            auto m = runs[i]();
            seen[i].resize(m.size());
            for (size_t j = 0; j < m.size(); ++j) seen[i][j].push_back(m[j]);
        }
    std::vector<std::vector<double>> out;
    for (auto& measures : seen) {
        out.emplace_back();
        for (auto& values : measures) out.back().push_back(median_of(values));
    }
    return out;
}

class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        std::string tmpl = (std::filesystem::temp_directory_path() / ("vantry-bench-" + tag + "-XXXXXX")).string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline void small_files(const std::string& folder, int count, const char* ext = "txt") {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) std::ofstream(folder + "/f" + std::to_string(i) + "." + ext) << "x";
}

inline void print_ratio(const char* what, double ours, const char* tool, double theirs) {
    if (!(ours > 0) || !(theirs > 0)) fail(std::string("no time measured for ") + what);
    std::printf("  %-34s %9.4f s   %-26s %9.4f s   ratio %.2fx\n", what, ours, tool, theirs, ours / theirs);
}

}  // namespace bench
