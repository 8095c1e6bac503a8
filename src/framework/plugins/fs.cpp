/*
 * Runs the pages' file commands as blocking work, away from the worker pool. Each path a page
 * gives goes through the scope check first, and the platform calls work on the checked result
 * instead of the page's text; a copy's target is rebuilt from its checked folder and its own name.
 * Failures travel back as error results and become the call's answer.
 */
#include "framework/plugins/fs.h"

#include "framework/app.h"
#include "framework/args.h"
#include "platform/files.h"
#include "util/base64.h"

namespace vantry::fw::plugins {

namespace {

// A time the platform doesn't have is answered as null, so pages can tell it from the time 0.
json time_of(const std::optional<int64_t>& ms) { return ms ? json(*ms) : json(nullptr); }

json info_json(const platform::FileInfo& f) {
    return {{"isFile", f.is_file},           {"isDirectory", f.is_dir},     {"isSymlink", f.is_symlink},
            {"size", f.size},                {"mtime", time_of(f.mtime_ms)}, {"atime", time_of(f.atime_ms)},
            {"birthtime", time_of(f.birthtime_ms)}, {"readonly", f.readonly}, {"mode", f.mode}};
}

// A missing key or a value that is not a boolean quietly gives the fallback, never an error.
bool option(const Invocation& inv, const char* key, bool fallback) {
    auto o = inv.args.find("options");
    if (o == inv.args.end() || !o->is_object()) return fallback;
    auto v = o->find(key);
    return v != o->end() && v->is_boolean() ? v->get<bool>() : fallback;
}

// The scoped path of one argument.
Result<std::string> scoped(const Invocation& inv, std::string_view key, const PathCheck& scope, bool write = false) {
    auto path = cmd::arg<std::string>(inv, key);
    if (!path) return path;
    return scope(path.value(), write);
}

// The copy's target keeps its own name in its (resolved) folder: a link already there is
// replaced by the copy, never written through.
Result<std::string> copy_target(const Invocation& inv, const PathCheck& scope) {
    // The whole target must pass the write check too, even though its result is mostly replaced
    // below.
    auto checked = scoped(inv, "toPath", scope, true);
    if (!checked) return checked;
    // This can't fail: scoped() has just read the same argument as a text.
    std::string path = cmd::arg<std::string>(inv, "toPath").value();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "/a/b/" has lost its last slash by now, so it splits into folder "/a" and name "b".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return checked;
    const std::string name = path.substr(slash + 1);
    // These name no entry of their own in the folder, so the checked path is used whole.
    if (name.empty() || name == "." || name == "..") return checked;
    // For "/b" the text before the slash is empty, so the root is named outright.
    auto folder = scope(slash == 0 ? std::string("/") : path.substr(0, slash), true);
    if (!folder) return Err{folder.error()};
    // The root already ends in a slash; leaving it out gives "/b" and not "//b".
    return (folder.value() == "/" ? "" : folder.value()) + "/" + name;
}

// A new command that changes its `path` must be added here, or it would only be checked for
// reading. copy_file asks for its own checks.
bool writes(std::string_view command) { return command == "mkdir" || command == "write_text_file"; }

Result<json> done(const Status& st) {
    if (!st) return Err{st.error()};
    return json(nullptr);
}

// The list form of stat: each path checked and read as stat does, its answer or its error.
Result<json> stat_many(const Invocation& inv, const PathCheck& scope) {
    auto paths = cmd::arg<std::vector<std::string>>(inv, "paths");
    if (!paths) return Err{paths.error()};
    json out = json::array();
    for (const auto& given : paths.value()) {
        auto one = [&]() -> Result<json> {
            auto path = scope(given, false);
            if (!path) return Err{path.error()};
            auto info = platform::file_info(path.value(), true);
            if (!info) return Err{info.error()};
            return info_json(info.value());
        };
        // One refused or unreadable path fills its own place and the rest go on, so answers keep
        // the order and number of the paths given.
        out.push_back(cmd::item_answer(one()));
    }
    return out;
}

}  // namespace

Result<json> run_fs_command(std::string_view command, const Invocation& inv, const PathCheck& scope) {
    if (command == "copy_file") {
        auto from = scoped(inv, "fromPath", scope);
        if (!from) return Err{from.error()};
        auto to = copy_target(inv, scope);
        if (!to) return Err{to.error()};
        return done(platform::copy_file(from.value(), to.value(), true));
    }
    // Like copy_file, this has no `path` argument, so it must be handled before the line that
    // requires one.
    if (command == "stat_many") return stat_many(inv, scope);
    auto path = scoped(inv, "path", scope, writes(command));
    if (!path) return Err{path.error()};
    const std::string& p = path.value();
    // A path outside the scope has already been answered with an error, so false is not used for a
    // refusal.
    if (command == "exists") return json(platform::path_exists(p));
    if (command == "stat") {
        auto info = platform::file_info(p, true);
        if (!info) return Err{info.error()};
        return info_json(info.value());
    }
    if (command == "read_dir") {
        auto entries = platform::list_dir(p);
        if (!entries) return Err{entries.error()};
        json out = json::array();
        for (auto& e : entries.value())
            out.push_back({{"name", e.name}, {"isDirectory", e.is_dir}, {"isFile", e.is_file}, {"isSymlink", e.is_symlink}});
        return out;
    }
    if (command == "mkdir") return done(platform::make_dir(p, option(inv, "recursive", false), true));
    if (command == "read_file") {
        auto bytes = platform::read_file(p, true);
        if (!bytes) return Err{bytes.error()};
        return json(base64_encode(bytes.value()));
    }
    if (command == "write_text_file") {
        auto data = cmd::arg<std::string>(inv, "data");
        if (!data) return Err{data.error()};
        platform::WriteOptions o;
        o.append = option(inv, "append", false);
        o.create = option(inv, "create", true);
        o.create_new = option(inv, "createNew", false);
        // The scope has already resolved links, so one met at this point was not part of what was
        // checked.
        o.no_links = true;
        return done(platform::write_file(p, data.value(), o));
    }
    return Err{"Command plugin:fs|" + std::string(command) + " not found"};
}

Plugin fs_plugin() {
    Plugin p;
    p.name = "fs";
    for (const char* name : {"exists", "stat", "stat_many", "read_dir", "mkdir", "copy_file", "read_file", "write_text_file"}) {
        p.commands[name] = [command = std::string(name)](App& app, const Invocation& inv) {
            // File work may block on slow disks: keep it off the worker pool.
            auto authority = app.context().authority;
            // The work may outlast this handler, so it holds copies: the invocation keeps the
            // responder alive until the answer, and the shared pointer keeps the authority. The
            // inner check can capture by reference because run_fs_command finishes with it before
            // returning.
            app.spawn_blocking([command, inv, authority] {
                inv.answer(run_fs_command(command, inv, [&](std::string_view path, bool write) -> Result<std::string> {
                    if (!authority) return Err{"forbidden path: " + std::string(path)};
                    return authority->check_path(path, write);
                }));
            });
        };
    }
    return p;
}

}  // namespace vantry::fw::plugins
