// Background start detection and managed state.
#include <gtest/gtest.h>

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
