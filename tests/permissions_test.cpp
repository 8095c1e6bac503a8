// The authority: which framework commands our windows may call.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "context/permission_table.h"
#include "context/permissions.h"
#include "service_harness.h"

using namespace vantry;

namespace {
// Builds the refusal text exactly, with the command as sent. A stray blank in a command therefore
// shows up in the expected message too.
std::string denied(const std::string& command) { return "Command " + command + " not allowed by ACL"; }
}  // namespace

// Crosses one command of each of the 15 services with 7 callers. All services must answer a given
// caller alike, so a window granted one service but not another would fail here.
TEST(Authority, EachServiceByWindowAndOrigin) {
    const char* services[] = {
        "plugin:app|version",          "plugin:autostart|enable",      "plugin:dialog|open",
        "plugin:event|emit_to",        "plugin:fs|read_dir",           "plugin:http|fetch",
        "plugin:image|from_bytes",     "plugin:menu|new",              "plugin:path|resolve_directory",
        "plugin:process|restart",      "plugin:resources|close",       "plugin:tray|new",
        "plugin:updater|check",        "plugin:webview|create_webview_window", "plugin:window|set_min_size",
    };
    // The label and the origin are separate conditions: the rows show that a known label with a
    // foreign page is refused, and so is our own page under an unknown label.
    struct Caller {
        const char* window;
        bool our_page;
        bool allowed;
    };
    const Caller callers[] = {
        {"main", true, true},
        {"vantry-notifier", true, true},
        {"third", true, false},
        {"Main", true, false},           // labels are exact
        {"vantry-notifier-2", true, false},
        {"main", false, false},          // a page of another origin in our own window
        {"vantry-notifier", false, false},
    };
    for (auto* cmd : services)
        for (auto& c : callers) {
            // The answer is an optional error: empty means allowed, a text is the refusal. Reading
            // it with an empty default makes a wrongly allowed call fail the comparison instead of
            // throwing.
            auto r = context::check_command(c.window, c.our_page, cmd);
            if (c.allowed) {
                EXPECT_FALSE(r) << cmd << " from " << c.window;
            } else {
                EXPECT_EQ(r.value_or(""), denied(cmd)) << cmd << " from " << c.window << " ours=" << c.our_page;
            }
        }
}

// The caller is fully entitled, so the command alone decides. Matching is exact:
// "plugin:updater|check" is granted above, but with a trailing blank it is refused, and so is a
// service name with no command after it.
TEST(Authority, CommandsWithoutGrantAreRefused) {
    for (auto* cmd : {"plugin:process|exit", "plugin:fs|remove", "plugin:fs|rename", "plugin:fs|write_file",
                      "plugin:fs|truncate", "plugin:window|set_decorations", "plugin:window|set_max_size",
                      "plugin:window|set_cursor_icon", "plugin:updater|check ", "plugin:shell|open", "plugin:fs"}) {
        EXPECT_EQ(context::check_command("main", true, cmd).value_or(""), denied(cmd)) << cmd;
    }
}

// The counts per service add up to 147, the total checked at the end. Granting or withdrawing a
// command means changing both numbers.
TEST(Authority, TableHoldsEachServiceCommandsOnce) {
    const std::map<std::string, size_t> expected = {
        {"app", 9},   {"autostart", 3}, {"dialog", 3}, {"event", 4},     {"fs", 18},
        {"http", 5},  {"image", 5},     {"menu", 22},  {"path", 8},      {"process", 1},
        {"resources", 1}, {"tray", 12}, {"updater", 4}, {"webview", 5},  {"window", 47},
    };
    std::map<std::string, size_t> counted;
    std::set<std::string_view> seen;
    for (auto cmd : context::table::granted_commands()) {
        // The insert reports false for a command already in the set, which is how a repeated entry
        // is found.
        EXPECT_TRUE(seen.insert(cmd).second) << "twice: " << cmd;
        ASSERT_EQ(cmd.rfind("plugin:", 0), 0u) << cmd;
        auto bar = cmd.find('|');
        ASSERT_NE(bar, std::string_view::npos) << cmd;
        // "plugin:" is 7 characters long, so the service is what stands between there and the bar.
        // In "plugin:fs|read_dir" the bar is at 9, and the 2 characters from 7 give "fs".
        ++counted[std::string(cmd.substr(7, bar - 7))];
    }
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(seen.size(), 147u);
}

// Through the application: refused calls never reach a service, our own commands are not
// in the tables but still need one of our pages.
TEST(Authority, ChannelRefusesBeforeTheServiceRuns) {
    auto app = testkit::make_service_app();
    // The same command and path succeed further down from another window, so the label is what
    // refuses it here.
    auto r = testkit::call(*app, "plugin:fs|exists", {{"path", "/tmp"}}, "third");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), denied("plugin:fs|exists"));

    r = testkit::call(*app, "plugin:fs|remove", {{"path", "/tmp/x"}}, "main");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), denied("plugin:fs|remove"));

    r = testkit::call(*app, "plugin:fs|exists", {{"path", "/tmp"}}, "vantry-notifier");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value(), true);

    // The window is a permitted one; the false marks the page as not ours, and that alone is
    // enough for a refusal.
    r = testkit::call(*app, "started_in_background", json::object(), "main", false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), denied("started_in_background"));
}
