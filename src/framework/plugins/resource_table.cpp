/*
 * Keeps a process-wide list of resource tables, each known by a pair of hooks, so that an id or a
 * window can be acted on without knowing which table holds it. A shared counter keeps ids unique
 * across tables.
 */
#include "framework/plugins/resource_table.h"

#include <atomic>
#include <vector>

#include "framework/app.h"

namespace vantry::fw::plugins {

namespace resources {
namespace {
std::atomic<uint64_t> g_next_rid{1};
std::mutex g_mu;
std::map<uint64_t, Hooks>& tables() {
    // Built on first use, so a table registered during static initialisation finds it ready.
    static std::map<uint64_t, Hooks> t;
    return t;
}
uint64_t g_next_handle = 1;

// Copies the hooks so they run without `g_mu`; one that registers or unregisters a table would
// otherwise deadlock.
std::vector<Hooks> snapshot() {
    std::lock_guard lock(g_mu);
    std::vector<Hooks> out;
    for (auto& [h, hooks] : tables()) out.push_back(hooks);
    return out;
}
}  // namespace

uint64_t next_rid() { return g_next_rid.fetch_add(1); }

uint64_t register_table(Hooks hooks) {
    std::lock_guard lock(g_mu);
    uint64_t h = g_next_handle++;
    tables().emplace(h, std::move(hooks));
    return h;
}

void unregister_table(uint64_t handle) {
    std::lock_guard lock(g_mu);
    tables().erase(handle);
}

bool close(uint64_t rid) {
    for (auto& hooks : snapshot())
        if (hooks.close(rid)) return true;
    return false;
}

void drop_window(const std::string& window) {
    for (auto& hooks : snapshot()) hooks.drop_window(window);
}
}  // namespace resources

Plugin resources_plugin() {
    Plugin p;
    p.name = "resources";
    p.commands["close"] = [](App&, const Invocation& inv) {
        auto it = inv.args.find("rid");
        if (it == inv.args.end() || !it->is_number_unsigned())
            return inv.reject("invalid args `rid` for command `close`: expected a resource id");
        if (!resources::close(it->get<uint64_t>())) return inv.reject("resource not found");
        inv.resolve(nullptr);
    };
    return p;
}

}  // namespace vantry::fw::plugins
