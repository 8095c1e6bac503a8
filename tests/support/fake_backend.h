// A backend for tests: runs posted tasks on a loop thread of its own and records deliveries.
#pragma once
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "framework/backend.h"

namespace vantry::test_support {

// Stands in for a desktop backend with a queue, a window map and a delivery log, all guarded by
// one mutex. Whichever thread calls run becomes the loop: it takes tasks that other threads post,
// in order, until quit. RunningApp supplies that thread by running the app on it, and feeds page
// messages straight to the stored handler from the test's thread. Messages to pages are only
// recorded, and tests can wait on the public condition variable for them to appear.
class FakeBackend : public fw::Backend {
public:
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::function<void()>> tasks;
    bool stop = false;
    std::map<std::string, std::vector<json>> delivered;  // per window label
    // Doubles as the list of existing windows: a hidden window keeps its key, so it still counts
    // as found and is still listed.
    std::map<std::string, bool> visible;
    fw::PageMessageHandler handler;

    void attach(const fw::Context&) override {}
    void run(const std::function<void()>& on_ready) override {
        on_ready();
        for (;;) {
            std::function<void()> t;
            {
                std::unique_lock l(mu);
                cv.wait(l, [&] { return stop || !tasks.empty(); });
                // Stopping waits for an empty queue, so tasks posted before quit, and those they
                // post in turn, still run.
                if (stop && tasks.empty()) return;
                t = std::move(tasks.front());
                tasks.pop_front();
            }
            // Runs with the mutex released, because a task may call post or deliver, which lock it
            // again.
            t();
        }
    }
    void post(std::function<void()> t) override {
        {
            std::lock_guard l(mu);
            tasks.push_back(std::move(t));
        }
        cv.notify_all();
    }
    void quit() override {
        {
            std::lock_guard l(mu);
            stop = true;
        }
        cv.notify_all();
    }
    void set_message_handler(fw::PageMessageHandler h) override { handler = std::move(h); }
    Status create_window(const fw::WindowConfig& c) override {
        std::lock_guard l(mu);
        visible[c.label] = c.visible;
        return ok_status();
    }
    Result<json> window_op(const std::string& label, fw::WindowOp op, const json&) override {
        std::lock_guard l(mu);
        if (!visible.count(label)) return Err{"window not found"};
        if (op == fw::WindowOp::show) visible[label] = true;
        if (op == fw::WindowOp::hide) visible[label] = false;
        if (op == fw::WindowOp::is_visible) return json(visible[label]);
        return json(nullptr);
    }
    std::vector<std::string> window_labels() override {
        std::lock_guard l(mu);
        std::vector<std::string> out;
        for (auto& [k, v] : visible) out.push_back(k);
        return out;
    }
    void deliver(const std::string& label, const json& message) override {
        {
            std::lock_guard l(mu);
            delivered[label].push_back(message);
        }
        // The loop and waiting tests share this condition variable, so waking just one could pick
        // the wrong waiter.
        cv.notify_all();
    }
};

// Runs an app on a thread; the destructor quits and joins.
class RunningApp {
public:
    RunningApp(std::unique_ptr<fw::App> app, FakeBackend* backend) : app_(std::move(app)), backend_(backend) {
        // Started in the body, once every member is initialised, so the thread's write to code_
        // cannot be overwritten by its initial -1.
        thread_ = std::thread([this] { code_ = app_->run(nullptr); });
    }
    ~RunningApp() {
        // Must precede the join, which blocks until run returns.
        app_->exit(0);
        thread_.join();
    }
    fw::App& app() { return *app_; }
    FakeBackend& backend() { return *backend_; }
    // Sends a page message without waiting; the answer reaches `on_answer` on some thread.
    void send(const std::string& label, const std::string& text, std::function<void(const std::string&)> on_answer) {
        backend_->handler(fw::PageMessage{label, true, text}, std::move(on_answer));
    }
    // Sends a page message and waits for its one answer.
    std::string call(const std::string& label, const std::string& text, bool ours = true) {
        std::mutex m;
        std::condition_variable c;
        std::optional<std::string> answer;
        backend_->handler(fw::PageMessage{label, ours, text}, [&](const std::string& a) {
            std::lock_guard l(m);
            answer = a;
            c.notify_all();
        });
        // Locked only after the handler returns, so an answer given on this same thread does not
        // deadlock; the predicate then finds it already set.
        std::unique_lock l(m);
        c.wait_for(l, std::chrono::seconds(10), [&] { return answer.has_value(); });
        return answer.value_or("<no answer>");
    }

private:
    std::unique_ptr<fw::App> app_;
    FakeBackend* backend_;
    std::thread thread_;
    int code_ = -1;
};

}  // namespace vantry::test_support
