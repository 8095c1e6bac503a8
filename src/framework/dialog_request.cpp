/*
 * Checks what a page sends for a dialog and turns it into a DialogRequest, then turns the chosen
 * paths back into the page's answer. Open and save requests share file_request, which reads the
 * common options and adds two flags for open; message requests are read on their own. An optional
 * field that is absent or null keeps its default, while a wrong type stops at the first error,
 * which is handed up unchanged. Nothing here keeps state between calls.
 */
#include "framework/dialog_request.h"

#include <cctype>

namespace vantry::fw {

namespace {

// Writes `out` only when a text is found, so a default set beforehand survives an absent or null
// key. An empty text does overwrite it.
Status take_text(const json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return ok_status();
    if (!it->is_string()) return Err{std::string("`") + key + "` must be a text"};
    out = it->get<std::string>();
    return ok_status();
}

Status take_flag(const json& o, const char* key, bool& out) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return ok_status();
    if (!it->is_boolean()) return Err{std::string("`") + key + "` must be a boolean"};
    out = it->get<bool>();
    return ok_status();
}

// No list means no filters, but one bad entry refuses the whole list.
Result<std::vector<FileFilter>> filters_from_json(const json& o) {
    std::vector<FileFilter> out;
    auto it = o.find("filters");
    if (it == o.end() || it->is_null()) return out;
    if (!it->is_array()) return Err{"`filters` must be a list"};
    for (const auto& f : *it) {
        if (!f.is_object()) return Err{"each filter must be an object"};
        FileFilter ff;
        if (auto st = take_text(f, "name", ff.name); !st) return Err{st.error()};
        auto ext = f.find("extensions");
        if (ext == f.end() || !ext->is_array()) return Err{"each filter needs a list of `extensions`"};
        for (const auto& e : *ext) {
            if (!e.is_string()) return Err{"filter extensions must be texts"};
            // Leading dots go, so ".pdf" and "pdf" both give "pdf"; "." ends up empty and is
            // skipped.
            std::string s = e.get<std::string>();
            while (!s.empty() && s.front() == '.') s.erase(s.begin());
            if (!s.empty()) ff.extensions.push_back(std::move(s));
        }
        // Catches an empty list as well as one like ["."], where nothing was left after the dots
        // went.
        if (ff.extensions.empty()) return Err{"filter `" + ff.name + "` has no extension"};
        out.push_back(std::move(ff));
    }
    return out;
}

Result<DialogRequest> file_request(const json& options, DialogRequest::Kind kind) {
    DialogRequest r;
    r.kind = kind;
    if (options.is_null()) return r;
    if (!options.is_object()) return Err{"the dialog options must be an object"};
    std::string def;
    if (auto st = take_text(options, "title", r.title); !st) return Err{st.error()};
    if (auto st = take_text(options, "defaultPath", def); !st) return Err{st.error()};
    // An empty text counts as no default, so default_path stays unset.
    if (!def.empty()) r.default_path = def;
    auto filters = filters_from_json(options);
    if (!filters) return Err{filters.error()};
    r.filters = std::move(filters).value();
    // A save request never reads these two, so they stay false even if the page sends them.
    if (kind == DialogRequest::Kind::open) {
        if (auto st = take_flag(options, "directory", r.directory); !st) return Err{st.error()};
        if (auto st = take_flag(options, "multiple", r.multiple); !st) return Err{st.error()};
    }
    return r;
}

}  // namespace

Result<DialogRequest> open_request_from_json(const json& options) {
    return file_request(options, DialogRequest::Kind::open);
}

Result<DialogRequest> save_request_from_json(const json& options) {
    return file_request(options, DialogRequest::Kind::save);
}

Result<DialogRequest> message_request_from_json(const json& args) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::message;
    if (!args.is_object()) return Err{"the message arguments must be an object"};
    auto msg = args.find("message");
    // Unlike the other fields this one is required: null is refused, though an empty text passes.
    if (msg == args.end() || !msg->is_string()) return Err{"`message` must be a text"};
    r.message = msg->get<std::string>();
    if (auto st = take_text(args, "title", r.title); !st) return Err{st.error()};
    if (auto st = take_text(args, "okLabel", r.ok_label); !st) return Err{st.error()};
    // Read into a local first, so that an absent or empty kind leaves the "info" default in place.
    std::string level;
    if (auto st = take_text(args, "kind", level); !st) return Err{st.error()};
    if (!level.empty()) {
        if (level != "info" && level != "warning" && level != "error")
            return Err{"`kind` must be \"info\", \"warning\" or \"error\""};
        r.level = level;
    }
    return r;
}

// Letters become a two-case bracket and other characters stay as they are: "mp3" gives
// "*.[mM][pP]3". A lone "*" gives "*", which also matches names without a dot.
std::string extension_glob(std::string_view extension) {
    if (extension == "*") return "*";
    std::string out = "*.";
    for (char c : extension) {
        // The character functions are undefined for negative values, which a plain char may hold
        // for non-ASCII bytes.
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else if (c == '[' || c == ']' || c == '*' || c == '?') {
            // Taken literally: a bracket holding one character matches just that character.
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

// No paths gives null even when several were allowed; a single choice answers the first path as a
// text.
json open_answer(const std::vector<std::string>& paths, bool multiple) {
    if (paths.empty()) return nullptr;
    if (!multiple) return paths.front();
    json out = json::array();
    for (const auto& p : paths) out.push_back(p);
    return out;
}

}  // namespace vantry::fw
