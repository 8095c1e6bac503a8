// Points the user's folders (HOME, no XDG overrides) and the program's own folders at a test tree
// for the life of the object, as the write rule reads them, and puts back what was there.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "guard/chosen.h"
#include "guard/write_rule.h"

namespace vantry::testing_fs {

class ScopedUserFolders {
public:
    ScopedUserFolders(const std::string& home, std::vector<std::string> program_folders,
                      std::vector<std::string> private_folders = {}) {
        for (const char* name : kNames)
            if (const char* v = std::getenv(name)) saved_env_[name] = v;
        setenv("HOME", home.c_str(), 1);
        for (const char* name : kNames)
            if (std::string(name) != "HOME") unsetenv(name);
        saved_programs_ = guard::program_folders();
        saved_private_ = guard::private_folders();
        guard::set_program_folders(std::move(program_folders), std::move(private_folders));
    }
    ~ScopedUserFolders() {
        guard::set_program_folders(saved_programs_, saved_private_);
        for (const char* name : kNames) {
            auto v = saved_env_.find(name);
            if (v != saved_env_.end()) setenv(name, v->second.c_str(), 1);
            else unsetenv(name);
        }
    }
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
    std::map<std::string, std::string> saved_env_;
    std::vector<std::string> saved_programs_, saved_private_;
};

// The user chose these folders natively (as a folder dialog or a drop records them) for the
// life of the object: pages may then change what lies inside them.
class ChosenFolders {
public:
    explicit ChosenFolders(std::vector<std::string> folders) {
        for (const auto& f : folders) guard::choose_folder(f);
    }
    ~ChosenFolders() { guard::forget_choices(); }
    ChosenFolders(const ChosenFolders&) = delete;
    ChosenFolders& operator=(const ChosenFolders&) = delete;
};

}  // namespace vantry::testing_fs
