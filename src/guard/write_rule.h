// The one rule for what a page may change on the disk: every write, move, trash and folder
// creation asked for by a page goes through `check_change`; the program's own work does not.
#pragma once
#include <string>
#include <vector>

#include "util/result.h"

namespace vantry::guard {

// The program's own folders (the folder of its program file, the local AI folder, the web
// view's data and cache), recorded once at start. Empty entries and "/" are dropped.
void set_program_folders(std::vector<std::string> folders);
std::vector<std::string> program_folders();

enum class Change {
    target,  // the path written, created, or moved to
    source,  // a path moved away or sent to the trash: what it holds leaves with it
};

// Success, or "forbidden_path" when `check` refuses the path, or when the path, as written or
// with its links resolved, lies in a program folder, in the user's configuration or data
// folders, in `~/bin`, or has a component beginning with "." under the home folder. A source is
// also refused when it holds any of these (the home folder itself, a folder above a program
// folder, a system tree).
Status check_change(const std::string& path, Change use = Change::target);

}  // namespace vantry::guard
