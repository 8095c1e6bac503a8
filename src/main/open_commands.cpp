#include "main/open_commands.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "guard/guard.h"
#include "platform/fs.h"
#include "platform/launcher.h"
#include "util/text.h"

namespace vantry {

namespace {

constexpr std::array<std::string_view, 34> kOpenableExtensions = {
    "pdf", "jpg", "jpeg", "png",  "gif", "webp", "bmp", "tif", "tiff", "heic", "svg", "txt",
    "md",  "csv", "rtf",  "doc",  "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp",
    "mp3", "wav", "flac", "m4a",  "ogg", "mp4",  "mov", "mkv", "avi",  "webm"};

}  // namespace

Status open_document(const std::string& path) {
    if (auto g = guard::check(path); !g) return Err{g.error()};
    auto a = platform::fs().attributes(path);
    if (!a || !a.value().is_file) return Err{"not_found"};
    auto ext = extension_of_path(path);
    if (!ext || std::find(kOpenableExtensions.begin(), kOpenableExtensions.end(), *ext) == kOpenableExtensions.end())
        return Err{"not_openable"};
    if (auto s = platform::launcher().open_file(path); !s) return Err{"open_failed:" + s.error()};
    return ok_status();
}

Result<std::string> open_in_explorer(const std::string& path) {
    if (auto g = guard::check(path); !g) return Err{g.error()};
    auto a = platform::fs().attributes(path);
    if (!a) return Err{"Le chemin n'existe pas: " + path};
    auto& l = platform::launcher();
    // A file is only ever shown, never started.
    auto s = a.value().is_dir ? l.open_folder(path) : l.show_item(path);
    if (!s) return Err{"Erreur ouverture explorateur: " + s.error()};
    return std::string("Ouvert dans l'explorateur");
}

Status open_url(const std::string& url) {
    if (url.size() < 8 || url.compare(0, 8, "https://") != 0) return Err{"invalid_url"};
    if (auto s = platform::launcher().open_uri(url); !s) return Err{"open_failed:" + s.error()};
    return ok_status();
}

}  // namespace vantry
