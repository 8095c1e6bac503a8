// Hands a web address, a file or a folder to the desktop's default handlers; never a shell.
#pragma once
#include <string>

#include "util/result.h"

namespace vantry::platform {

class Launcher {
public:
    virtual ~Launcher() = default;
    // A web address, as one URI, to its scheme's default handler.
    virtual Status open_uri(const std::string& uri) = 0;
    // A document with the default application of the type its name says; never runs it.
    virtual Status open_file(const std::string& path) = 0;
    // A folder in the file manager.
    virtual Status open_folder(const std::string& path) = 0;
    // The file manager showing the item selected in its folder (else the folder opened).
    virtual Status show_item(const std::string& path) = 0;
};

Launcher& system_launcher();
Launcher& launcher();

class ScopedLauncher {
public:
    explicit ScopedLauncher(Launcher& replacement);
    ~ScopedLauncher();
    ScopedLauncher(const ScopedLauncher&) = delete;
    ScopedLauncher& operator=(const ScopedLauncher&) = delete;

private:
    Launcher* previous_;
};

}  // namespace vantry::platform
