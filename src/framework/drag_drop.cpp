/*
 * Reads dragged file lists and tracks one drag at a time, turning pointer news into page events.
 * The first motion asks for the paths, and enter is held back until paths() delivers them; a drop
 * that comes earlier waits for them too. A leave is only noted until flush_leave, and a motion or
 * drop in between cancels it.
 */
#include "framework/drag_drop.h"

#include "framework/protocol.h"
#include "framework/window_events.h"

namespace vantry::fw {

std::vector<std::string> paths_from_uri_list(std::string_view list) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find('\n', pos);
        if (end == std::string_view::npos) end = list.size();
        std::string_view line = list.substr(pos, end - pos);
        // After the last line this becomes size + 1, which ends the loop.
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        constexpr std::string_view scheme = "file://";
        if (line.substr(0, scheme.size()) != scheme) continue;
        std::string_view rest = line.substr(scheme.size());
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) continue;
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") continue;  // a file of another machine
        std::string path = percent_decode(rest.substr(slash));
        // A zero byte would cut the path short wherever it is used as a C string.
        if (path.find('\0') != std::string::npos) continue;
        out.push_back(std::move(path));
    }
    return out;
}

json DragDropTracker::position(double x, double y) { return {{"x", x}, {"y", y}}; }

void DragDropTracker::reset() {
    inside_ = have_paths_ = drop_pending_ = leave_pending_ = false;
    paths_.clear();
}

DragDropTracker::Step DragDropTracker::motion(double x, double y) {
    Step s;
    x_ = x;
    y_ = y;
    leave_pending_ = false;
    if (!inside_) {
        inside_ = true;
        s.need_paths = true;  // enter is reported once the paths are known
        return s;
    }
    if (have_paths_) s.events.push_back({events::kDragOver, {{"position", position(x, y)}}});
    return s;
}

DragDropTracker::Step DragDropTracker::paths(std::vector<std::string> paths) {
    Step s;
    if (!inside_) return s;  // late answer for a drag that already left
    bool first = !have_paths_;
    paths_ = std::move(paths);
    have_paths_ = true;
    // Enter carries the latest pointer position, not the one where the drag came in. With a drop
    // waiting, enter and drop go out in this one step, in that order.
    if (first)
        s.events.push_back({events::kDragEnter, {{"paths", paths_}, {"position", position(x_, y_)}}});
    if (drop_pending_) {
        s.events.push_back({events::kDragDrop, {{"paths", paths_}, {"position", position(x_, y_)}}});
        s.finished = true;
        reset();
    }
    return s;
}

void DragDropTracker::leave() {
    if (inside_) leave_pending_ = true;
}

DragDropTracker::Step DragDropTracker::flush_leave() {
    Step s;
    // A drop still waiting for its paths must survive: a reset would clear inside_, and paths()
    // would then discard the answer.
    if (!leave_pending_ || drop_pending_) return s;
    // An enter the page never saw needs no leave either.
    if (have_paths_) s.events.push_back({events::kDragLeave, nullptr});
    reset();
    return s;
}

DragDropTracker::Step DragDropTracker::drop(double x, double y) {
    Step s;
    x_ = x;
    y_ = y;
    leave_pending_ = false;
    // Set even without an earlier motion, since paths() ignores answers while outside.
    inside_ = true;
    if (have_paths_) {
        s.events.push_back({events::kDragDrop, {{"paths", paths_}, {"position", position(x, y)}}});
        s.finished = true;
        reset();
        return s;
    }
    drop_pending_ = true;
    s.need_paths = true;
    return s;
}

}  // namespace vantry::fw
