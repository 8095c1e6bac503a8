// Objects a page refers to by number ("rid") between calls, such as a fetch or an update offer.
// Every table's numbers come from one counter, so one "close" command finds any of them, and a
// window's objects go when its page reloads or closes: a page cannot pile them up.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/invocation.h"
#include "framework/plugin.h"

namespace vantry::fw::plugins {

// The tables alive in this process.
namespace resources {
uint64_t next_rid();
struct Hooks {
    std::function<bool(uint64_t rid)> close;                   // true when the table held it
    std::function<void(const std::string& window)> drop_window;
};
uint64_t register_table(Hooks hooks);
void unregister_table(uint64_t handle);
// True when some table held `rid`.
bool close(uint64_t rid);
// Drops what the window's page had opened (its page went away).
void drop_window(const std::string& window);
}  // namespace resources

template <class T>
class ResourceTable {
public:
    // `on_drop` ends what an object still has running (a transfer) when it is dropped.
    explicit ResourceTable(std::function<void(T&)> on_drop = {}) : on_drop_(std::move(on_drop)) {
        handle_ = resources::register_table({[this](uint64_t rid) { return erase(rid); },
                                             [this](const std::string& window) { erase_window(window); }});
    }
    ~ResourceTable() { resources::unregister_table(handle_); }
    ResourceTable(const ResourceTable&) = delete;
    ResourceTable& operator=(const ResourceTable&) = delete;

    uint64_t add(std::shared_ptr<T> value, const std::string& window = {}) {
        uint64_t rid = resources::next_rid();
        std::lock_guard lock(mu_);
        items_.emplace(rid, Entry{std::move(value), window});
        return rid;
    }
    // The object named by the call's "rid", or null.
    std::shared_ptr<T> find(const Invocation& inv) {
        auto rid = rid_of(inv);
        if (!rid) return nullptr;
        std::lock_guard lock(mu_);
        auto it = items_.find(*rid);
        return it == items_.end() ? nullptr : it->second.value;
    }
    void drop(const Invocation& inv) {
        if (auto rid = rid_of(inv)) erase(*rid);
    }
    size_t size() {
        std::lock_guard lock(mu_);
        return items_.size();
    }

private:
    struct Entry {
        std::shared_ptr<T> value;
        std::string window;
    };
    bool erase(uint64_t rid) {
        std::shared_ptr<T> gone;
        {
            std::lock_guard lock(mu_);
            auto it = items_.find(rid);
            if (it == items_.end()) return false;
            gone = std::move(it->second.value);
            items_.erase(it);
        }
        if (on_drop_ && gone) on_drop_(*gone);
        return true;
    }
    void erase_window(const std::string& window) {
        std::vector<std::shared_ptr<T>> gone;
        {
            std::lock_guard lock(mu_);
            for (auto it = items_.begin(); it != items_.end();) {
                if (it->second.window == window) {
                    gone.push_back(std::move(it->second.value));
                    it = items_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (on_drop_)
            for (auto& g : gone) on_drop_(*g);
    }
    static std::optional<uint64_t> rid_of(const Invocation& inv) {
        auto it = inv.args.find("rid");
        if (it == inv.args.end() || !it->is_number_unsigned()) return std::nullopt;
        return it->template get<uint64_t>();
    }
    std::function<void(T&)> on_drop_;
    uint64_t handle_ = 0;
    std::mutex mu_;
    std::map<uint64_t, Entry> items_;
};

Plugin resources_plugin();

}  // namespace vantry::fw::plugins
