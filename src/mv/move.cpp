#include "guard/guard.h"
#include "guard/write_rule.h"
#include "mv/mv.h"
#include "platform/fs.h"
#include "util/text.h"

namespace vantry::mv {

namespace {

using platform::Renamed;

Err copy_failure(const std::string& error) {
    if (error == "reparse_point") return link_error();
    return Err{"copy_failed:" + error};
}

std::string parent_of(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder must not land inside itself, however the paths are written ("." names, links).
bool lands_inside_itself(const std::string& from, const std::string& to) {
    auto source = platform::fs().canonical(from);
    auto target = guard::resolve_existing(to);
    return source && target && guard::components_inside(*target, source.value());
}

// The entry in its folder made canonical; the path as given when it has no folder.
Result<std::string> resolved_entry(const std::string& given) {
    const std::string path = guard::is_absolute(given) ? guard::fold(given) : given;
    const std::string parent = parent_of(path);
    if (parent.empty() || path == "/") return path;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    auto real = platform::fs().canonical(parent);
    if (!real) return Err{real.error()};
    return join(real.value(), name);
}

Result<std::string> copy_then_swap(const std::string& from, const std::string& to, bool restore) {
    auto& fs = platform::fs();
    const std::string part = part_path(to);
    // An interrupted move left its copy here while its source stayed whole: that copy is ours
    // to clear. Sending it to the recycle bin would fill it with partial copies, and on a volume
    // without one would block every later move to this target.
    // The move ends by recycling the source: where that cannot happen, refuse before the copy
    // rather than after it.
    // A restore does not need the trash (retire_source).
    if (auto binnable = fs.can_trash(from); !binnable && !restore) return Err{"copy_failed:" + binnable.error()};
    remove_copy(part);
    auto source_size = measure(from);
    if (!source_size) return copy_failure(source_size.error());

    bool made = false;
    auto copied = copy_recursive(from, part, &made);
    if (!copied) {
        if (made) remove_copy(part);
        return copy_failure(copied.error());
    }
    auto copy_size = measure(part);
    if (!copy_size || !(copy_size.value() == source_size.value())) {
        remove_copy(part);
        return Err{"verify_failed"};
    }
    // The copy is on the disk before the source leaves.
    if (auto flushed = fs.flush(part); !flushed) {
        remove_copy(part);
        return Err{"copy_failed:" + flushed.error()};
    }
    auto renamed = fs.rename_no_replace(part, to);
    if (renamed.outcome != Renamed::moved) {
        remove_copy(part);
        if (renamed.outcome == Renamed::link_met) return Err{"forbidden_path"};
        return Err{renamed.outcome == Renamed::exists ? "exists" : "copy_failed:rename"};
    }
    // On a failure the source is still whole: the copy goes again.
    if (auto retired = retire_source(from, to, restore); !retired) {
        remove_copy(to);
        return Err{retired.error() == "verify_failed" ? retired.error() : "copy_failed:" + retired.error()};
    }
    return to;
}

bool inside_root(const std::string& parent, const std::optional<std::string>& root) {
    if (!root || text::trim(*root).empty()) return true;
    if (parent.empty()) return false;
    return resolved_inside(parent, *root);
}

// The target's name is taken. A cross-volume move cut off after its copy took that name left
// the source whole beside an identical copy: moving again finishes that move instead of
// answering "exists".
Result<std::string> finish_interrupted(const std::string& from, const std::string& to,
                                       const std::optional<std::string>& root, bool restore) {
    if (!inside_root(parent_of(to), root) || !left_by_interrupted_move(from, to)) return Err{"exists"};
    // The copy is not this call's own: on a failure both stay as they were found.
    if (auto retired = retire_source(from, to, restore); !retired)
        return Err{retired.error() == "verify_failed" ? retired.error() : "copy_failed:" + retired.error()};
    return to;
}

}  // namespace

Result<std::string> move_file_safe(const std::string& from, const std::string& to,
                                   const std::optional<std::string>& root, bool restore) {
    return move_file_safe(from, to, root, guard::WriteRule::current(), restore);
}

Result<std::string> move_file_safe(const std::string& from, const std::string& to,
                                   const std::optional<std::string>& root, const guard::WriteRule& rule,
                                   bool restore) {
    if (auto g = rule.check(from, guard::Change::source); !g) return Err{g.error()};
    if (auto g = rule.check(to); !g) return Err{g.error()};
    return move_path_in(from, to, root, restore, [&rule](const std::string& f, const std::string& t) -> Status {
        if (auto g = rule.check(f, guard::Change::source); !g) return g;
        return rule.check(t);
    });
}

Result<std::string> move_path_in(const std::string& from, const std::string& to,
                                 const std::optional<std::string>& root, bool restore, const Judge& judge) {
    auto& fs = platform::fs();
    auto source = fs.own_attributes(from);
    if (!source) return Err{"not_found"};
    if (fs.own_attributes(to)) return finish_interrupted(from, to, root, restore);

    auto followed = fs.attributes(from);
    if (followed && followed.value().is_dir) {
        const std::string kf = move_key(from), kt = move_key(to);
        if (kt.size() > kf.size() && kt.compare(0, kf.size(), kf) == 0 && kt[kf.size()] == '\\')
            return Err{"invalid_target"};
        // A link is moved as itself by the rename, never copied, so only a real folder can grow
        // into its own copy.
        if (!source.value().is_link && lands_inside_itself(from, to)) return Err{"invalid_target"};
    }

    const bool has_root = root && !text::trim(*root).empty();
    const std::string parent = parent_of(to);
    if (!parent.empty()) {
        if (has_root) {
            // Judged before any folder is made, so a refused move leaves nothing behind.
            auto resolved_parent = guard::resolve_existing(parent);
            auto resolved_root = fs.canonical(*root);
            if (!resolved_parent || !resolved_root || !guard::components_inside(*resolved_parent, resolved_root.value()))
                return Err{"outside_root"};
        }
        if (auto made = fs.make_dirs(parent); !made) return Err{"copy_failed:" + made.error()};
        if (has_root && !resolved_inside(parent, *root)) return Err{"outside_root"};
    }

    // From here on, the two folders as they are now: what is judged is what is renamed.
    auto source_entry = resolved_entry(from);
    if (!source_entry) return Err{"not_found"};
    auto target_entry = resolved_entry(to);
    if (!target_entry) return Err{"copy_failed:" + target_entry.error()};
    if (judge)
        if (auto verdict = judge(source_entry.value(), target_entry.value()); !verdict) return Err{verdict.error()};

    auto renamed = fs.rename_no_replace(source_entry.value(), target_entry.value());
    if (renamed.outcome == Renamed::moved) return to;
    if (renamed.outcome == Renamed::exists) return Err{"exists"};
    if (renamed.outcome == Renamed::link_met) return Err{"forbidden_path"};
    if (renamed.outcome != Renamed::needs_copy) return Err{"copy_failed:" + renamed.error};
    auto copied = copy_then_swap(source_entry.value(), target_entry.value(), restore);
    if (!copied) return copied;
    return to;
}

}  // namespace vantry::mv
