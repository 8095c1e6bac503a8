// Hands a document, a folder or a web address to the desktop; nothing waits for what starts.
#pragma once
#include <optional>
#include <string>

#include "util/path_name.h"
#include "util/result.h"

namespace vantry {

// Opens an allowed kind of document with the default application for its type.
Status open_document(const std::string& path);
// Opens a folder, or shows a file selected in its folder; "Ouvert dans l'explorateur".
Result<std::string> open_in_explorer(const std::string& path);
// Opens an https address in the default browser.
Status open_url(const std::string& url);

}  // namespace vantry
