// The headless backend's own types, shared by its two source files.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "framework/protocol.h"
#include "framework/backends/headless/headless_backend.h"
#include "framework/window_events.h"
#include "framework/backends/headless/http_server.h"

namespace vantry::platform::headless {

inline std::string random_token() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) s.push_back(hex[rd() % 16]);
    return s;
}

struct WindowState {
    fw::WindowConfig config;
    std::string token;
    bool visible = false, focused = false, minimized = false, maximized = false;
    double width = 800, height = 600, x = 0, y = 0;
    std::optional<double> min_width, min_height;
    json theme;  // what the page last asked of set_theme: "light", "dark" or null
    uint64_t pending_close = 0;
    std::vector<std::shared_ptr<http::EventStream>> streams;
};

// A command call held back by a test until it releases it (tests only: never in the program).
struct CommandHold {
    std::string command;
    uint64_t nth = 0;     // which call of the command to hold (1 = the first)
    uint64_t seen = 0;
    bool held = false;
    fw::PageMessage message;
    fw::PageReply reply;
};

struct PendingDialog {
    uint64_t id;
    std::string parent;
    fw::DialogRequest request;
    std::function<void(Result<json>)> done;
};

constexpr double kScreenW = 1920, kScreenH = 1080, kWorkH = 1040;

class Headless : public HeadlessBackend {
public:
    Headless() : token_(random_token()), cookie_token_(random_token()) {}

    uint16_t port() const override { return server_ ? server_->port() : 0; }
    std::string token() const override { return token_; }
    void attach(const fw::Context& ctx) override { ctx_ = &ctx; }
    void set_message_handler(fw::PageMessageHandler h) override { handler_ = std::move(h); }
    void set_window_events(fw::WindowEvents e) override { events_ = std::move(e); }

    // Dialogs wait until a test answers them through the control endpoint.
    void show_dialog(const std::string& parent, const fw::DialogRequest& request,
                     std::function<void(Result<json>)> done) override;
    Status set_tray(const fw::TrayOptions& spec) override;
    Status remove_tray(const std::string& id) override;

    void run(const std::function<void()>& on_ready) override;
    void post(std::function<void()> task) override;
    void quit() override;
    Status create_window(const fw::WindowConfig& c) override;
    std::vector<std::string> window_labels() override;
    Result<json> window_op(const std::string& label, fw::WindowOp op, const json& arg) override;

    void deliver(const std::string& label, const json& message) override;

private:
    void handle(const http::Request& req, std::function<void(http::Response)> respond,
                std::function<std::shared_ptr<http::EventStream>()> upgrade);
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
    std::string label_for(const std::string& window_token);
    json describe(const WindowState& w) const;

    // Loop thread: closes a window whose page let it go, or that nobody asked.
    void destroy_window(const std::string& label);
    void request_close(const std::string& label);
    Result<json> answer_control(const http::Request& req);

    const fw::Context* ctx_ = nullptr;
    fw::PageMessageHandler handler_;
    fw::WindowEvents events_;
    std::vector<PendingDialog> dialogs_;
    uint64_t next_dialog_ = 1;
    uint64_t next_close_ = 1;
    std::map<std::string, fw::TrayOptions> trays_;
    std::string token_;
    // What the pages hold: never the control token, so a page cannot drive the host.
    std::string cookie_token_;
    std::unique_ptr<http::Server> server_;
    std::thread::id loop_thread_;

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;

    std::mutex win_mu_;
    std::map<std::string, WindowState> windows_;

    // Takes the call when the hold wants it; answers true when it did.
    bool hold_if_wanted(fw::PageMessage& m, fw::PageReply& reply);
    std::mutex hold_mu_;
    std::optional<CommandHold> hold_;
};

}  // namespace vantry::platform::headless
