// A user's home for the tests of what a page may read and change: the XDG user folders, the
// program's own folders, a search path of the test's own, and the real command table and
// framework services behind a backend whose dialogs answer what the test says the user picked.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "autosort/autosort.h"
#include "../fs_test_support.h"
#include "guard/chosen.h"
#include "main/dispatch.h"
#include "main/plugins.h"
#include "../service_harness.h"
#include "user_folders.h"

namespace vantry::testing_fs {

// Dialogs answer `answer` (null: cancelled); the window events reach the app as a desktop's would.
class DialogBackend : public testkit::NullBackend {
public:
    void show_dialog(const std::string&, const fw::DialogRequest&, std::function<void(Result<json>)> done) override {
        done(answer);
    }
    void set_window_events(fw::WindowEvents e) override { events = std::move(e); }
    json answer = nullptr;
    fw::WindowEvents events;
};

class PageScope : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* p = std::getenv("PATH")) saved_path_ = p;
        // A search path with folders of the user's own, besides the system's.
        const std::string path = home + "/go/bin:" + dir_ / "prefix/bin" + ":" + home + "/Documents/tools:" + home +
                                 "/Documents/Projet2/bin:/usr/bin:/bin";
        setenv("PATH", path.c_str(), 1);
        folders_.emplace(home, std::vector<std::string>{prog},
                         std::vector<std::string>{ai, data + "/webview", home + "/.cache/app.vantry.desktop/webview"});
        for (auto* d : {"/Documents", "/Downloads", "/Desktop", "/.config", "/go/bin", "/dotfiles", "/scripts"})
            stdfs::create_directories(home + d);
        stdfs::create_directories(dir_ / "prefix/bin");
        stdfs::create_directories(dir_ / "picked");
        write_file(engine_dir + "/llama-server.exe", "engine");
        write_file(engine_dir + "/engine.ok", "b12428-vulkan");
        write_file(ai + "/server.log", "secret line");
        write_file(data + "/webview/localstorage/x", "storage");
        write_file(prog + "/vantry", "program");
        write_file(home + "/dotfiles/bashrc", "shell");
        stdfs::create_symlink(home + "/dotfiles/bashrc", home + "/.bashrc");
        write_file(home + "/.profile", ". $HOME/scripts/env.sh\n");
        write_file(home + "/scripts/env.sh", "export A=1\n");
        write_file(home + "/.ssh/authorized_keys", "keys");
        write_file(home + "/.ssh/id_ed25519", "PRIVATE KEY");
        write_file(home + "/.netrc", "machine x password p");
        write_file(home + "/Documents/evil.sh", "#!/bin/sh\ntouch " + marker + "\n");
        write_file(home + "/Documents/notes.txt", "notes");
    }
    void TearDown() override {
        guard::forget_choices();
        folders_.reset();
        if (saved_path_) setenv("PATH", saved_path_->c_str(), 1);
        else unsetenv("PATH");
        purge_trash_from(dir_.path());
    }
    Result<json> call(const std::string& name, json args) { return testkit::call(*app_, name, std::move(args)); }
    std::string refusal(const std::string& path) { return "forbidden path: " + path; }
    // The user picks `path` in the dialog the page opened.
    Result<json> pick(const json& path, json options) {
        backend_->answer = path;
        return call("plugin:dialog|open", {{"options", std::move(options)}});
    }

    ScratchDir dir_;
    const std::string home = dir_ / "home";
    const std::string prog = dir_ / "prog";
    const std::string data = home + "/.local/share/app.vantry.desktop";
    const std::string ai = data + "/ai";
    const std::string engine_dir = ai + "/engine/b12428-vulkan";
    const std::string marker = dir_ / "ran";
    DialogBackend* backend_ = nullptr;
    std::unique_ptr<fw::App> app_ = [this] {
        fw::AppBuilder b;
        for (auto& p : framework_plugins()) b.plugin(std::move(p));
        b.command_handler(dispatch_command);
        b.manage<autosort::AutoSortState>(std::make_shared<autosort::AutoSortState>());
        auto backend = std::make_unique<DialogBackend>();
        backend_ = backend.get();
        return b.build(testkit::test_context(), std::move(backend));
    }();

private:
    std::optional<ScopedUserFolders> folders_;
    std::optional<std::string> saved_path_;
};

}  // namespace vantry::testing_fs
