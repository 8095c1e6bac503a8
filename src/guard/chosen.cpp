/*
 * Keeps the folders and files the user picked, in memory under one mutex, and the folders also in
 * a JSON record. A choice is checked and resolved by the guard first, then merged into its list.
 * keep_choices_in has to run before folder choices are written anywhere, and it replaces whatever
 * was chosen earlier.
 */
#include "guard/chosen.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "guard/guard.h"
#include "platform/files.h"
#include "util/json.h"

namespace vantry::guard {

namespace {

// Far more folders than a user picks; past it the oldest choice gives way.
constexpr size_t kMaxFolders = 1000;

std::mutex mu;
// Oldest first; trimming at the front relies on this order.
std::vector<ChosenPlace> folders, files;
std::string record_path;

std::optional<ChosenPlace> place_of(const std::string& path) {
    // Must come before fold, which keeps ".." and would make a relative path look absolute.
    if (!check(path)) return std::nullopt;
    ChosenPlace p{fold(path), {}};
    auto real = resolve_existing(p.path);
    if (!real) return std::nullopt;
    p.real = *real;
    return p;
}

// Both forms must be inside. If /home/u/a is chosen and /home/u/a/l links to /mnt/x, the link is
// not covered and needs its own entry.
bool covers(const ChosenPlace& outer, const ChosenPlace& inner) {
    return components_inside(inner.path, outer.path) && components_inside(inner.real, outer.real);
}

// Under the lock.
void save() {
    // No record is set until keep_choices_in runs. A failed write is only reported, and the choice
    // still holds for this run.
    if (record_path.empty()) return;
    json list = json::array();
    for (const auto& f : folders) list.push_back({{"path", f.path}, {"real", f.real}});
    if (auto s = platform::save_file_atomically(record_path, json{{"folders", list}}.dump()); !s)
        std::fprintf(stderr, "vantry: the chosen folders could not be kept: %s\n", s.error().c_str());
}

}  // namespace

void choose_folder(const std::string& path) {
    // Resolving touches the file system, so it is done before the lock is taken.
    auto place = place_of(path);
    if (!place) return;
    std::lock_guard lock(mu);
    for (const auto& f : folders)
        if (covers(f, *place)) return;
    std::erase_if(folders, [&](const ChosenPlace& f) { return covers(*place, f); });
    folders.push_back(std::move(*place));
    if (folders.size() > kMaxFolders) folders.erase(folders.begin());
    save();
}

void choose_file(const std::string& path) {
    auto place = place_of(path);
    if (!place) return;
    std::lock_guard lock(mu);
    // Only an exact repeat is dropped, since a file covers nothing else. Files are never saved.
    for (const auto& f : files)
        if (f.path == place->path && f.real == place->real) return;
    files.push_back(std::move(*place));
    if (files.size() > kMaxFolders) files.erase(files.begin());
}

std::vector<ChosenPlace> chosen_folders() {
    std::lock_guard lock(mu);
    return folders;
}

std::vector<ChosenPlace> chosen_files() {
    std::lock_guard lock(mu);
    return files;
}

void keep_choices_in(const std::string& record) {
    std::vector<ChosenPlace> loaded;
    if (auto text = platform::read_file(record, true)) {
        auto doc = json::parse(text.value(), nullptr, false);
        if (doc.is_object() && doc.contains("folders") && doc["folders"].is_array()) {
            for (const auto& f : doc["folders"]) {
                // A malformed entry is skipped by itself and the others still load.
                if (!f.is_object() || !f.contains("path") || !f["path"].is_string() || !f.contains("real") ||
                    !f["real"].is_string())
                    continue;
                ChosenPlace p{f["path"].get<std::string>(), f["real"].get<std::string>()};
                // Only what a choice could have written: absolute, folded, no "..".
                if (!check(p.path) || !check(p.real) || fold(p.path) != p.path || fold(p.real) != p.real) continue;
                loaded.push_back(std::move(p));
            }
        }
    }
    // Keeps the newest: of 1002 entries the first 2 go.
    if (loaded.size() > kMaxFolders) loaded.erase(loaded.begin(), loaded.end() - kMaxFolders);
    std::lock_guard lock(mu);
    // The resolved forms stay as recorded, so a link changed since then does not move the choice.
    folders = std::move(loaded);
    files.clear();
    record_path = record;
}

// The record on disk is left as it is.
void forget_choices() {
    std::lock_guard lock(mu);
    folders.clear();
    files.clear();
    record_path.clear();
}

}  // namespace vantry::guard
