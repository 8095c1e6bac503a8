// The engine's questions answered by the real file system.
#include "autosort/engine.h"
#include "platform/file_probe.h"
#include "platform/paths.h"

namespace vantry::autosort::engine {

namespace {
class SystemProbe final : public FileProbe {
public:
    // No value means only that the stat failed; the engine then asks gone() whether to forget the
    // file or try again. The hidden check gets the path as given, not a link's target.
    std::optional<FileMeta> metadata(const std::string& path) override {
        auto st = platform::stat_follow(path);
        if (!st) return std::nullopt;
        return FileMeta{st->is_dir, st->size, platform::listed_as_hidden(path)};
    }
    bool gone(const std::string& path) override { return platform::path_gone(path); }
    bool in_use(const std::string& path) override { return platform::file_in_use(path); }
    std::optional<std::vector<std::string>> entry_names(const std::string& folder) override {
        return platform::entry_names(folder);
    }
    std::string desktop_dir() override { return platform::desktop_dir(); }
};
}  // namespace

// Built on the first call, which the language makes thread-safe, and shared by each engine that
// takes the default options.
std::shared_ptr<FileProbe> system_probe() {
    static auto probe = std::make_shared<SystemProbe>();
    return probe;
}

}  // namespace vantry::autosort::engine
