#include "context/permissions.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace vantry::context {

namespace {
constexpr std::array<std::string_view, 2> kWindows = {"main", "qly-notifier"};
constexpr std::array<std::string_view, 4> kGranted = {
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:event|emit",
    "plugin:event|emit_to",
};

class TableAuthority : public fw::Authority {
public:
    std::optional<std::string> check(std::string_view window, bool from_our_pages,
                                     std::string_view command) const override {
        bool window_ok = std::find(kWindows.begin(), kWindows.end(), window) != kWindows.end();
        bool granted = std::find(kGranted.begin(), kGranted.end(), command) != kGranted.end();
        if (from_our_pages && window_ok && granted) return std::nullopt;
        return "Command " + std::string(command) + " not allowed by ACL";
    }
};
}  // namespace

std::shared_ptr<const fw::Authority> make_authority() { return std::make_shared<TableAuthority>(); }

}  // namespace vantry::context
