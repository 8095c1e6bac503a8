// Start at log-on, paths and restart, through the page services.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/autostart.h"
#include "platform/files.h"
#include "service_harness.h"

using namespace vantry;
namespace fsys = std::filesystem;

namespace {

// Points the XDG folders into a temporary home for one test.
class TempHome : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X characters in place and therefore needs a writable string.
        std::string tmpl = (fsys::temp_directory_path() / "vantry-home-XXXXXX").string();
        home = mkdtemp(tmpl.data());
        for (auto* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* v = getenv(name);
            // nullopt records that the variable was not set, which differs from set but empty;
            // TearDown needs this to choose between setenv and unsetenv.
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        // Happens before the test body builds its application, so the services look up their
        // folders in the temporary home. With the XDG variables unset, the defaults under HOME
        // apply, such as ~/.config.
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        // The environment belongs to the whole process, so leaving it changed would send later
        // tests into a folder that no longer exists.
        for (auto& [name, v] : saved) {
            if (v) setenv(name.c_str(), v->c_str(), 1);
            else unsetenv(name.c_str());
        }
        fsys::remove_all(home);
    }
    std::string home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// A file that cannot be opened gives an empty string, so the checks on its text fail instead of
// the read.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Walks one entry through its life: off, on, file checked, off, and off once more. Everything goes
// through page commands except the look at the file itself.
TEST_F(TempHome, AutostartEntryStartsTheProgramInTheBackground) {
    auto app = testkit::make_service_app();
    EXPECT_EQ(testkit::call(*app, "plugin:autostart|is_enabled").value(), false);
    ASSERT_TRUE(testkit::call(*app, "plugin:autostart|enable"));
    std::string entry = home + "/.config/autostart/app.vantry.desktop.desktop";  // <identifier>.desktop
    std::string text = slurp(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    // The line breaks at both ends make this match the whole Exec line, so extra arguments would
    // fail it. The path goes through desktop_exec_arg because the test program may itself sit in a
    // folder whose name needs quoting.
    EXPECT_NE(text.find("\nExec=" + platform::desktop_exec_arg(platform::executable_path()) + " --background\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(testkit::call(*app, "plugin:autostart|is_enabled").value(), true);

    ASSERT_TRUE(testkit::call(*app, "plugin:autostart|disable"));
    // Checked on disk as well as through is_enabled, so that the command cannot pass by changing
    // its answer alone.
    EXPECT_FALSE(fsys::exists(entry));
    EXPECT_EQ(testkit::call(*app, "plugin:autostart|is_enabled").value(), false);
    EXPECT_TRUE(testkit::call(*app, "plugin:autostart|disable"));  // nothing to remove is fine
}

TEST(AutostartExec, ArgumentsAreQuotedForTheEntry) {
    struct Case {
        std::string arg, exec;
    };
    // The C++ literals add a level of escaping of their own. In the entry, a$b has two backslashes
    // before the dollar: quoting adds one and the entry file's string escaping doubles it. By the
    // same two steps one backslash becomes four. A percent sign is doubled, since a single one
    // starts a field code, but needs no quotes.
    const Case cases[] = {
        {"/usr/bin/vantry", "/usr/bin/vantry"},
        {"--background", "--background"},
        {"/opt/My Apps/vantry", "\"/opt/My Apps/vantry\""},
        {"/home/u/100%/vantry", "/home/u/100%%/vantry"},
        {"/home/u/a$b/vantry", "\"/home/u/a\\\\$b/vantry\""},
        {"/home/u/say \"hi\"/v", "\"/home/u/say \\\\\"hi\\\\\"/v\""},
        {"/home/u/back\\slash", "\"/home/u/back\\\\\\\\slash\""},
    };
    for (auto& c : cases) EXPECT_EQ(platform::desktop_exec_arg(c.arg), c.exec) << c.arg;
}

TEST_F(TempHome, PathsResolveToThisMachinesFolders) {
    fsys::create_directories(home + "/.config");
    // Only the desktop is set here, so Downloads and Documents test the fallback names. The text
    // $HOME is written literally and has to be expanded to the temporary home by the program.
    std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";
    auto app = testkit::make_service_app();
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"Desktop", home + "/Bureau"},
        {"Download", home + "/Downloads"},
        {"Document", home + "/Documents"},
        {"AppLocalData", home + "/.local/share/app.vantry.desktop"},
        {"AppConfig", home + "/.config/app.vantry.desktop"},
    };
    for (auto& c : cases) {
        auto r = testkit::call(*app, "plugin:path|resolve_directory", {{"directory", c.name}});
        // ASSERT leaves the test on failure, so value() is not reached on a result that holds an
        // error.
        ASSERT_TRUE(r) << c.name << ": " << r.error();
        EXPECT_EQ(r.value(), c.path) << c.name;
    }
    // An unknown name must come back as an error that repeats it, not as some default folder.
    auto bad = testkit::call(*app, "plugin:path|resolve_directory", {{"directory", "Windows"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "unknown directory: Windows");
}

TEST(ProcessService, RestartEndsTheLoopAndAsksForANewProcess) {
    auto app = testkit::make_service_app();
    EXPECT_FALSE(app->restart_requested());
    ASSERT_TRUE(testkit::call(*app, "plugin:process|restart"));
    // The reply may arrive before the restart is recorded, so this polls for up to 200 x 5 ms,
    // about one second. quit() does nothing in NullBackend, which leaves this flag as the thing to
    // watch.
    for (int i = 0; i < 200 && !app->restart_requested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(app->restart_requested());
}

TEST(EventService, PagesCannotSendTheFrameworksOwnEvents) {
    auto app = testkit::make_service_app();
    // Both ways of sending are tried with all three names, six refusals in total, because a check
    // in one command alone would leave the other open.
    for (const char* command : {"plugin:event|emit", "plugin:event|emit_to"}) {
        for (const char* name : {"vantry://close-requested", "vantry://drag-drop", "vantry://webview-created"}) {
            auto r = testkit::call(*app, command, {{"event", name}, {"target", "main"}, {"payload", {{"requestId", 1}}}});
            ASSERT_FALSE(r) << command << " " << name;
            // The exact text is compared, so a refusal for some other reason, such as a missing
            // permission, does not pass for this one.
            EXPECT_EQ(r.error(), std::string("event name reserved to the program: ") + name);
        }
        // The pages' own events still go, the notifier's among them.
        EXPECT_TRUE(testkit::call(*app, command, {{"event", "auto-sort:notifier-ready"}, {"target", "main"}}));
    }
}
