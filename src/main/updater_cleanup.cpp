/*
 * Goes through the direct entries of one folder and removes those that pass the tests on name,
 * kind, ownership and age, in that order. The name test comes first, so unrelated entries cost no
 * attribute read. An unreadable folder ends the pass and an unreadable entry is skipped, both
 * without a report.
 */
#include "main/updater_cleanup.h"

#include <chrono>

#include "mv/mv.h"
#include "platform/fs.h"
#include "util/text.h"

namespace vantry {

namespace {

constexpr int64_t kDayNs = 86'400LL * 1'000'000'000LL;
constexpr std::string_view kPrefix = "Vantry";
constexpr std::string_view kMarker = "-updater-";

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool is_updater_folder_name(std::string_view name) {
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = name.substr(kPrefix.size());
    // The last marker counts, so the head may itself contain one. "Vantry-1.2.0-updater-a1B2c3"
    // splits into head "-1.2.0" and tail "a1B2c3"; "Vantry-updater-a1B2c3" leaves an empty head
    // and is refused below.
    auto at = rest.rfind(kMarker);
    if (at == std::string_view::npos) return false;
    std::string_view head = rest.substr(0, at), tail = rest.substr(at + kMarker.size());
    if (tail.size() != 6) return false;
    for (char c : tail)
        if (!ascii_alnum(c)) return false;
    if (head.empty() || head[0] != '-') return false;
    for (char c : head)
        if (!ascii_alnum(c) && c != '-' && c != '.' && c != '_') return false;
    return true;
}

// An age of exactly one day is not yet stale.
bool is_stale(int64_t mtime_ns, int64_t now_ns) { return now_ns > mtime_ns && now_ns - mtime_ns > kDayNs; }

void clean_stale_updater_folders(const std::string& folder, int64_t now_ns) {
    auto& fs = platform::fs();
    auto names = fs.list_dir(folder);
    if (!names) return;
    for (const auto& raw : names.value()) {
        if (!is_updater_folder_name(text::lossy_utf8(raw))) continue;
        // Built from the raw name: the lossy text serves only for the name test and might not
        // match the entry on disk.
        const std::string path = mv::join(folder, raw);
        auto a = fs.own_attributes(path);
        if (!a) continue;
        const auto& attr = a.value();
        // The temporary folder is shared: only our own real folders, never through a link.
        if (!attr.is_dir || attr.is_link || !attr.owned) continue;
        if (!is_stale(attr.mtime_sec * 1'000'000'000LL + attr.mtime_nsec, now_ns)) continue;
        // The result is ignored: whatever remains can be tried again by a later pass.
        fs.remove_own_tree(path);
    }
}

void clean_stale_updater_temp() {
    auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    clean_stale_updater_folders(platform::fs().temp_dir(), now);
}

}  // namespace vantry
