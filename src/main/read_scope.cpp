/*
 * Stops at the first path that is not absolute; an empty list passes.
 */
#include "main/read_scope.h"

#include "guard/guard.h"

namespace vantry {

Status all_absolute(const std::vector<std::string>& paths) {
    for (const auto& p : paths)
        if (!guard::is_absolute(p)) return Err{"forbidden_path"};
    return ok_status();
}

}  // namespace vantry
