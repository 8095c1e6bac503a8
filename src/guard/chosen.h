// What the user chose natively (a folder dialog, a drop, a save dialog): besides the user's own
// folders, the only places the pages may change. Folders are kept in a record of the program's
// data folder across restarts; a file named in a save dialog counts for this run only. Pages
// cannot add to it: only the native dialogs and drops call these.
#pragma once
#include <string>
#include <vector>

namespace vantry::guard {

struct ChosenPlace {
    std::string path;  // as chosen, "." names and repeated separators dropped
    std::string real;  // with its links resolved when it was chosen
};

// Ignored for anything but an absolute path without ".." or NUL; a folder inside one already
// chosen adds nothing, and one holding earlier choices takes their place.
void choose_folder(const std::string& path);
void choose_file(const std::string& path);
std::vector<ChosenPlace> chosen_folders();
std::vector<ChosenPlace> chosen_files();
// Loads the folders kept in `record` and writes every later folder choice there (whole, then
// renamed over it). A record that cannot be read or parsed starts the list empty.
void keep_choices_in(const std::string& record);
// Forgets every choice and stops writing the record (tests).
void forget_choices();

}  // namespace vantry::guard
