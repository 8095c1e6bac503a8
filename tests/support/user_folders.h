// Points the user's folders (HOME, no XDG overrides) and the program's own folders at a test tree
// for the life of the object, as the write rule reads them, and puts back what was there.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "guard/write_rule.h"

namespace vantry::testing_fs {

class ScopedUserFolders {
public:
    ScopedUserFolders(const std::string& home, std::vector<std::string> program_folders) {
        for (const char* name : kNames)
            if (const char* v = std::getenv(name)) saved_env_[name] = v;
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        saved_folders_ = guard::program_folders();
        guard::set_program_folders(std::move(program_folders));
    }
    ~ScopedUserFolders() {
        guard::set_program_folders(saved_folders_);
        for (const char* name : kNames) {
            auto v = saved_env_.find(name);
            if (v != saved_env_.end()) setenv(name, v->second.c_str(), 1);
            else unsetenv(name);
        }
    }
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::map<std::string, std::string> saved_env_;
    std::vector<std::string> saved_folders_;
};

}  // namespace vantry::testing_fs
