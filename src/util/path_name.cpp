/*
 * Finds the extension from the path's text alone, dropping trailing slashes and then the parent
 * folders, so "/a/Photo.JPG/" gives "jpg" and "a." gives an empty extension, not nothing.
 */
#include "util/path_name.h"

#include "util/text.h"

namespace vantry {

std::optional<std::string> extension_of_path(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::string name = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
    // Its last dot is at index 1, so the test below would let it through with an empty extension.
    if (name == "..") return std::nullopt;
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    std::string ext = name.substr(dot + 1);
    if (text::lossy_utf8(ext) != ext) return std::nullopt;
    return text::to_lower(ext);
}

}  // namespace vantry
