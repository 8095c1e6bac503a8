/*
 * Gathers the compiled-in names, window settings, policy, updater settings, assets and permissions
 * into the one context handed to the framework.
 */
#include "context/application_context.h"

#include <cstdio>
#include <memory>

#include "context/config.h"
#include "context/permissions.h"

namespace vantry::context {

fw::Context ApplicationContext(const EmbeddedFileTable& files) {
    fw::Context c;
    c.product_name = std::string(kProductName);
    c.version = std::string(kVersion);
    c.identifier = std::string(kIdentifier);
    c.windows = {main_window_config()};
    c.csp = std::string(kCsp);
    c.csp_untouched_directives = {"style-src"};
    c.plugin_config = json{{"updater", updater_config()}};
    // EmbeddedAssets keeps a reference to the table, so files must outlive the returned context.
    auto assets = std::make_shared<EmbeddedAssets>(files);
    // get gives nothing both for a missing key and for a failed decode; either way start-up goes
    // on without a default icon.
    if (auto icon = assets->get("/app-icon.png")) c.default_icon_png = std::move(*icon);
    else std::fprintf(stderr, "vantry: default window icon could not be loaded\n");
    c.assets = assets;
    c.authority = make_authority();
    return c;
}

}  // namespace vantry::context
