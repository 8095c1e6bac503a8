// create_folder_structure against one `mkdir -p` of the same paths: a project of 500 folders
// (20 top-level folders of 4 levels below). Usage: bench_create_structure [dir] (default /tmp).
// Prints the medians; not part of the test run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "main/folder_commands.h"

namespace fs = std::filesystem;

namespace {

// 20 × (1 + 4 × (1 + 5)) - 20 = 500 folders below the project folder.
std::vector<vantry::FolderNode> tree(std::vector<std::string>& paths) {
    std::vector<vantry::FolderNode> top;
    int n = 0;
    for (int a = 0; a < 20; ++a) {
        vantry::FolderNode A{std::to_string(n++), "Dossier " + std::to_string(a), {}};
        for (int b = 0; b < 4; ++b) {
            vantry::FolderNode B{std::to_string(n++), "Sous-dossier " + std::to_string(b), {}};
            for (int c = 0; c < 5; ++c) {
                B.children.push_back({std::to_string(n++), "Élément " + std::to_string(c), {}});
                paths.push_back(A.name + "/" + B.name + "/" + B.children.back().name);
            }
            A.children.push_back(B);
        }
        top.push_back(A);
    }
    std::printf("folders below the project: %d\n", n);
    return top;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string base = argc > 1 ? argv[1] : "/tmp";
    const std::string dir = base + "/vantry-bench-create";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string> paths;
    const auto folders = tree(paths);

    int run = 0;
    const double ours = bench::median_seconds([&] {
        auto r = vantry::create_folder_structure(dir + "/P" + std::to_string(run++), folders);
        if (!r) std::fprintf(stderr, "failed: %s\n", r.error().c_str());
    });
    std::string cmd;
    int shell_run = 0;
    const double mkdir_p = bench::median_seconds([&] {
        std::string project = dir + "/M" + std::to_string(shell_run++);
        cmd = "mkdir -p";
        for (const auto& p : paths) cmd += " " + bench::quoted(project + "/" + p);
        bench::shell(cmd);
    });
    std::printf("create_folder_structure: %.1f ms\nmkdir -p (one process): %.1f ms\nratio: %.2f\n", ours * 1e3, mkdir_p * 1e3,
                ours / mkdir_p);
    fs::remove_all(dir);
}
