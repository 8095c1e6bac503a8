// move_file_safe's core against coreutils mv: one 1 GiB file and 10,000 small files across file
// systems, and the latency of a rename within one. Usage: bench_move_bench [dir] [other-volume dir]
// (defaults /tmp and /dev/shm). Prints figures and ratios; not part of the test run.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mv/mv.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string scratch(const std::string& base) {
    std::string tmpl = base + "/vantry-bench-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return tmpl;
}

double seconds(const std::function<void()>& f) {
    sync();  // every run starts with nothing left to write
    auto t = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void coreutils_mv(const std::string& from, const std::string& to) {
    const char* argv[] = {"mv", "-n", from.c_str(), to.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "mv", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) std::exit(1);
    int status = 0;
    waitpid(pid, &status, 0);
}

void ours(const std::string& from, const std::string& to) {
    auto r = vantry::mv::move_path_in(from, to, std::nullopt);
    if (!r) {
        std::fprintf(stderr, "move failed: %s\n", r.error().c_str());
        std::exit(1);
    }
}

// Brings the recycled source back so the second contender moves the same, cached data.
void restore_from_trash(const std::string& data_home, const std::string& name, const std::string& to) {
    fs::rename(data_home + "/Trash/files/" + name, to);
    fs::remove(data_home + "/Trash/info/" + name + ".trashinfo");
}

void big_file(const std::string& path) {
    std::vector<char> chunk(1 << 20);
    std::mt19937_64 rng(1);
    for (size_t i = 0; i < chunk.size(); i += 8) *reinterpret_cast<uint64_t*>(&chunk[i]) = rng();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 1024; ++i) out.write(chunk.data(), chunk.size());
}

void small_tree(const std::string& root) {
    std::string content(4096, 'x');
    for (int d = 0; d < 100; ++d) {
        std::string folder = root + "/d" + std::to_string(d);
        fs::create_directories(folder);
        for (int f = 0; f < 100; ++f)
            std::ofstream(folder + "/f" + std::to_string(f) + ".txt", std::ios::binary)
                .write(content.data(), 512 + (f * 37) % 3584);
    }
}

void report(const char* what, double ours_s, double mv_s) {
    std::printf("%-34s ours %9.3f s   mv %9.3f s   ratio %.2f\n", what, ours_s, mv_s, ours_s / mv_s);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string here = scratch(argc > 1 ? argv[1] : "/tmp");
    const std::string there = scratch(argc > 2 ? argv[2] : "/dev/shm");
    const std::string data_home = here + "/data";
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);  // the recycled sources stay in the scratch folder
    struct stat a{}, b{};
    stat(here.c_str(), &a);
    stat(there.c_str(), &b);
    if (a.st_dev == b.st_dev) {
        std::fprintf(stderr, "%s and %s are on one file system; give two\n", here.c_str(), there.c_str());
        return 1;
    }

    big_file(here + "/big.bin");
    double t_ours = seconds([&] { ours(here + "/big.bin", there + "/big.bin"); });
    fs::remove(there + "/big.bin");
    restore_from_trash(data_home, "big.bin", here + "/big.bin");
    double t_mv = seconds([&] { coreutils_mv(here + "/big.bin", there + "/big.bin"); });
    report("1 GiB file across file systems", t_ours, t_mv);
    fs::remove(there + "/big.bin");

    small_tree(here + "/tree");
    t_ours = seconds([&] { ours(here + "/tree", there + "/tree"); });
    fs::remove_all(there + "/tree");
    restore_from_trash(data_home, "tree", here + "/tree");
    t_mv = seconds([&] { coreutils_mv(here + "/tree", there + "/tree"); });
    report("10,000 small files across", t_ours, t_mv);
    fs::remove_all(there + "/tree");

    constexpr int kRenames = 2000;
    std::ofstream(here + "/r0") << "r";
    t_ours = seconds([&] {
        for (int i = 0; i < kRenames; ++i)
            ours(here + "/r" + std::to_string(i), here + "/r" + std::to_string(i + 1));
    });
    constexpr int kMvRuns = 200;
    t_mv = seconds([&] {
        for (int i = 0; i < kMvRuns; ++i)
            coreutils_mv(here + "/r" + std::to_string(kRenames + i), here + "/r" + std::to_string(kRenames + i + 1));
    });
    std::printf("%-34s ours %9.1f us   mv %9.1f us   ratio %.3f (mv includes starting the process)\n",
                "same-volume rename, per move", 1e6 * t_ours / kRenames, 1e6 * t_mv / kMvRuns,
                (t_ours / kRenames) / (t_mv / kMvRuns));

    fs::remove_all(here);
    fs::remove_all(there);
    return 0;
}
