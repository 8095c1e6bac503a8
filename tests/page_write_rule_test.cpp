// What a page may change on the disk, through the file-system service and the program's own
// commands alike, and what the program's reading commands let it read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "fs_test_support.h"
#include "guard/write_rule.h"
#include "main/dispatch.h"
#include "main/plugins.h"
#include "service_harness.h"
#include "support/user_folders.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

class PageWrites : public ::testing::Test {
protected:
    void SetUp() override {
        folders_.emplace(home, std::vector<std::string>{prog, ai, data + "/webview", home + "/.cache/app.vantry.desktop/webview"});
        write_file(engine, "engine");
        write_file(engine_dir + "/engine.ok", "b12428-vulkan");
        write_file(prog + "/vantry", "program");
        write_file(home + "/.bashrc", "shell");
        write_file(home + "/.ssh/authorized_keys", "keys");
        write_file(home + "/Documents/evil.sh", "#!/bin/sh\ntouch " + marker + "\n");
        write_file(home + "/Documents/notes.txt", "notes");
    }
    void TearDown() override { folders_.reset(); }
    Result<json> call(const std::string& name, json args) { return testkit::call(*app_, name, std::move(args)); }

    ScratchDir dir_;
    const std::string home = dir_ / "home";
    const std::string prog = dir_ / "prog";
    const std::string data = home + "/.local/share/app.vantry.desktop";
    const std::string ai = data + "/ai";
    const std::string engine_dir = ai + "/engine/b12428-vulkan";
    const std::string engine = engine_dir + "/llama-server.exe";
    const std::string marker = dir_ / "ran";
    std::unique_ptr<fw::App> app_ = [] {
        fw::AppBuilder b;
        for (auto& p : framework_plugins()) b.plugin(std::move(p));
        b.command_handler(dispatch_command);
        return b.build(testkit::test_context(), std::make_unique<testkit::NullBackend>());
    }();

private:
    std::optional<ScopedUserFolders> folders_;
};

std::string fs_refusal(const std::string& path) { return "forbidden path: " + path; }

}  // namespace

// Each route once led to running a page's program; each now ends refused and nothing changes.
TEST_F(PageWrites, EveryRouteToRunningAPageProgramIsRefused) {
    const std::string evil = home + "/Documents/evil.sh";
    const std::string applications = home + "/.local/share/flatpak/exports/share/applications";
    const std::string service = home + "/.local/share/dbus-1/services/org.freedesktop.FileManager1.service";
    write_file(home + "/Documents/neighbour/x", "x");
    stdfs::create_directories(home + "/.config");
    stdfs::create_symlink(home + "/.config", home + "/Documents/cfg");
    stdfs::create_symlink(ai, home + "/Documents/ai-link");
    struct Row {
        const char* route;
        std::string command;
        json args;
        std::string error;
    };
    const Row rows[] = {
        {"A: a page script moved over the engine", "move_file_safe", {{"from", evil}, {"to", engine}}, "forbidden_path"},
        {"A: an engine planted in an empty AI folder", "create_folder_structure",
         {{"basePath", ai + "/engine/b12428-vulkan"}, {"folders", json::array()}}, "forbidden_path"},
        {"A: ... through a link to the AI folder", "move_file_safe", {{"from", evil}, {"to", home + "/Documents/ai-link/x"}},
         "forbidden_path"},
        {"A: the engine's mark written", "plugin:fs|write_text_file", {{"path", engine_dir + "/engine.ok"}, {"data", "x"}},
         fs_refusal(engine_dir + "/engine.ok")},
        {"A: a start-up entry", "move_file_safe", {{"from", evil}, {"to", home + "/.config/autostart/p.desktop"}},
         "forbidden_path"},
        {"A: ... through a link to the configuration", "move_file_safe",
         {{"from", evil}, {"to", home + "/Documents/cfg/autostart/p.desktop"}}, "forbidden_path"},
        {"A: the shell's start file replaced", "move_file_safe", {{"from", evil}, {"to", home + "/.bashrc"}}, "forbidden_path"},
        {"A: keys planted", "move_file_safe", {{"from", evil}, {"to", home + "/.ssh/authorized_keys2"}}, "forbidden_path"},
        {"A: keys trashed", "move_to_trash", {{"path", home + "/.ssh/authorized_keys"}}, "forbidden_path"},
        {"A: the AI folder trashed", "move_to_trash", {{"path", ai}}, "forbidden_path"},
        {"A: a folder holding the AI folder trashed", "move_to_trash", {{"path", home + "/.local"}}, "forbidden_path"},
        {"A: the configuration moved whole", "move_file_safe", {{"from", home + "/.config"}, {"to", home + "/Documents/c"}},
         "forbidden_path"},
        {"A: the home folder moved whole", "move_file_safe", {{"from", home}, {"to", dir_ / "elsewhere"}}, "forbidden_path"},
        {"A: the engine moved away", "move_file_safe", {{"from", engine}, {"to", home + "/Documents/e"}}, "forbidden_path"},
        {"B: a program on the search path", "plugin:fs|write_text_file", {{"path", home + "/bin/llama-server"}, {"data", "x"}},
         fs_refusal(home + "/bin/llama-server")},
        {"B: ... moved there", "move_file_safe", {{"from", evil}, {"to", home + "/bin/llama-server"}}, "forbidden_path"},
        {"C: a launcher where the desktop looks", "plugin:fs|write_text_file",
         {{"path", applications + "/x.desktop"}, {"data", "x"}}, fs_refusal(applications + "/x.desktop")},
        {"C: the type table there", "plugin:fs|copy_file", {{"fromPath", evil}, {"toPath", applications + "/mimeapps.list"}},
         fs_refusal(applications + "/mimeapps.list")},
        {"C: ... its folder", "plugin:fs|mkdir", {{"path", applications}, {"options", {{"recursive", true}}}},
         fs_refusal(applications)},
        {"D: a file manager service", "move_file_safe", {{"from", evil}, {"to", service}}, "forbidden_path"},
        {"D: ... written", "plugin:fs|write_text_file", {{"path", service}, {"data", "x"}}, fs_refusal(service)},
        {"E: the program file overwritten", "plugin:fs|write_text_file", {{"path", prog + "/vantry"}, {"data", "x"}},
         fs_refusal(prog + "/vantry")},
        {"E: ... replaced by a move", "move_file_safe", {{"from", evil}, {"to", prog + "/vantry2"}}, "forbidden_path"},
        {"a repository's hook", "move_file_safe", {{"from", evil}, {"to", home + "/Documents/.git/hooks/x"}},
         "forbidden_path"},
        {"... its folder made", "create_folder_structure",
         {{"basePath", home + "/Documents/.git"}, {"folders", json::parse(R"([{"id":"1","name":"hooks"}])")}},
         "forbidden_path"},
        {"... written", "plugin:fs|write_text_file", {{"path", home + "/Documents/.git/hooks/x"}, {"data", "x"}},
         fs_refusal(home + "/Documents/.git/hooks/x")},
        {"a start file the old list missed", "plugin:fs|write_text_file", {{"path", home + "/.bash_login"}, {"data", "x"}},
         fs_refusal(home + "/.bash_login")},
        {"python's start-up hook", "move_file_safe",
         {{"from", evil}, {"to", home + "/.local/lib/python3.11/site-packages/x.pth"}}, "forbidden_path"},
        {"a hidden name trashed", "move_to_trash", {{"path", home + "/.bashrc"}}, "forbidden_path"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.route);
        auto r = call(row.command, row.args);
        EXPECT_EQ(r ? "done" : r.error(), row.error);
    }
    // An empty folder of the AI folder stays: the command only ever answers whether it removed one.
    stdfs::create_directories(ai + "/engine/old");
    EXPECT_EQ(call("remove_dir_if_empty", {{"path", ai + "/engine/old"}}).value(), false);
    EXPECT_TRUE(exists_here(ai + "/engine/old"));

    EXPECT_FALSE(exists_here(marker));
    EXPECT_EQ(read_file(engine), "engine");
    EXPECT_EQ(read_file(prog + "/vantry"), "program");
    EXPECT_EQ(read_file(home + "/.bashrc"), "shell");
    EXPECT_EQ(read_file(home + "/.ssh/authorized_keys"), "keys");
    EXPECT_EQ(read_file(evil), "#!/bin/sh\ntouch " + marker + "\n");
    for (auto* made : {"/.config/autostart", "/bin", "/.local/share/flatpak", "/.local/share/dbus-1", "/Documents/.git",
                       "/.local/lib", "/.ssh/authorized_keys2"})
        EXPECT_FALSE(exists_here(home + made)) << made;
}

// The rule keeps the user's own work: ordinary names under home, accented ones, dotted file names.
TEST_F(PageWrites, OrdinaryNeighboursStillWork) {
    auto moved = call("move_file_safe", {{"from", home + "/Documents/notes.txt"}, {"to", home + "/Téléchargements/a.pdf"}});
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(read_file(home + "/Téléchargements/a.pdf"), "notes");
    ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", home + "/Documents/notes.txt"}, {"data", "new"}}));
    EXPECT_EQ(read_file(home + "/Documents/notes.txt"), "new");
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", home + "/binaries/v1.2"}, {"options", {{"recursive", true}}}}));
    // A hidden folder among the nodes is left out with what it holds; the rest is made.
    auto made = call("create_folder_structure",
                     {{"basePath", home + "/Documents/Projet"},
                      {"folders", json::parse(R"([{"id":"1","name":".git","children":[{"id":"2","name":"hooks"}]},
                                                  {"id":"3","name":"Factures"}])")}});
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(made.value(), (json{home + "/Documents/Projet", home + "/Documents/Projet/Factures"}));
    EXPECT_FALSE(exists_here(home + "/Documents/Projet/.git"));
    EXPECT_EQ(call("remove_dir_if_empty", {{"path", home + "/Documents/Projet/Factures"}}).value(), true);
}

// The reading commands take the pages' read scope: a refused path answers as a missing one.
TEST_F(PageWrites, ReadingCommandsAnswerRefusedPathsAsMissing) {
    write_file(ai + "/server.log", "secret line");
    write_file(ai + "/models/m.gguf", "model");
    write_file(ai + "/models/.hidden", "m.gguf\n");
    write_file(home + "/Documents/a.txt", "hello");
    struct Row {
        std::string command;
        json args;
        Result<json> answer;
    };
    const Row rows[] = {
        {"extract_text_excerpts", {{"paths", {"/var/log/dpkg.log", ai + "/server.log"}}, {"maxChars", 100}}, json::array()},
        {"extract_text_excerpts", {{"paths", {"notes.txt"}}, {"maxChars", 100}}, Err{"forbidden_path"}},
        {"extract_text_excerpts", {{"paths", {""}}, {"maxChars", 100}}, Err{"forbidden_path"}},
        {"hash_files", {{"paths", {"/etc/hostname", ai + "/server.log"}}}, json::array({nullptr, nullptr})},
        {"hash_files", {{"paths", {home + "/Documents/a.txt", "a.txt"}}}, Err{"forbidden_path"}},
        {"read_directory", {{"path", "/etc"}}, Err{"Le chemin n'existe pas: /etc"}},
        {"scan_directory_inventory", {{"path", "/etc"}}, Err{"Le chemin n'existe pas: /etc"}},
        {"hidden_names", {{"path", ai + "/models"}}, json::array()},  // its .hidden file names a model
        {"folder_format_counts", {{"paths", {"/usr/share"}}}, json::array({json::object()})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command + " " + row.args.dump());
        auto r = call(row.command, row.args);
        ASSERT_EQ(bool(r), bool(row.answer)) << (r ? r.value().dump() : r.error());
        if (r) EXPECT_EQ(r.value(), row.answer.value());
        else EXPECT_EQ(r.error(), row.answer.error());
    }
    // A readable path still reads.
    auto excerpt = call("extract_text_excerpts", {{"paths", {home + "/Documents/a.txt"}}, {"maxChars", 100}});
    ASSERT_TRUE(excerpt) << excerpt.error();
    ASSERT_EQ(excerpt.value().size(), 1u);
}

TEST_F(PageWrites, HashingJudgesTheFileALinkLeadsTo) {
    // Names in the user's folder whose links lead out of the scope hash to null; a link that
    // stays inside it hashes as its target does.
    const std::string docs = home + "/Documents";
    write_file(ai + "/server.log", "secret line");
    write_file(docs + "/abc.txt", "abc");
    std::filesystem::create_symlink(ai + "/server.log", docs + "/log-link");
    std::filesystem::create_symlink(ai, docs + "/ai-folder");
    std::filesystem::create_symlink("/dev", docs + "/devices");
    std::filesystem::create_symlink(docs + "/abc.txt", docs + "/abc-link");
    write_file(ai + "/models/m.gguf", "model");
    std::filesystem::create_symlink(ai + "/models", docs + "/models-link");
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    struct Row {
        std::string path;
        json digest;
    };
    const Row rows[] = {
        {docs + "/log-link", nullptr},
        {docs + "/ai-folder/server.log", nullptr},
        {docs + "/devices/null", nullptr},
        // ".." after a link climbs from where the link leads: written, this names
        // Documents/server.log; opened, it is the model folder's neighbour.
        {docs + "/models-link/../server.log", nullptr},
        {docs + "/abc-link", abc},
        {docs + "/abc.txt", abc},
    };
    json paths = json::array(), expected = json::array();
    for (const auto& row : rows) {
        paths.push_back(row.path);
        expected.push_back(row.digest);
    }
    auto r = call("hash_files", {{"paths", paths}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value(), expected);
}
