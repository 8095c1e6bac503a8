// Files dragged over a window, turned into the page's enter / over / drop / leave events.
// The window system feeds it what it sees; positions are already in physical pixels.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace vantry::fw {

struct DragDropEvent {
    std::string event;  // one of the drag names of window_events.h
    json payload;
};

// Local paths of a "text/uri-list"; entries that are not local files are left out.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

class DragDropTracker {
public:
    struct Step {
        std::vector<DragDropEvent> events;
        bool need_paths = false;  // ask the window system for the dragged paths
        bool finished = false;    // the drop is complete: tell the drag source
    };

    Step motion(double x, double y);
    // The dragged paths arrived (asked for by motion or drop).
    Step paths(std::vector<std::string> paths);
    // The pointer left, or is about to drop: leave is only reported by flush_leave, since
    // some window systems announce a leave right before every drop.
    void leave();
    Step flush_leave();
    Step drop(double x, double y);

    bool inside() const { return inside_; }

private:
    static json position(double x, double y);
    void reset();

    bool inside_ = false;
    bool have_paths_ = false;
    bool drop_pending_ = false;
    bool leave_pending_ = false;
    std::vector<std::string> paths_;
    double x_ = 0, y_ = 0;
};

}  // namespace vantry::fw
