// What a page may read: never a hidden name under home (keys, logins, credentials), the user's
// configuration and data, nor the program's private folders, themselves included; never through
// ".." after a link; and no watch zone it could not read.
#include "support/page_scope.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

using PageReads = PageScope;

}  // namespace

TEST_F(PageReads, SecretsAndPrivateFoldersAreRefused) {
    write_file(home + "/.mozilla/firefox/p/logins.json", "logins");
    write_file(home + "/.aws/credentials", "key");
    write_file(home + "/.config/rclone/rclone.conf", "token");
    write_file(home + "/.gnupg/private-keys-v1.d/k.key", "gpg");
    struct Case {
        std::string command, path;
    };
    const Case cases[] = {
        {"read_file", home + "/.ssh/id_ed25519"},
        {"read_file", home + "/.netrc"},
        {"read_file", home + "/.mozilla/firefox/p/logins.json"},
        {"read_file", home + "/.aws/credentials"},
        {"read_file", home + "/.config/rclone/rclone.conf"},
        {"read_file", home + "/.gnupg/private-keys-v1.d/k.key"},
        {"read_file", home + "/.profile"},
        {"read_dir", home + "/.ssh"},
        {"read_dir", ai},
        {"read_dir", data + "/webview"},
        {"read_dir", data},
        {"exists", ai + "/server.log"},
        {"stat", home + "/.local/share"},
        {"read_file", ai + "/server.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.path);
        auto r = call("plugin:fs|" + c.command, {{"path", c.path}});
        EXPECT_EQ(r ? "read" : r.error(), refusal(c.path));
    }
    // The user's own files still read, hidden ones outside home too.
    write_file(dir_ / "usb/.index", "i");
    ASSERT_TRUE(call("plugin:fs|read_file", {{"path", home + "/Documents/notes.txt"}}));
    ASSERT_TRUE(call("plugin:fs|read_dir", {{"path", home}}));
    ASSERT_TRUE(call("plugin:fs|read_file", {{"path", dir_ / "usb/.index"}}));
}

// The program's reading commands take the same scope: a refused path answers as a missing one.
// A link to "/" (a Wine prefix's drive) followed by ".." once reached the system's files.
TEST_F(PageReads, ReadingCommandsAnswerRefusedPathsAsMissing) {
    const std::string wine = home + "/Documents/wine/dosdevices";
    stdfs::create_directories(wine);
    stdfs::create_symlink("/", wine + "/z:");
    const std::string up = wine + "/z:/../etc";
    const std::string server_log = wine + "/z:" + ai + "/server.log";
    write_file(ai + "/models/.hidden", "m.gguf\n");
    write_file(home + "/Documents/a.txt", "hello");
    struct Row {
        std::string command;
        json args;
        Result<json> answer;
    };
    const Row rows[] = {
        {"extract_text_excerpts", {{"paths", {"/var/log/dpkg.log", ai + "/server.log", server_log, home + "/.netrc"}}, {"maxChars", 100}}, json::array()},
        {"extract_text_excerpts", {{"paths", {"notes.txt"}}, {"maxChars", 100}}, Err{"forbidden_path"}},
        {"extract_text_excerpts", {{"paths", {""}}, {"maxChars", 100}}, Err{"forbidden_path"}},
        {"hash_files", {{"paths", {"/etc/hostname", ai + "/server.log", up + "/hostname", home + "/.ssh/id_ed25519"}}},
         json::array({nullptr, nullptr, nullptr, nullptr})},
        {"hash_files", {{"paths", {home + "/Documents/a.txt", "a.txt"}}}, Err{"forbidden_path"}},
        {"read_directory", {{"path", "/etc"}}, Err{"Le chemin n'existe pas: /etc"}},
        {"read_directory", {{"path", up}}, Err{"Le chemin n'existe pas: " + up}},
        {"read_directory", {{"path", wine + "/z:/etc"}}, Err{"Le chemin n'existe pas: " + wine + "/z:/etc"}},
        {"read_directory", {{"path", ai}}, Err{"Le chemin n'existe pas: " + ai}},
        {"read_directory", {{"path", home + "/.ssh"}}, Err{"Le chemin n'existe pas: " + home + "/.ssh"}},
        {"scan_directory_inventory", {{"path", up}}, Err{"Le chemin n'existe pas: " + up}},
        {"scan_directory_inventory", {{"path", data + "/webview"}}, Err{"Le chemin n'existe pas: " + data + "/webview"}},
        {"hidden_names", {{"path", ai + "/models"}}, json::array()},  // its .hidden file names a model
        {"hidden_names", {{"path", up}}, json::array()},
        {"folder_format_counts", {{"paths", {"/usr/share", up, ai}}}, json::array({json::object(), json::object(), json::object()})},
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
    auto listed = call("read_directory", {{"path", home + "/Documents/wine"}});
    ASSERT_TRUE(listed) << listed.error();
}

// A watch zone reports the names and sizes of what arrives: only folders the pages may read.
TEST_F(PageReads, WatchZonesTakeTheReadScope) {
    const std::string docs = home + "/Documents", downloads = home + "/Downloads";
    auto watched = call("auto_watch_set", {{"zones", {ai, ai + "/models", data + "/webview", home + "/.ssh", "/etc", docs,
                                                      home + "/Documents/../.config", downloads}}});
    ASSERT_TRUE(watched) << watched.error();
    EXPECT_EQ(watched.value(), (json{docs, downloads}));
    ASSERT_TRUE(call("auto_watch_set", {{"zones", json::array()}}));
}
