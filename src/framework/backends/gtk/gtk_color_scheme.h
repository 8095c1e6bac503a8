// The desktop's light or dark preference, read from the settings portal and handed to GTK,
// whose own dark-theme setting is what the web views' prefers-color-scheme follows.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

namespace vantry::platform::gtk {

// 1 is dark; 0 (no preference) and 2 are light; anything else says nothing.
std::optional<bool> prefers_dark_from_portal(uint32_t value);

// Follows the portal for as long as it lives; without a portal GTK's own setting stands. A look
// the program chose for itself (`set_override`) goes before the desktop's until it is taken back.
class ColorSchemeFollower {
public:
    ColorSchemeFollower();
    ~ColorSchemeFollower();
    // true dark, false light; nullopt follows the desktop again.
    void set_override(std::optional<bool> dark);
    ColorSchemeFollower(const ColorSchemeFollower&) = delete;
    ColorSchemeFollower& operator=(const ColorSchemeFollower&) = delete;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vantry::platform::gtk
