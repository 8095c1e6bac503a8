// What the framework needs of the compiled application context.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/window_config.h"
#include "util/json.h"
#include "util/result.h"

namespace vantry::fw {

// The embedded front-end files behind the page protocol.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    virtual std::optional<std::vector<uint8_t>> get(std::string_view key) const = 0;
    // Hashes the page's policy receives in script-src, in order.
    virtual std::vector<std::string> csp_hashes(std::string_view page_key) const = 0;
};

// Decides which framework commands a window may call.
class Authority {
public:
    virtual ~Authority() = default;
    // Empty when allowed, else the error text to answer.
    virtual std::optional<std::string> check(std::string_view window, bool from_our_pages,
                                             std::string_view command) const = 0;
    // The scopes of the file-system and HTTP services; an authority that names none refuses all.
    // The path to work on (links resolved, to be opened without following any), or the error
    // to answer. Writing may be refused where reading is not.
    virtual Result<std::string> check_path(std::string_view path, bool write) const {
        (void)write;
        return Err{"forbidden path: " + std::string(path)};
    }
    virtual Status check_url(std::string_view url) const {
        return Err{"url not allowed on the configured scope: " + std::string(url)};
    }
    // The user chose these natively (a dialog's answer, a drop): the places pages may change
    // grow by them. Only the framework's dialogs and drops call this, never a page.
    enum class Choice {
        folders,        // folder dialogs and drops: the folders among them
        file_to_write,  // a save dialog: that one file
    };
    virtual void user_chose(const std::vector<std::string>& /*paths*/, Choice /*kind*/) const {}
};

struct Context {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    std::string csp;
    std::vector<std::string> csp_untouched_directives;  // left exactly as written
    json plugin_config = json::object();
    std::vector<uint8_t> default_icon_png;  // empty when none
    std::shared_ptr<const AssetSource> assets;
    std::shared_ptr<const Authority> authority;
};

}  // namespace vantry::fw
