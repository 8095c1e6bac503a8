// Small helpers shared by the benchmark programs: timing, shell tools, generated trees.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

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
    std::printf("  %-34s %9.4f s   %-26s %9.4f s   ratio %.2fx\n", what, ours, tool, theirs, ours / theirs);
}

}  // namespace bench
