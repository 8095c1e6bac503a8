// create_folder_structure against one `mkdir -p` of the same paths, whole processes on both
// sides: the command through the bench driver, a project of 500 folders (20 top-level folders of
// 4 levels below), made afresh before every run. Usage: bench_create_structure [dir] (default /tmp).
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

static nlohmann::json as_json(const std::vector<vantry::FolderNode>& nodes) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& n : nodes) out.push_back({{"id", n.id}, {"name", n.name}, {"children", as_json(n.children)}});
    return out;
}

int main(int argc, char** argv) {
    const std::string base = argc > 1 ? argv[1] : "/tmp";
    const std::string dir = base + "/vantry-bench-create";
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Remove {
        std::string path;
        ~Remove() { fs::remove_all(path); }
    } remove_dir{dir};
    std::vector<std::string> paths;
    const auto folders = tree(paths);
    const std::string project = dir + "/P";

    const std::string args_file = dir + "/args.json";
    std::ofstream(args_file) << nlohmann::json{{"basePath", project}, {"folders", as_json(folders)}}.dump();
    std::string mkdir_p = "mkdir -p";
    for (const auto& p : paths) mkdir_p += " " + bench::quoted(project + "/" + p);

    // Same work first: both sides leave the same tree.
    auto tree_of = [&] {
        std::vector<std::string> all;
        for (auto& e : fs::recursive_directory_iterator(project)) all.push_back(fs::relative(e.path(), project).string());
        std::sort(all.begin(), all.end());
        return all;
    };
    if (std::system((bench::driver_command("create_folder_structure", "@" + args_file, dir) + " >/dev/null").c_str()) != 0)
        bench::fail("create_folder_structure failed");
    const auto ours_tree = tree_of();
    fs::remove_all(project);
    bench::shell(mkdir_p);
    if (tree_of() != ours_tree || ours_tree.size() != 500) bench::fail("the two sides made different trees");

    auto t = bench::hyperfine_medians(
        {
            {"ours", bench::driver_command("create_folder_structure", "@" + args_file, dir)},
            {"mkdir -p", mkdir_p},
        },
        10, "rm -rf " + bench::quoted(project));
    bench::print_ratio("create_folder_structure", t[0], "mkdir -p (one process)", t[1]);
}
