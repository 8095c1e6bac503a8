// The desktop's colour scheme reaches GTK through a stand-in settings portal on the private
// session bus these tests run on.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>

#include "framework/backends/gtk/gtk_color_scheme.h"
#include "support/standin_portal.h"

using namespace vantry::platform::gtk;
using vantry::testing::StandInPortal;

namespace {

bool prefers_dark() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark;
}

// Turns the loop until `done` holds; the minute is a bound against a hang, not a speed check.
bool spin_until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
    return done();
}

TEST(ColorSchemeTest, PortalValuesMapToDarkOrLight) {
    EXPECT_EQ(prefers_dark_from_portal(1), true);
    EXPECT_EQ(prefers_dark_from_portal(0), false);
    EXPECT_EQ(prefers_dark_from_portal(2), false);
    EXPECT_EQ(prefers_dark_from_portal(7), std::nullopt);
}

TEST(ColorSchemeTest, FollowsThePortalLiveAndIgnoresUnknownValues) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    StandInPortal portal(1);
    ASSERT_TRUE(spin_until([&] { return portal.owned; }));
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
    ColorSchemeFollower follower;
    EXPECT_TRUE(spin_until(prefers_dark));
    portal.announce(2);
    EXPECT_TRUE(spin_until([] { return !prefers_dark(); }));
    // An unknown value changes nothing; the next known one applies.
    portal.announce(9);
    portal.announce(1);
    EXPECT_TRUE(spin_until(prefers_dark));
    portal.announce(0);
    EXPECT_TRUE(spin_until([] { return !prefers_dark(); }));
}

}  // namespace
