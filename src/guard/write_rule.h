// The one rule for what a page may change on the disk: every write, move, trash and folder
// creation asked for by a page goes through it; the program's own work does not.
#pragma once
#include <string>
#include <vector>

#include "util/result.h"

namespace vantry::guard {

// The program's own folders, recorded once at start. Private ones (the local AI folder, the web
// view's data and cache) are neither read nor changed by pages; the others (the folder of the
// program file) are only never changed. Empty entries and "/" are dropped.
void set_program_folders(std::vector<std::string> folders, std::vector<std::string> private_folders = {});
std::vector<std::string> program_folders();  // the others
std::vector<std::string> private_folders();

enum class Change {
    target,  // the path written, created, or moved to
    source,  // a path moved away or sent to the trash: what it holds leaves with it
};

// The rule as the machine is now: the user's folders, the choices, the program's folders.
// Build one for a batch of checks; each check still reads the disk for the path's links.
class WriteRule {
public:
    static WriteRule current();

    // Success, or "forbidden_path" when `check` refuses the path, or when the path, as written
    // or with its links resolved:
    // - lies outside every allowed place: the XDG user folders (Desktop, Documents, Downloads,
    //   Music, Pictures, Public, Templates, Videos), the folders the user chose natively and,
    //   for a target, a file named in a save dialog; a source must lie strictly inside one;
    // - has a name beginning with "." anywhere as written, or below its allowed place or the
    //   home folder once resolved;
    // - lies in a program folder, in the user's configuration, data or state folders, in
    //   `~/bin`, or directly in a folder of the search path (or is one);
    // - for a source, holds any of these, the home folder or a system tree;
    // - for a target, lies in a Python environment (below a folder holding pyvenv.cfg) within
    //   its allowed place.
    Status check(const std::string& path, Change use = Change::target) const;
    // A new folder below one this call made after `check` accepted it, given as written and as
    // its made folder's resolved path with the same names: what no link can change any more is
    // judged by its names alone (a hidden one, a zone that does not exist yet), without the disk.
    Status check_below_made(const std::string& written, const std::string& real) const;

    struct Place {
        std::string path, real;
        bool exact = false;  // a file: only itself
    };

private:
    // Refused by a program folder, a configuration folder, a search-path folder, a hidden name
    // below home, or (a source) by holding one of these or a system tree.
    bool in_a_zone(const std::string& form, Change use) const;

    std::vector<std::string> sealed_;    // nothing inside may change
    std::vector<std::string> programs_;  // search-path folders: nothing directly inside may change
    std::vector<std::string> homes_;     // hidden names below these may not change
    std::vector<Place> allowed_;
};

// WriteRule::current().check(path, use).
Status check_change(const std::string& path, Change use = Change::target);

}  // namespace vantry::guard
