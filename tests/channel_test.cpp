// The command channel: one answer per call, error texts, order of synchronous commands.
#include <gtest/gtest.h>

#include <atomic>

#include "framework/app.h"
#include "support/fake_backend.h"

using namespace vantry;
using vantry::test_support::FakeBackend;
using vantry::test_support::RunningApp;

namespace {

// An empty result grants the command and a string is the refusal sent back to the page. Only event
// plugin commands from our own content in "main" pass, yet an unknown plain command such as "nope"
// is expected to answer "not found", so this refusal doesn't decide those.
class AllowEvents : public fw::Authority {
public:
    std::optional<std::string> check(std::string_view window, bool ours, std::string_view command) const override {
        if (ours && window == "main" && command.rfind("plugin:event|", 0) == 0) return std::nullopt;
        return "Command " + std::string(command) + " not allowed by ACL";
    }
};

// Builds an app with one window, one plugin and a small command handler. The handler captures
// `this` and writes to `order` under `mu`; `running` is declared last so that it is destroyed
// first, while both still exist.
struct Fixture {
    std::vector<int> order;
    std::mutex mu;
    std::unique_ptr<RunningApp> running;

    Fixture() {
        auto backend = std::make_unique<FakeBackend>();
        auto* raw = backend.get();
        fw::Context ctx;
        ctx.authority = std::make_shared<AllowEvents>();
        fw::WindowConfig main;
        main.label = "main";
        ctx.windows = {main};
        fw::Plugin events;
        events.name = "event";
        // Registered as "listen" under the plugin "event", and called by pages as
        // `plugin:event|listen`. It answers with the value `listen` returns, 1 for the first
        // registration.
        events.commands["listen"] = [](fw::App& app, const fw::Invocation& inv) {
            inv.resolve(app.listen(inv.window, inv.args.value("event", "")));
        };
        fw::AppBuilder b;
        b.plugin(events);
        b.command_handler([this](fw::App&, const fw::Invocation& inv) {
            // Returning true claims the command, while false leads to the "not found" answer.
            // Names are matched exactly, so "Fast" is not claimed.
            if (inv.name == "slow" || inv.name == "fast") {
                // The sleep comes before the lock, so if commands ran in parallel a fast one could
                // log itself first and the order test would notice.
                if (inv.name == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::lock_guard l(mu);
                order.push_back(inv.args.value("n", 0));
                inv.resolve(inv.args.value("n", 0));
                return true;
            }
            if (inv.name == "silent") return true;  // forgets to answer
            return false;
        });
        running = std::make_unique<RunningApp>(b.build(std::move(ctx), std::move(backend)), raw);
    }
};

}  // namespace

TEST(CommandChannel, ErrorTexts) {
    Fixture f;
    struct Case {
        std::string message;
        bool ours;
        std::string answer;
    };
    // Answers are compared as whole JSON text, so any change in wording or shape fails. The
    // malformed messages must be refused before a command runs, even where the command named is a
    // real one such as "fast".
    const Case cases[] = {
        {R"({"cmd":"nope","args":{}})", true, R"({"err":"Command nope not found"})"},
        {R"({"cmd":"Fast","args":{}})", true, R"({"err":"Command Fast not found"})"},
        {R"({"cmd":"fast","args":{"n":1}})", false, R"({"err":"Command fast not allowed by ACL"})"},
        {R"({"cmd":"plugin:fs|remove","args":{}})", true, R"({"err":"Command plugin:fs|remove not allowed by ACL"})"},
        {R"({"cmd":"plugin:event|nothing","args":{}})", true, R"({"err":"Command plugin:event|nothing not found"})"},
        {R"(not json)", true, R"({"err":"invalid command message"})"},
        {R"({"args":{}})", true, R"({"err":"invalid command message"})"},
        {R"([1,2])", true, R"({"err":"invalid command message"})"},
        {R"({"cmd":"silent"})", true, R"({"err":"command ended without an answer"})"},
        // Deep nesting would overflow the stack of every recursive copy behind the parser.
        {R"({"cmd":"nope","args":{"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}}", true,
         R"({"err":"invalid command message: nested too deeply"})"},
        {R"({"cmd":"fast","args":{"n":1,"x":)" + std::string(10000, '{') + "}}", true,
         R"({"err":"invalid command message: nested too deeply"})"},
        // A key given twice: which value was meant cannot be known.
        {R"({"cmd":"create_folder_structure","args":{"basePath":"/tmp/x","folders":[{"name":"A","name":"/etc"}]}})", true,
         R"({"err":"invalid command message: a key is given twice"})"},
        {R"({"cmd":"fast","cmd":"slow","args":{}})", true, R"({"err":"invalid command message: a key is given twice"})"},
        // The same key in two different objects is fine.
        {R"({"cmd":"nope","args":{"a":{"k":1},"b":{"k":2}}})", true, R"({"err":"Command nope not found"})"},
        // Brackets inside strings are text, not nesting.
        {R"({"cmd":"nope","args":{"s":")" + std::string(10000, '[') + R"("}})", true, R"({"err":"Command nope not found"})"},
    };
    // All cases share one app, so each refused or unanswered message must also leave the channel
    // able to serve the next.
    for (const auto& c : cases) EXPECT_EQ(f.running->call("main", c.message, c.ours), c.answer) << c.message;
}

// The same message from two windows. The first succeeds, which also fixes 1 as the listener
// number; the second is refused purely for its window label.
TEST(CommandChannel, GrantsDependOnTheCallingWindow) {
    Fixture f;
    EXPECT_EQ(f.running->call("main", R"({"cmd":"plugin:event|listen","args":{"event":"x"}})"), R"({"ok":1})");
    EXPECT_EQ(f.running->call("other", R"({"cmd":"plugin:event|listen","args":{"event":"x"}})"),
              R"({"err":"Command plugin:event|listen not allowed by ACL"})");
}

TEST(CommandChannel, SynchronousCommandsRunOneAtATimeInArrivalOrder) {
    Fixture f;
    std::mutex m;
    std::condition_variable answered;
    int answers = 0;
    // Counts answers under `m` and wakes the waiting test. The text is ignored, since the order is
    // judged from what the handler logged.
    auto count = [&](const std::string&) {
        std::lock_guard l(m);
        ++answers;
        answered.notify_all();
    };
    // The slow call arrives first; the fast ones, sent while it runs, must wait behind it.
    f.running->send("main", R"({"cmd":"slow","args":{"n":0}})", count);
    for (int i = 1; i <= 3; ++i) f.running->send("main", R"({"cmd":"fast","args":{"n":)" + std::to_string(i) + "}}", count);
    std::unique_lock l(m);
    // The predicate is checked before waiting, so answers that arrived before this point are not
    // missed.
    ASSERT_TRUE(answered.wait_for(l, std::chrono::seconds(10), [&] { return answers == 4; }));
    // Each command logs its number before it answers, so after four answers the list is complete.
    // Had the fast calls overtaken the 300 ms one, 0 would not come first.
    EXPECT_EQ(f.order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Events, ReachOnlyWindowsThatListen) {
    Fixture f;
    auto& app = f.running->app();
    // The only registration, so of the four sends below just 1 and 4 qualify: "other" has no
    // listener, and "notifier" never asked for "ping".
    app.listen("main", "ping");
    app.emit("ping", 1);
    app.emit("other", 2);
    app.emit_to("notifier", "ping", 3);
    app.emit_to("main", "ping", 4);
    std::unique_lock l(f.running->backend().mu);
    // The wait releases the backend's lock while it sleeps, so deliveries can proceed. It ends at
    // two or more messages, and the exact count is asserted afterwards, so a surplus one already
    // delivered fails the test.
    f.running->backend().cv.wait_for(l, std::chrono::seconds(5), [&] { return f.running->backend().delivered["main"].size() >= 2; });
    auto& got = f.running->backend().delivered["main"];
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (json{{"event", "ping"}, {"payload", 1}}));
    EXPECT_EQ(got[1], (json{{"event", "ping"}, {"payload", 4}}));
    EXPECT_TRUE(f.running->backend().delivered["notifier"].empty());
}
