// A native dialog as a page asks for it: folder or file picker, save dialog, message box.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"
#include "util/result.h"

namespace vantry::fw {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot; "*" for every file
};

struct DialogRequest {
    enum class Kind { open, save, message };
    Kind kind = Kind::open;
    std::string title;
    std::vector<FileFilter> filters;
    std::optional<std::string> default_path;  // folder to open in; for save, may end with the proposed name
    bool directory = false;                   // open: pick folders
    bool multiple = false;                    // open: several entries
    std::string message;                      // message box text
    std::string level = "info";               // message box: "info", "warning" or "error"
    std::string ok_label;                     // message box button; empty for the system's
};

// The page's option objects; the error text says which option is wrong.
Result<DialogRequest> open_request_from_json(const json& options);
Result<DialogRequest> save_request_from_json(const json& options);
Result<DialogRequest> message_request_from_json(const json& args);

// A glob matching the extension in any letter case ("pdf" -> "*.[pP][dD][fF]").
std::string extension_glob(std::string_view extension);

// What open answers: null when cancelled, one path, or the list when several were allowed.
json open_answer(const std::vector<std::string>& paths, bool multiple);

}  // namespace vantry::fw
