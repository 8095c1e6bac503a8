/*
 * Gives the pages a two-stage update: "check" stores an offer in a resource table and answers with
 * its id, and the later commands find that offer again through the invocation. "download" records
 * the package path in the stored entry, and "install" refuses to run until that path is there. The
 * network and install work goes through spawn_blocking, and the invocation is answered from inside
 * that task. All four commands share one table, kept alive by the shared pointer that each handler
 * captures.
 */
#include "framework/plugins/updater.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "framework/app.h"
#include "framework/plugins/resource_table.h"
#include "framework/updater/update.h"
#include "framework/args.h"

namespace vantry::fw::plugins {

namespace {

// One offer found by "check". package stays empty until download() has succeeded, and that is how
// install() knows whether it may run.
struct Pending {
    updater::UpdateOffer offer;
    std::optional<std::string> package;  // verified download
};

using Registry = ResourceTable<Pending>;

updater::UpdaterConfig config_of(App& app) {
    return updater::updater_config_from(app.context().plugin_config, app.context().product_name, app.context().version);
}

// Runs the download to its end and reports progress on the way. A missing or empty `event`
// argument is no error: send() then does nothing and the download goes on silently.
Status download(App& app, const Invocation& inv, Pending& pending) {
    auto event = cmd::opt_arg<std::string>(inv, "event");
    if (!event) return Err{event.error()};
    std::string name = event.value().value_or("");
    auto send = [&app, &inv, name](const char* kind, json data) {
        if (!name.empty()) app.emit_to(inv.window, name, {{"event", kind}, {"data", std::move(data)}});
    };
    updater::DownloadEvents ev;
    // The length is optional, so a page must expect contentLength to be null and cannot count on
    // showing a percentage.
    ev.started = [&](std::optional<uint64_t> len) { send("Started", {{"contentLength", len ? json(*len) : json(nullptr)}}); };
    ev.progress = [&](size_t n) { send("Progress", {{"chunkLength", n}}); };
    ev.finished = [&] { send("Finished", json::object()); };
    auto path = updater::download_update(config_of(app), pending.offer, ev);
    if (!path) return Err{path.error()};
    // Set only after success, so a failed first download leaves the entry without a package.
    pending.package = path.value();
    return ok_status();
}

Status install(App& app, Pending& pending) {
    if (!pending.package) return Err{"the update has not been downloaded"};
    return updater::install_update(config_of(app), pending.offer, *pending.package);
}

void answer(const Invocation& inv, const Status& st) {
    if (st) inv.resolve(nullptr);
    else inv.reject(st.error());
}

}  // namespace

Plugin updater_plugin() {
    auto reg = std::make_shared<Registry>();
    Plugin p;
    p.name = "updater";
    p.commands["check"] = [reg](App& app, const Invocation& inv) {
        // A timeout that is missing, not an integer, zero or negative is passed on as 0. Larger
        // ones are capped at 2^30 before the cast, because long has only 32 bits on Windows.
        long timeout = 0;
        if (auto t = inv.args.find("timeout"); t != inv.args.end() && t->is_number_integer() && t->get<long long>() > 0)
            timeout = static_cast<long>(std::min<long long>(t->get<long long>(), 1LL << 30));
        app.spawn_blocking([reg, &app, inv, timeout] {
            auto r = updater::check_for_update(config_of(app), timeout);
            if (!r) return inv.reject(r.error());
            // No offer is a normal answer: the page gets null, not an error.
            if (!r.value()) return inv.resolve(nullptr);
            auto& o = *r.value();
            auto pending = std::make_shared<Pending>(Pending{o, std::nullopt});
            uint64_t rid = reg->add(pending, inv.window);
            inv.resolve({{"rid", rid},
                         {"currentVersion", app.context().version},
                         {"version", o.version},
                         {"date", o.date.empty() ? json(nullptr) : json(o.date)},
                         {"body", o.notes.empty() ? json(nullptr) : json(o.notes)},
                         {"rawJson", o.raw}});
        });
    };
    p.commands["download"] = [reg](App& app, const Invocation& inv) {
        // The lookup comes first, so an unknown id is rejected at once. The task holds its own
        // shared pointer, which keeps the offer alive while it runs.
        auto pending = reg->find(inv);
        if (!pending) return inv.reject("unknown update");
        app.spawn_blocking([&app, inv, pending] { answer(inv, download(app, inv, *pending)); });
    };
    p.commands["install"] = [reg](App& app, const Invocation& inv) {
        auto pending = reg->find(inv);
        if (!pending) return inv.reject("unknown update");
        app.spawn_blocking([&app, inv, pending] { answer(inv, install(app, *pending)); });
    };
    p.commands["download_and_install"] = [reg](App& app, const Invocation& inv) {
        auto pending = reg->find(inv);
        if (!pending) return inv.reject("unknown update");
        app.spawn_blocking([&app, inv, pending] {
            auto st = download(app, inv, *pending);
            // A failed download is answered with its own error and install() is not called.
            answer(inv, st ? install(app, *pending) : st);
        });
    };
    return p;
}

}  // namespace vantry::fw::plugins
