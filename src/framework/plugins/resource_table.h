// Objects a page refers to by number ("rid") between calls, such as a fetch or an update offer.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "framework/invocation.h"

namespace vantry::fw::plugins {

template <class T>
class ResourceTable {
public:
    uint64_t add(std::shared_ptr<T> value) {
        std::lock_guard lock(mu_);
        uint64_t rid = next_++;
        items_.emplace(rid, std::move(value));
        return rid;
    }
    // The object named by the call's "rid", or null.
    std::shared_ptr<T> find(const Invocation& inv) {
        auto rid = rid_of(inv);
        if (!rid) return nullptr;
        std::lock_guard lock(mu_);
        auto it = items_.find(*rid);
        return it == items_.end() ? nullptr : it->second;
    }
    void drop(const Invocation& inv) {
        auto rid = rid_of(inv);
        if (!rid) return;
        std::lock_guard lock(mu_);
        items_.erase(*rid);
    }

private:
    static std::optional<uint64_t> rid_of(const Invocation& inv) {
        auto it = inv.args.find("rid");
        if (it == inv.args.end() || !it->is_number_unsigned()) return std::nullopt;
        return it->template get<uint64_t>();
    }
    std::mutex mu_;
    std::map<uint64_t, std::shared_ptr<T>> items_;
    uint64_t next_ = 1;
};

}  // namespace vantry::fw::plugins
