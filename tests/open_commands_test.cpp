// Open commands with a recording launcher: what would be started, and every error text.
#include <gtest/gtest.h>

#include "fs_test_support.h"
#include "main/open_commands.h"
#include "platform/launcher.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

// Stands in for the system launcher so that nothing is really started: each override turns its
// request into one string, a verb and the argument as received, such as "file /tmp/a.pdf", and
// hands it to record(). Comparing the strings checks both which launcher method was chosen and
// what it was given.
class RecordingLauncher : public platform::Launcher {
public:
    std::vector<std::string> calls;
    // While set, each call fails with this text; empty means each call succeeds.
    std::optional<std::string> failure;
    Status record(std::string call) {
        // Logged before the failure check, so a failing launch still leaves its entry in calls.
        calls.push_back(std::move(call));
        if (failure) return Err{*failure};
        return ok_status();
    }
    Status open_uri(const std::string& uri) override { return record("uri " + uri); }
    Status open_file(const std::string& p) override { return record("file " + p); }
    Status open_folder(const std::string& p) override { return record("folder " + p); }
    Status show_item(const std::string& p) override { return record("show " + p); }
};

class OpenCommands : public ::testing::Test {
protected:
    ScratchDir dir_;
    RecordingLauncher launcher_;
    // Must stay declared after launcher_: members are built in order and destroyed in reverse, so
    // the launcher exists before it is handed over here and outlives this object.
    platform::ScopedLauncher scoped_{launcher_};
};

}  // namespace

TEST_F(OpenCommands, OpenDocument) {
    // These files must exist, otherwise a refusal by extension could not be told from "not_found".
    for (auto name : {"Rapport.PDF", "photo.jpeg", "a \"quoted\" name.txt", "tool.exe", "run.sh", "app.desktop",
                      "archive.zip", "page.html", ".pdf", "ends.", "noext"})
        write_file(dir_ / name, "x");
    // A folder with an openable extension: the name alone would pass, so its "not_found" shows
    // that the path must also be a file.
    stdfs::create_directory(dir_ / "folder.pdf");
    struct Case {
        std::string path;
        std::string error;  // empty: opened
    };
    const Case cases[] = {
        {dir_ / "Rapport.PDF", ""},
        {dir_ / "photo.jpeg", ""},
        {dir_ / "a \"quoted\" name.txt", ""},  // passed as it is: no quoting games on this platform
        {dir_ / "tool.exe", "not_openable"},
        {dir_ / "run.sh", "not_openable"},
        {dir_ / "app.desktop", "not_openable"},
        {dir_ / "archive.zip", "not_openable"},
        {dir_ / "page.html", "not_openable"},
        {dir_ / ".pdf", "not_openable"},
        {dir_ / "ends.", "not_openable"},
        {dir_ / "noext", "not_openable"},
        {dir_ / "folder.pdf", "not_found"},
        {dir_ / "missing.pdf", "not_found"},
        {"/usr/share/missing.pdf", "forbidden_path"},  // the guard comes before the existence test
        {dir_ / "x/../Rapport.PDF", "forbidden_path"},
    };
    for (const auto& c : cases) {
        // The launcher is shared by all the cases; without this, the exact comparison below would
        // also see earlier launches.
        launcher_.calls.clear();
        auto r = open_document(c.path);
        if (c.error.empty()) {
            EXPECT_TRUE(r) << c.path << ": " << r.error();
            EXPECT_EQ(launcher_.calls, std::vector<std::string>{"file " + c.path});
        } else {
            // ASSERT rather than EXPECT, because error() is read next and is meaningful only on a
            // failed result.
            ASSERT_FALSE(r) << c.path;
            EXPECT_EQ(r.error(), c.error) << c.path;
            EXPECT_TRUE(launcher_.calls.empty()) << c.path;
        }
    }
    // Set after the loop, since it would fail each later launch. The launcher's own text is
    // expected unchanged behind the "open_failed:" prefix.
    launcher_.failure = "no application is registered for application/pdf";
    EXPECT_EQ(open_document(dir_ / "Rapport.PDF").error(), "open_failed:no application is registered for application/pdf");
}

TEST_F(OpenCommands, OpenInExplorer) {
    write_file(dir_ / "a.pdf", "x");
    stdfs::create_directory(dir_ / "Folder");
    struct Case {
        std::string path;
        std::string call;  // empty: refused
        std::string error;
    };
    // A folder is opened itself, while a file is shown through show_item. "Folder/../Folder" leads
    // back to a folder that exists, so its refusal comes from the ".." in the path and not from a
    // missing target.
    const Case cases[] = {
        {dir_ / "Folder", "folder " + (dir_ / "Folder"), ""},
        {dir_ / "a.pdf", "show " + (dir_ / "a.pdf"), ""},
        {dir_ / "missing", "", "Le chemin n'existe pas: " + (dir_ / "missing")},
        {dir_ / "Folder/../Folder", "", "forbidden_path"},
        {"/etc", "", "forbidden_path"},
    };
    for (const auto& c : cases) {
        launcher_.calls.clear();
        auto r = open_in_explorer(c.path);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.path << ": " << r.error();
            EXPECT_EQ(r.value(), "Ouvert dans l'explorateur");
            EXPECT_EQ(launcher_.calls, std::vector<std::string>{c.call});
        } else {
            ASSERT_FALSE(r) << c.path;
            EXPECT_EQ(r.error(), c.error);
            EXPECT_TRUE(launcher_.calls.empty());
        }
    }
    // The same launcher failure as for documents, but reported here behind a French sentence
    // instead of a code.
    launcher_.failure = "Failed to execute child process";
    EXPECT_EQ(open_in_explorer(dir_ / "Folder").error(), "Erreur ouverture explorateur: Failed to execute child process");
}

// Only the program's own site reaches the browser: a page cannot send a secret away in an
// address of its choosing, however the host is spelt.
TEST_F(OpenCommands, OpenUrl) {
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://vantry.app/", true},
        {"https://vantry.app/en/your-data/", true},
        {"https://vantry.app/#faq", true},
        {"https://vantry.app", true},
        {"https://vantry.app?lang=en", true},
        {"https://example.org/?k=secret", false},
        {"https://", false},
        {"https://vantry.app@evil.example/", false},       // user-info: the host is the second
        {"https://vantry.app:pw@evil.example/", false},
        {"https://evil.example#@vantry.app/", false},
        {"https://evil.example/vantry.app", false},
        {"https://vantry.app.evil.example/", false},        // a longer name
        {"https://evilvantry.app/", false},
        {"https://VANTRY.app/", false},                     // another spelling
        {"https://vantry.app./", false},
        {"https://vantry.app:8443/", false},                // another port
        {"https://%76antry.app/", false},
        {"https://vantry.app\\@evil.example/", false},     // read as a separator by browsers
        {"https://vantry.app/a b", false},                  // the handler would split it
        {"https://vantry.app/\n", false},
        {"http://vantry.app/", false},
        {"HTTPS://vantry.app/", false},
        {"https:/vantry.app/", false},
        {"mailto:contact@vantry.app", false},
        {" https://vantry.app/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        launcher_.calls.clear();
        auto r = open_url(c.url);
        EXPECT_EQ(static_cast<bool>(r), c.opened) << c.url;
        if (c.opened) {
            // The address must arrive exactly as given, with nothing normalised or added, and be
            // launched once.
            EXPECT_EQ(launcher_.calls, std::vector<std::string>{"uri " + c.url});
        } else {
            // Every refusal gives this one code, whatever the reason.
            EXPECT_EQ(r.error(), "invalid_url");
            EXPECT_TRUE(launcher_.calls.empty()) << c.url;
        }
    }
    launcher_.failure = "Operation not supported";
    EXPECT_EQ(open_url("https://vantry.app/").error(), "open_failed:Operation not supported");
}

// The result is lower-cased, and only the last dot of the last name counts: "/a.b/c.tar.GZ" gives
// "gz", while the dot in the folder of "/a.b/c" is ignored. A leading dot starts no extension, so
// ".pdf" has none. A trailing dot gives an empty extension, which is distinct from nullopt.
TEST(OpenExtension, LastNameAfterItsLastDot) {
    EXPECT_EQ(extension_of_path("/a/Rapport.PDF"), "pdf");
    EXPECT_EQ(extension_of_path("/a.b/c.tar.GZ"), "gz");
    EXPECT_EQ(extension_of_path("/a.b/c"), std::nullopt);
    EXPECT_EQ(extension_of_path("/a/.pdf"), std::nullopt);
    EXPECT_EQ(extension_of_path("/a/x."), "");
}
