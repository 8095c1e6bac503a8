// Which edge of a frameless window a point is on, for resizing by its border.
#pragma once
#include <gdk/gdk.h>

#include <optional>

namespace vantry::platform::gtk {

inline constexpr int kEdgeBorder = 5;   // logical pixels along each side
inline constexpr int kEdgeCorner = 14;  // a corner reaches this far along both sides

// x, y relative to the window's top-left corner; nothing when the point is inside.
inline std::optional<GdkWindowEdge> edge_at(double x, double y, int width, int height) {
    bool left = x < kEdgeBorder, right = x >= width - kEdgeBorder;
    bool top = y < kEdgeBorder, bottom = y >= height - kEdgeBorder;
    bool near_left = x < kEdgeCorner, near_right = x >= width - kEdgeCorner;
    bool near_top = y < kEdgeCorner, near_bottom = y >= height - kEdgeCorner;
    if ((top && near_left) || (left && near_top)) return GDK_WINDOW_EDGE_NORTH_WEST;
    if ((top && near_right) || (right && near_top)) return GDK_WINDOW_EDGE_NORTH_EAST;
    if ((bottom && near_left) || (left && near_bottom)) return GDK_WINDOW_EDGE_SOUTH_WEST;
    if ((bottom && near_right) || (right && near_bottom)) return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (top) return GDK_WINDOW_EDGE_NORTH;
    if (bottom) return GDK_WINDOW_EDGE_SOUTH;
    if (left) return GDK_WINDOW_EDGE_WEST;
    if (right) return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

inline const char* edge_cursor(GdkWindowEdge edge) {
    switch (edge) {
        case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
        case GDK_WINDOW_EDGE_NORTH: return "n-resize";
        case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
        case GDK_WINDOW_EDGE_WEST: return "w-resize";
        case GDK_WINDOW_EDGE_EAST: return "e-resize";
        case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
        case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
        case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
    }
    return "default";
}

}  // namespace vantry::platform::gtk
