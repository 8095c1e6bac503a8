// Non-recursive folder watches delivering one event at a time on a thread of their own.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/result.h"

namespace vantry::platform {

enum class WatchKind {
    created,      // a new entry appeared in the folder
    renamed_in,   // an entry was moved into the folder (or renamed inside it: its new name)
    renamed_out,  // an entry was moved out (or renamed inside it: its old name)
    removed,
    modified,     // content written, attributes changed, or closed after writing
    error,        // queue overflow, or the watched folder itself went away
};

struct WatchEvent {
    WatchKind kind;
    std::vector<std::string> paths;  // full paths: the watched folder as given, "/" and the name
};

using WatchCallback = std::function<void(const WatchEvent&)>;

class DirWatcher {
public:
    virtual ~DirWatcher() = default;  // stops and joins
    // Watches the folder's direct entries; the error text of the system on failure.
    virtual Status watch(const std::string& folder) = 0;
    // Stops the thread and waits for it: no callback runs after this returns.
    virtual void stop() = 0;
};

Result<std::unique_ptr<DirWatcher>> make_dir_watcher(WatchCallback callback);

}  // namespace vantry::platform
