// JSON forms of the engine's records; key order is part of their contract.
#include "autosort/engine.h"

namespace vantry::autosort::engine {

// seenAt carries the wall-clock arrival time, which NewFile's equality leaves out, so two records
// that compare equal can still give different JSON.
ojson to_json(const NewFile& f) {
    ojson o = ojson::object();
    o["path"] = f.path;
    o["name"] = f.name;
    o["size"] = f.size;
    o["seenAt"] = f.seen_ms;
    return o;
}

ojson to_json(const NewFilesBatch& b) {
    // Made an array up front so that a batch without files gives [] and not null.
    ojson files = ojson::array();
    for (const auto& f : b.files) files.push_back(to_json(f));
    ojson o = ojson::object();
    o["zone"] = b.zone;
    o["files"] = std::move(files);
    return o;
}

ojson to_json(const AutoWatchStatus& s) {
    ojson o = ojson::object();
    o["zones"] = s.zones;
    o["paused"] = s.paused;
    // Made an object up front, so with nothing unsettled the key is still written, as {} and not
    // null.
    ojson unsettled = ojson::object();
    for (const auto& [zone, ms] : s.unsettled) unsettled[zone] = ms;
    o["unsettled"] = std::move(unsettled);
    ojson paths = ojson::object();
    for (const auto& [zone, list] : s.unsettled_paths) paths[zone] = list;
    o["unsettledPaths"] = std::move(paths);
    return o;
}

}  // namespace vantry::autosort::engine
