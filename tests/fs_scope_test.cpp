// The file-system scope of the pages and the file-system service that applies it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <functional>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <future>

#include <filesystem>
#include <fstream>
#include <optional>

#include "context/fs_scope.h"
#include "framework/plugins/fs.h"
#include "guard/write_rule.h"
#include "platform/files.h"
#include "service_harness.h"
#include "support/user_folders.h"
#include "util/base64.h"

using namespace vantry;
namespace fsys = std::filesystem;

namespace {

// Gives each test its own tree under a temporary root, with a made-up home inside it, so that the
// rules about home can be tried without touching the real one. Tests that change an entry of
// `folders` do so before they build their FsScope from it.
class FsScopeTest : public ::testing::Test {
protected:
    // One file-service command through the scope, as the program runs it.
    static Result<json> run_fs(context::FsScope& scope, const char* cmd, json args) {
        fw::Invocation inv;
        inv.name = std::string("plugin:fs|") + cmd;
        inv.args = std::move(args);
        // The responder discards what it is sent; the tests look only at the Result that
        // run_fs_command returns.
        inv.reply = std::make_shared<fw::Responder>([](Result<json>) {});
        // The service asks for each path through this callback. Its write flag picks the kind of
        // access, so a path may pass for reading and still be refused for writing.
        return fw::plugins::run_fs_command(cmd, inv, [&](std::string_view p, bool write) {
            return scope.check(p, write ? context::FsScope::Access::write : context::FsScope::Access::read);
        });
    }
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer and not a
        // literal.
        std::string tmpl = (fsys::temp_directory_path() / "vantry-scope-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        home = root + "/home/u";
        // The write rule reads the user's folders from the environment, as the program does.
        user_folders.emplace(home, std::vector<std::string>{root + "/opt-vantry", local_of(home) + "/ai", local_of(home) + "/webview"});
        // Set only now, after the emplace above, which therefore works out the same path through
        // local_of.
        local = home + "/.local/share/app.vantry.desktop";
        fsys::create_directories(local + "/webview/Local Storage");
        fsys::create_directories(local + "/ai/engine");
        fsys::create_directories(home + "/Downloads");
        // $APPDATA and $APPLOCALDATA name one folder here. It lies below ".local", so the rule on
        // hidden names under home covers it too; tests that want to see another rule at work move
        // $APPLOCALDATA out of home.
        folders = {
            {"$APPCONFIG", home + "/.config/app.vantry.desktop"},
            {"$APPDATA", local},
            {"$APPLOCALDATA", local},
            {"$APPCACHE", home + "/.cache/app.vantry.desktop"},
            {"$APPLOG", local + "/logs"},
            {"$WEBVIEWDATA", local + "/webview"},
            {"$WEBVIEWCACHE", home + "/.cache/app.vantry.desktop/webview"},
            {"$HOME", home},
            {"$XDGCONFIG", home + "/.config"},
            {"$XDGDATA", home + "/.local/share"},
            {"$DOWNLOAD", home + "/Downloads"},
            {"$DESKTOP", home + "/Desktop"},
            {"$DOCUMENT", home + "/Documents"},
        };
    }
    void TearDown() override {
        // Ended while the folders it names still exist; the tree is deleted afterwards.
        user_folders.reset();
        // remove_all deletes symbolic links themselves and does not follow them, so links that
        // tests make to places such as /etc leave their targets alone.
        fsys::remove_all(root);
    }
    static std::string local_of(const std::string& home) { return home + "/.local/share/app.vantry.desktop"; }
    // Optional because its arguments need `root`, which is known only once SetUp has run.
    std::optional<vantry::testing_fs::ScopedUserFolders> user_folders;
    // Takes the target first, as create_symlink does. The target need not exist, and a relative
    // one is resolved from the folder that holds the link.
    void link(const std::string& target, const std::string& at) { fsys::create_symlink(target, at); }

    std::string root, home, local;
    context::ScopeFolders folders;
};

}  // namespace

TEST_F(FsScopeTest, SystemTreesAndTheirLookAlikes) {
    context::FsScope scope(folders);
    struct Case {
        std::string path;
        bool allowed;
    };
    // A refused tree matches by whole path components counted from the root: "/usr" covers
    // "/usr/lib/x" but neither "/usrlocal/x" nor "/media/usb/usr/lib". Doubled slashes and "." do
    // not hide a match. "/" itself passes although refused trees lie below it.
    const Case cases[] = {
        {"/usr", false},
        {"/usr/", false},
        {"/usr/lib/x", false},
        {"//usr//lib", false},
        {"/usr/./lib/../bin", false},
        {"/etc/passwd", false},
        {"/var", false},
        {"/proc/self/environ", false},
        {"/lib64/x", false},
        {"/libx32", false},
        {"/boot/grub", false},
        {"/opt/tool", false},
        {"/run/user/1000", false},
        {"/srv/x", false},
        {"/sys/kernel", false},
        {"/dev/null", false},
        {"/sbin/init", false},
        {home + "/../../../../../../../../etc/shadow", false},  // ".." cannot climb out of the check
        {"/usr/../tmp/x", false},  // nor be read after a link: refused wherever it stands
        {"/usrlocal/x", true},
        {"/variable", true},
        {"/etcetera/x", true},
        {"/tmp/x", true},
        {"/", true},
        {"/media/usb/usr/lib", true},
        {"", false},
        {"usr/lib", false},  // relative paths have no meaning here
        {"home/u/file", false},
    };
    for (auto& c : cases) {
        auto r = scope.check(c.path);
        if (c.allowed) {
            EXPECT_TRUE(r) << c.path << ": " << (r ? "" : r.error());
        } else {
            // The message quotes the path as it was given, so "//usr//lib" comes back with its
            // doubled slashes. The word "allowed" stands in when the check passes, because a
            // success has no error to read.
            EXPECT_EQ(r ? "allowed" : r.error(), "forbidden path: " + c.path);
        }
    }
}

// Pages may write only in the user's folders and the folders the user chose, never anything
// hidden, in ~/bin or in the program's own folders, whatever the name; they may read neither
// hidden names under home nor the user's configuration.
TEST_F(FsScopeTest, WritesFollowTheOneWriteRule) {
    // Each path is checked twice, once per kind of access, since the two answers differ for many
    // of them: a folder may be open to reading and closed to writing.
    context::FsScope scope(folders);
    using Access = context::FsScope::Access;
    // Documents must exist before links can be made in it. The program folder is not created, so
    // the "prog" link dangles, and a write through it must be refused all the same.
    fsys::create_directories(home + "/Documents");
    fsys::create_directories(home + "/.config");
    fsys::create_directories(root + "/picked");
    link(home + "/.config", home + "/Documents/cfg");
    link(root + "/opt-vantry", home + "/Documents/prog");
    // Makes "picked", which lies outside home, a chosen folder for the rest of this test. Without
    // it "picked/Projet/notes.txt" would be refused for writing as "elsewhere/x" is.
    testing_fs::ChosenFolders chosen({root + "/picked"});
    struct Case {
        std::string path;
        // No row is writable without being readable: the table holds paths closed to both, open to
        // reading only, and open to both.
        bool readable, writable;
    };
    const Case cases[] = {
        {home + "/.config/autostart/p.desktop", false, false},
        {home + "/.config/mimeapps.list", false, false},
        {home + "/.config/environment.d/10-x.conf", false, false},
        {home + "/.config/fish/config.fish", false, false},
        {home + "/.gitconfig", false, false},
        {home + "/.ssh/authorized_keys", false, false},
        {home + "/.bashrc", false, false},
        {home + "/.bash_login", false, false},
        {home + "/.zshenv", false, false},
        {home + "/.xinitrc", false, false},
        {home + "/.local/lib/python3.11/site-packages/x.pth", false, false},
        {home + "/.local/share/nautilus/scripts/x", false, false},
        {home + "/.local/share/flatpak/exports/share/applications/x.desktop", false, false},
        {home + "/.local/share/dbus-1/services/org.freedesktop.FileManager1.service", false, false},
        {home + "/Documents/.git/hooks/x", false, false},
        {home + "/bin/llama-server", true, false},
        {home + "/bin", true, false},
        {root + "/opt-vantry/vantry", true, false},             // the program file's folder
        {home + "/Documents/prog/vantry", true, false},         // the same, through a link
        {home + "/Documents/cfg/autostart/p.desktop", false, false},  // a hidden folder through a link
        // Outside the user's folders and the chosen ones: read, never written.
        {home + "/Téléchargements/a.pdf", true, false},
        {home + "/binaries/x", true, false},
        {home, true, false},
        {root + "/elsewhere/x", true, false},
        {root + "/picked/.git/config", true, false},  // hidden outside home: read, never written
        // Ordinary neighbours.
        {home + "/Documents/notes.txt", true, true},
        {home + "/Downloads/a.pdf", true, true},
        {home + "/Documents/a.b", true, true},
        {home + "/Music/Albums", true, true},
        {root + "/picked/Projet/notes.txt", true, true},
    };
    for (const auto& c : cases) {
        auto r = scope.check(c.path, Access::read);
        EXPECT_EQ(bool(r), c.readable) << c.path;
        auto w = scope.check(c.path, Access::write);
        EXPECT_EQ(bool(w), c.writable) << c.path;
        if (!c.writable) {
            // Checked for writes only; the text is the same whichever rule refused, so it does not
            // tell the page why.
            EXPECT_EQ(w ? "allowed" : w.error(), "forbidden path: " + c.path);
        }
    }
    // The web view's cache is its data too, and hidden under home.
    EXPECT_FALSE(scope.check(home + "/.cache/app.vantry.desktop/webview/WebKitCache/x"));
}

// The path can be a real folder when the scope checks it and a link when the file is opened, so a
// passed check does not settle where the data lands. The test therefore looks at the denied folder
// itself and not at the answers.
TEST_F(FsScopeTest, ALinkSwappedDuringWritesNeverLeadsIntoTheDeniedFolder) {
    context::FsScope scope(folders);
    const std::string swing = home + "/Documents/swing";
    fsys::create_directories(swing);
    std::atomic<bool> stop{false};
    // A local process swaps the checked folder for a link into the local AI folder and back.
    std::thread swapper([&] {
        // The overloads that take an error code do not throw. An exception leaving this thread
        // would end the whole test program.
        std::error_code ec;
        for (int i = 0; !stop.load() && i < 200000; ++i) {
            // One round moves the real folder aside, puts a link in its place, removes the link
            // (not its target) and moves the folder back. `stop` is read only between rounds, so a
            // round that has begun runs to its end.
            fsys::rename(swing, swing + ".real", ec);
            fsys::create_symlink(local + "/ai/engine", swing, ec);
            fsys::remove(swing, ec);
            fsys::rename(swing + ".real", swing, ec);
        }
    });
    // The result goes unused below: depending on the moment, a write may succeed or be refused,
    // and both are acceptable.
    auto write = [&](int i) {
        fw::Invocation inv;
        inv.name = "plugin:fs|write_text_file";
        inv.args = {{"path", swing + "/w" + std::to_string(i) + ".txt"}, {"data", "x"}};
        inv.reply = std::make_shared<fw::Responder>([](Result<json>) {});
        return fw::plugins::run_fs_command("write_text_file", inv, [&](std::string_view p, bool w) {
            return scope.check(p, w ? context::FsScope::Access::write : context::FsScope::Access::read);
        });
    };
    // Each write has its own file name, w0.txt to w2999.txt, so a single stray file stays visible
    // among the rest.
    for (int i = 0; i < 3000; ++i) write(i);
    stop = true;
    // Joined before the folder is listed, so nothing moves during the look; a std::thread
    // destroyed while still joinable would also terminate the program.
    swapper.join();
    // SetUp made this folder empty, so whatever is found in it came through the link.
    for (auto& e : fsys::directory_iterator(local + "/ai/engine"))
        ADD_FAILURE() << "written into the local AI folder: " << e.path();
}

// The program's private folders are refused themselves and below, their look-alikes are not;
// hidden names are refused under home only.
TEST_F(FsScopeTest, ProgramFoldersAndDotNamedEntries) {
    // Placed outside home on purpose of the cases below: under ".local" the rule on hidden names
    // would refuse everything, and the refusals of "ai" and "webview" would prove nothing about
    // the private folders.
    const std::string app = root + "/app";
    folders["$APPLOCALDATA"] = app;
    folders["$WEBVIEWDATA"] = app + "/webview";
    // Takes over from the fixture's own object for this test, with the private folders moved to
    // `app`. As a local it ends before TearDown resets the outer one.
    testing_fs::ScopedUserFolders program(home, {root + "/opt-vantry"}, {app + "/ai", app + "/webview"});
    fsys::create_directories(app + "/webview/Local Storage");
    context::FsScope scope(folders);
    struct Case {
        std::string path;
        bool allowed;
    };
    // The app folder itself and its plain files pass; only "ai" and "webview" are closed, with
    // what lies below them, while "aim" and "webviewx" pass. In the last row "webview2" is no
    // private folder either, but ".." in a given path is refused wherever it leads.
    const Case cases[] = {
        {home + "/.config/some-tool/settings", false},
        {home + "/.hidden", false},
        {home + "/.a/.b/.c", false},
        {home + "/Downloads/.part", false},
        {home + "/.local/share/other-tool/db", false},
        {home + "/Downloads/part", true},
        {root + "/media/.hidden/x", true},
        {app, true},
        {app + "/notes.json", true},
        {app + "/webview", false},
        {app + "/webview/Local Storage/leveldb", false},
        {app + "/webview/.lock", false},
        {app + "/webviewx/a", true},
        {app + "/ai", false},
        {app + "/ai/engine/llama-server", false},
        {app + "/ai/models/m.gguf", false},
        {app + "/ai/.ok", false},
        {app + "/aim/x", true},
        {app + "/webview/../ai/x", false},
        {app + "/ai/../webview2/x", false},
    };
    for (auto& c : cases) {
        auto r = scope.check(c.path);
        EXPECT_EQ(bool(r), c.allowed) << c.path;
    }
}

// The links cover a target that exists, one that does not, a link to a link, a relative target and
// a loop. The verdict depends on the end of the chain, and the error still quotes the path the
// caller gave.
TEST_F(FsScopeTest, LinksAreJudgedByWhereTheyLead) {
    link("/usr/share", home + "/share-link");
    link("/etc", home + "/etc-link");
    link("/var/tmp/vantry-never-made", home + "/dangling");
    link(home + "/etc-link", home + "/chain");
    link(local + "/ai", home + "/ai-link");
    link(local + "/webview", home + "/Downloads/wv");
    link(home + "/Downloads", home + "/dl-link");
    // Resolved from Downloads, this leads to the parent of the home folder, so "up/Downloads" ends
    // outside home and is readable. Dots inside a link's target are thus followed, unlike dots in
    // the path itself.
    link("../..", home + "/Downloads/up");
    // The two links point at each other, so the path has no end to judge; the check must return
    // with a refusal and not follow them forever.
    link(home + "/loop-b", home + "/loop-a");
    link(home + "/loop-a", home + "/loop-b");
    context::FsScope scope(folders);
    struct Case {
        std::string path;
        bool allowed;
    };
    const Case cases[] = {
        {home + "/share-link", false},
        {home + "/share-link/doc/readme", false},
        {home + "/etc-link/passwd", false},
        {home + "/dangling", false},  // writing through it would create a file in /var
        {home + "/chain/hosts", false},
        {home + "/ai-link/engine/run", false},
        {home + "/Downloads/wv/Local Storage/x", false},
        {home + "/dl-link/file.pdf", true},
        {home + "/Downloads/up/Downloads", true},
        {home + "/loop-a/x", false},
    };
    for (auto& c : cases) {
        auto r = scope.check(c.path);
        EXPECT_EQ(bool(r), c.allowed) << c.path;
        if (!r) {
            EXPECT_EQ(r.error(), "forbidden path: " + c.path);
        }
    }
}

// The scope is told the folder by its linked name, yet the real name must be refused too. The
// fixture's user folders still name `local`, so the refusal has to come from resolving
// $APPLOCALDATA. "engine" does not exist, which makes no difference.
TEST_F(FsScopeTest, DenyHoldsWhenTheProgramFolderIsReachedThroughALink) {
    fsys::create_directories(root + "/real/app/ai");
    link(root + "/real", root + "/linked");
    folders["$APPLOCALDATA"] = root + "/linked/app";
    context::FsScope scope(folders);
    EXPECT_FALSE(scope.check(root + "/real/app/ai/engine"));
    EXPECT_FALSE(scope.check(root + "/linked/app/ai/engine"));
    EXPECT_TRUE(scope.check(root + "/real/app/other"));
}

TEST_F(FsScopeTest, MachineScopeFollowsTheEnvironment) {
    const std::string data = root + "/xdg-data";
    // Set before current(), which has to pick the folder up from the environment. The folder has
    // no leading dot and lies outside home, so the rule on hidden names cannot be what refuses it.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto scope = context::FsScope::current();
    EXPECT_FALSE(scope.check(data + "/app.vantry.desktop/ai/engine/x"));
    EXPECT_FALSE(scope.check(data + "/app.vantry.desktop/webview/Local Storage/x"));
    // The data folder is the user's programs' own: nothing of it is read.
    EXPECT_FALSE(scope.check(data));
    EXPECT_FALSE(scope.check(data + "/keyrings/login.keyring"));
    // Shares only the first letters of the data folder's name and so is not part of it.
    EXPECT_TRUE(scope.check(root + "/xdg-datax/f"));
}

// The service: every path argument is tested, both paths of a copy.
TEST_F(FsScopeTest, ServiceTestsEveryPathArgument) {
    std::ofstream(home + "/Downloads/a.txt") << "hello";
    context::FsScope scope(folders);
    auto run = [&](const char* cmd, json args) { return run_fs(scope, cmd, std::move(args)); };
    // Readable source, forbidden target: the error names the target, and no file may have been
    // made there before the refusal.
    auto r = run("copy_file", {{"fromPath", home + "/Downloads/a.txt"}, {"toPath", local + "/ai/engine/a.txt"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "forbidden path: " + local + "/ai/engine/a.txt");
    EXPECT_FALSE(fsys::exists(local + "/ai/engine/a.txt"));

    // The reverse case, a writable target and a forbidden source. The path in the message shows
    // which argument was turned down.
    r = run("copy_file", {{"fromPath", "/etc/hostname"}, {"toPath", home + "/Downloads/h.txt"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "forbidden path: /etc/hostname");

    // "exists" gives the refusal as well and not true or false, so a page does not learn from it
    // what is there.
    for (auto* cmd : {"exists", "stat", "read_dir", "mkdir", "read_file"}) {
        r = run(cmd, {{"path", "/usr/share"}});
        ASSERT_FALSE(r) << cmd;
        EXPECT_EQ(r.error(), "forbidden path: /usr/share") << cmd;
    }
    r = run("write_text_file", {{"path", local + "/webview/x"}, {"data", "x"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "forbidden path: " + local + "/webview/x");
}

// The list form of stat: per path, stat's own answer or its refusal; one bad path spoils no other.
TEST_F(FsScopeTest, StatListAnswersEachPathAsStat) {
    std::ofstream(home + "/Downloads/a.txt") << "hello";
    context::FsScope scope(folders);
    auto run = [&](const char* cmd, json args) { return run_fs(scope, cmd, std::move(args)); };
    const std::string paths[] = {home + "/Downloads/a.txt", home + "/Downloads/missing.txt", "/usr/share",
                                 local + "/ai/engine", home + "/Downloads"};
    // The answers come in the order of the paths and there are as many of them, so a caller can
    // match them by index even where some are refusals.
    auto many = run("stat_many", {{"paths", paths}});
    ASSERT_TRUE(many) << many.error();
    ASSERT_EQ(many.value().size(), std::size(paths));
    for (size_t i = 0; i < std::size(paths); ++i) {
        SCOPED_TRACE(paths[i]);
        // Asks the single command for the same path and expects its value under "ok" or its
        // message under "error". This compares times as well, so nothing may touch the files
        // between the two calls.
        auto one = run("stat", {{"path", paths[i]}});
        if (one) EXPECT_EQ(many.value()[i], json({{"ok", one.value()}}));
        else EXPECT_EQ(many.value()[i], json({{"error", one.error()}}));
    }
    EXPECT_EQ(many.value()[0]["ok"]["size"], 5);
    EXPECT_EQ(many.value()[2], json({{"error", "forbidden path: /usr/share"}}));
    EXPECT_TRUE(many.value()[1].contains("error"));
    // A lone string is not taken as a list of one: the call as a whole fails, in contrast to a bad
    // path inside a list, which spoils only its own entry.
    auto bad = run("stat_many", {{"paths", "/tmp"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "invalid args `paths` for command `plugin:fs|stat_many`: invalid type: string \"/tmp\", expected a sequence");
}

TEST_F(FsScopeTest, ServiceWorksInsideTheScope) {
    context::FsScope scope(folders);
    auto run = [&](const char* cmd, json args) { return run_fs(scope, cmd, std::move(args)); };
    std::string dir = home + "/Documents/Projets/2026/";
    // SetUp makes no Documents folder, so several levels are missing and plain mkdir fails. With
    // "recursive" it makes them all, and a second call on the finished folder also succeeds.
    EXPECT_FALSE(run("mkdir", {{"path", dir}}));  // parents missing
    ASSERT_TRUE(run("mkdir", {{"path", dir}, {"options", {{"recursive", true}}}}));
    ASSERT_TRUE(run("mkdir", {{"path", dir}, {"options", {{"recursive", true}}}}));  // already there

    ASSERT_TRUE(run("write_text_file", {{"path", dir + "note.txt"}, {"data", "été"}}));
    // "été" takes 5 bytes in UTF-8 (2 + 1 + 2) and the appended "!" makes 6, the size expected
    // further down.
    ASSERT_TRUE(run("write_text_file", {{"path", dir + "note.txt"}, {"data", "!"}, {"options", {{"append", true}}}}));
    auto bytes = run("read_file", {{"path", dir + "note.txt"}});
    ASSERT_TRUE(bytes);
    // read_file hands the bytes over as base64 text, so they are decoded before the comparison.
    EXPECT_EQ(base64_decode(bytes.value().get<std::string>()).value(), "été!");

    ASSERT_TRUE(run("copy_file", {{"fromPath", dir + "note.txt"}, {"toPath", dir + "copy.txt"}}));
    link(dir + "note.txt", dir + "link.txt");

    auto list = run("read_dir", {{"path", dir}});
    ASSERT_TRUE(list);
    // Directory entries come in no fixed order, so they are looked up by name.
    std::map<std::string, json> byName;
    for (auto& e : list.value()) byName[e["name"]] = e;
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName["copy.txt"]["isFile"], true);
    EXPECT_EQ(byName["link.txt"]["isSymlink"], true);
    // read_dir describes the entry itself, so a link is not a file here even though it leads to
    // one; stat below follows the link and says the opposite.
    EXPECT_EQ(byName["link.txt"]["isFile"], false);

    auto st = run("stat", {{"path", dir + "link.txt"}});  // follows the link
    ASSERT_TRUE(st);
    EXPECT_EQ(st.value()["isFile"], true);
    EXPECT_EQ(st.value()["isDirectory"], false);
    EXPECT_EQ(st.value()["size"], 6);
    EXPECT_TRUE(st.value()["mtime"].is_number());
    EXPECT_TRUE(st.value()["atime"].is_number());

    EXPECT_EQ(run("exists", {{"path", dir + "copy.txt"}}).value(), true);
    // A missing file inside the scope is an ordinary false, not an error.
    EXPECT_EQ(run("exists", {{"path", dir + "none.txt"}}).value(), false);
    // A copy onto itself (directly or through a link) must not empty the file.
    for (auto* target : {"note.txt", "link.txt"}) {
        // "link.txt" leads back to the source, so this copy is refused. A link to some other file
        // is replaced instead, as CopyReplacesALinkAtItsTarget shows.
        auto same = run("copy_file", {{"fromPath", dir + "note.txt"}, {"toPath", dir + target}});
        EXPECT_FALSE(same) << target;
        EXPECT_EQ(fsys::file_size(dir + "note.txt"), 6u) << target;
    }

    auto missing = run("stat", {{"path", dir + "none.txt"}});
    ASSERT_FALSE(missing);
    // The message must name the path, so that a caller can tell which file was missing.
    EXPECT_NE(missing.error().find(dir + "none.txt"), std::string::npos);
}

// A link already at a copy's target is replaced by the copy; what it points to stays as it was.
TEST_F(FsScopeTest, CopyReplacesALinkAtItsTarget) {
    context::FsScope scope(folders);
    const std::string bundle = home + "/Documents/Dossier/";
    fsys::create_directories(bundle);
    std::ofstream(home + "/Documents/contrat.pdf") << "contract";
    std::ofstream(home + "/Documents/scan.pdf") << "scan";
    // The link bears the name of the scan but leads to the contract. Writing through it would turn
    // the contract's text into "scan", which the last check would catch.
    link(home + "/Documents/contrat.pdf", bundle + "01 - scan.pdf");
    fw::Invocation inv;
    inv.name = "plugin:fs|copy_file";
    inv.args = {{"fromPath", home + "/Documents/scan.pdf"}, {"toPath", bundle + "01 - scan.pdf"}};
    inv.reply = std::make_shared<fw::Responder>([](Result<json>) {});
    auto r = fw::plugins::run_fs_command("copy_file", inv, [&](std::string_view p, bool write) {
        return scope.check(p, write ? context::FsScope::Access::write : context::FsScope::Access::read);
    });
    ASSERT_TRUE(r) << r.error();
    // is_symlink looks at the entry itself, so this shows that the link is gone and a file of its
    // own stands in its place.
    EXPECT_FALSE(fsys::is_symlink(bundle + "01 - scan.pdf"));
    std::ifstream copied(bundle + "01 - scan.pdf"), kept(home + "/Documents/contrat.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "scan");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "contract");
}

// Reading anything but a regular file answers at once: a FIFO without a writer would block the
// open, and a device would be read as if it were a file.
TEST_F(FsScopeTest, ReadFileRefusesWhatIsNotARegularFile) {
    context::FsScope scope(folders);
    // The FIFO has an ordinary text-file name, so only its file type can give it away.
    const std::string fifo = home + "/Downloads/notes.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Runs on a second thread so that a blocked open shows up as a timeout here and does not hang
    // the test.
    auto reading = std::async(std::launch::async, [&] {
        fw::Invocation inv;
        inv.name = "plugin:fs|read_file";
        inv.args = {{"path", fifo}};
        inv.reply = std::make_shared<fw::Responder>([](Result<json>) {});
        return fw::plugins::run_fs_command("read_file", inv, [&](std::string_view p, bool write) { return scope.check(p, write ? context::FsScope::Access::write : context::FsScope::Access::read); });
    });
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A non-blocking open for writing succeeds only if a reader is waiting, and so cannot
        // block itself. It is needed before FAIL returns, because the destructor of a future from
        // std::async waits for its thread.
        int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets the stuck read end
        if (unblock >= 0) ::close(unblock);
        FAIL() << "read_file blocked on a FIFO";
    }
    auto r = reading.get();
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("not a regular file"), std::string::npos) << r.error();

    // Calls the platform function directly: through the service the scope would refuse /dev before
    // the file type was looked at.
    auto device = vantry::platform::read_file("/dev/null");
    ASSERT_FALSE(device);
    EXPECT_NE(device.error().find("not a regular file"), std::string::npos) << device.error();
}

// A copy replaces its target only once it is whole: a copy that fails half-way leaves the
// earlier target as it was and no partial file beside it.
TEST_F(FsScopeTest, CopyReplacesTheTargetOnlyWhenWhole) {
    const std::string dir = home + "/Documents/bundle/";
    fsys::create_directories(dir);
    auto write = [](const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto leftovers = [&] {
        int n = 0;
        // rfind with position 0 can match only at the start of the name, so this adds 1 for each
        // name that begins with the prefix.
        for (auto& e : fsys::directory_iterator(dir)) n += e.path().filename().string().rfind(".vantry-copy-", 0) == 0;
        return n;
    };
    // Far more than the 65536 bytes allowed further down, so that the copy there breaks off after
    // part of the data could be written.
    write(dir + "source.pdf", std::string(300000, 'S'));
    write(dir + "old.pdf", "earlier copy");

    // Replaced whole by the new copy.
    ASSERT_TRUE(platform::copy_file(dir + "source.pdf", dir + "old.pdf"));
    EXPECT_EQ(read(dir + "old.pdf"), std::string(300000, 'S'));

    struct Case {
        const char* what;
        // A function, so that the folder or FIFO is made only when its case comes up.
        std::function<std::string()> source;  // made before the copy
    };
    const Case refused[] = {
        {"a folder", [&] { fsys::create_directory(dir + "folder"); return dir + "folder"; }},
        {"a FIFO without a writer", [&] { ::mkfifo((dir + "pipe").c_str(), 0600); return dir + "pipe"; }},
    };
    for (const auto& c : refused) {
        // Written anew for each case, so an earlier case cannot influence the check that the
        // target was kept.
        write(dir + "target.pdf", "kept");
        auto source = c.source();
        // The lambda refers to `source`, which outlives it: `copying` is declared later, so it is
        // destroyed first and waits for the thread.
        auto copying = std::async(std::launch::async, [&] { return platform::copy_file(source, dir + "target.pdf"); });
        if (copying.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // For the folder case this open fails, since a directory cannot be opened for writing,
            // and the close is skipped.
            int unblock = ::open(source.c_str(), O_WRONLY | O_NONBLOCK);  // lets a stuck open end
            if (unblock >= 0) ::close(unblock);
            FAIL() << c.what << ": the copy blocked";
        }
        EXPECT_FALSE(copying.get()) << c.what;
        EXPECT_EQ(read(dir + "target.pdf"), "kept") << c.what;
    }

    // A write that fails half-way (the file-size limit stands in for a full disk).
    write(dir + "target.pdf", "kept");
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that copy_file can report.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered; an ordinary process may raise that again up to the hard
    // limit, which the restore after the copy relies on.
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto failed = platform::copy_file(dir + "source.pdf", dir + "target.pdf");
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, old_handler);
    // Checked only after the limit and the signal handler are back, so that neither affects the
    // checks or the output of the test program.
    EXPECT_FALSE(failed);
    EXPECT_EQ(read(dir + "target.pdf"), "kept");
    // Covers the whole test: neither the good copy, the two refused ones nor the broken one may
    // leave a temporary file in the folder.
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(read(dir + "source.pdf"), std::string(300000, 'S'));
}
