#include "context/permissions.h"

#include <algorithm>

#include "context/fs_scope.h"
#include "context/http_scope.h"
#include "context/permission_table.h"
#include "guard/chosen.h"
#include "platform/files.h"

namespace vantry::context {

namespace {
bool contains(std::span<const std::string_view> list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

class TableAuthority : public fw::Authority {
public:
    std::optional<std::string> check(std::string_view window, bool from_our_pages,
                                     std::string_view command) const override {
        return check_command(window, from_our_pages, command);
    }
    // The machine's folders follow the environment, so the scope is resolved for each call.
    Result<std::string> check_path(std::string_view path, bool write) const override {
        return FsScope::current().check(path, write ? FsScope::Access::write : FsScope::Access::read);
    }
    Status check_url(std::string_view url) const override { return check_http_url(url); }
    void user_chose(const std::vector<std::string>& paths, Choice kind) const override {
        for (const auto& p : paths) {
            if (kind == Choice::file_to_write) {
                guard::choose_file(p);
                continue;
            }
            // A dropped file is read by the read scope; only folders grow the places to change.
            if (auto info = platform::file_info(p, true); info && info.value().is_dir) guard::choose_folder(p);
        }
    }
};
}  // namespace

std::optional<std::string> check_command(std::string_view window, bool from_our_pages, std::string_view command) {
    // Every grant admits our own pages only, in the two windows by exact label.
    if (from_our_pages && contains(table::granted_windows(), window) && contains(table::granted_commands(), command))
        return std::nullopt;
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::shared_ptr<const fw::Authority> make_authority() { return std::make_shared<TableAuthority>(); }

}  // namespace vantry::context
