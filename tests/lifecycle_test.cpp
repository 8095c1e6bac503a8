// Background start detection and managed state.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "framework/app.h"
#include "main/lifecycle.h"

using vantry::has_background_flag;

TEST(BackgroundStart, OnlyTheExactArgumentCounts) {
    struct Case {
        std::vector<std::string> args;
        bool background;
    };
    const Case cases[] = {
        {{"/usr/bin/vantry"}, false},
        {{"/usr/bin/vantry", "--background"}, true},
        {{"/usr/bin/vantry", "--x", "--background", "y"}, true},
        {{"--background"}, true},  // even in the program path's position
        {{"/usr/bin/vantry", "--Background"}, false},
        {{"/usr/bin/vantry", "--background=1"}, false},
        {{"/usr/bin/vantry", "-background"}, false},
        {{"/usr/bin/vantry", " --background"}, false},
        {{"/usr/bin/vantry", "--background "}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_background_flag(c.args), c.background) << ::testing::PrintToString(c.args);
}

namespace {
struct Counter {
    int n = 0;
};
}  // namespace

TEST(ManagedStateDeathTest, SecondRegistrationOfATypeStopsTheProgram) {
    EXPECT_DEATH(
        {
            vantry::fw::AppBuilder b;
            b.manage(std::make_shared<Counter>());
            b.manage(std::make_shared<Counter>());
        },
        "is already being managed");
}

// A request to end that comes while the libraries run their start-up code, before the program's
// own code, is held for the program's handler: it leaves through an exit of its own, never by
// the signal's default action.
TEST(EarlyTermination, ARequestDuringTheLibrariesStartUpIsHeld) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantry-early-XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    const char* home = mkdtemp(name.data());
    ASSERT_NE(home, nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        const std::string h = home;
        setenv("HOME", h.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", h.c_str(), 1);
        setenv("DISPLAY", ":9999", 1);  // no display: the program ends at once once started
        unsetenv("WAYLAND_DISPLAY");
        setenv("LD_PRELOAD", VANTRY_RAISE_AT_LOAD, 1);
        execl(VANTRY_PROGRAM, VANTRY_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::filesystem::remove_all(home);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 127);
}
