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

// The hosts of every link the pages show: the program's own site (siteConfig.ts of the pages).
// An address is handed to the browser only when its host is one of these exactly.
constexpr std::array<std::string_view, 1> kLinkedHosts = {"vantry.app"};

bool linked_host(std::string_view url) {
    // The host runs from the scheme to the first "/", "?" or "#": user-info ("@"), a port,
    // another spelling or a longer name is simply not one of the hosts.
    const size_t end = url.find_first_of("/?#", 8);
    const std::string_view host = url.substr(8, end == std::string_view::npos ? std::string_view::npos : end - 8);
    if (std::find(kLinkedHosts.begin(), kLinkedHosts.end(), host) == kLinkedHosts.end()) return false;
    // Nothing the browser or the desktop's handler would read otherwise.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '\\') return false;
    return true;
}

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
    if (url.size() < 8 || url.compare(0, 8, "https://") != 0 || !linked_host(url)) return Err{"invalid_url"};
    if (auto s = platform::launcher().open_uri(url); !s) return Err{"open_failed:" + s.error()};
    return ok_status();
}

}  // namespace vantry
