#include "main/file_command_arms.h"

#include "main/args.h"
#include "main/folder_commands.h"
#include "main/open_commands.h"
#include "mv/mv.h"

namespace vantry {

void arm_create_folder_structure(fw::App&, const fw::Invocation& inv) {
    auto base = cmd::arg<std::string>(inv, "basePath");
    if (!base) return inv.reject(base.error());
    auto folders = cmd::arg<std::vector<FolderNode>>(inv, "folders");
    if (!folders) return inv.reject(folders.error());
    cmd::answer(inv, create_folder_structure(base.value(), folders.value()));
}

void arm_move_to_trash(fw::App&, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    cmd::answer(inv, move_to_trash(path.value()));
}

void arm_move_file_safe(fw::App&, const fw::Invocation& inv) {
    auto from = cmd::arg<std::string>(inv, "from");
    if (!from) return inv.reject(from.error());
    auto to = cmd::arg<std::string>(inv, "to");
    if (!to) return inv.reject(to.error());
    auto root = cmd::opt_arg<std::string>(inv, "root");
    if (!root) return inv.reject(root.error());
    cmd::answer(inv, mv::move_file_safe(from.value(), to.value(), root.value()));
}

void arm_remove_dir_if_empty(fw::App&, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    inv.resolve(remove_dir_if_empty(path.value()));
}

void arm_read_directory(fw::App&, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    cmd::answer(inv, read_directory(path.value()));
}

void arm_open_in_explorer(fw::App&, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    cmd::answer(inv, open_in_explorer(path.value()));
}

void arm_open_document(fw::App&, const fw::Invocation& inv) {
    auto path = cmd::arg<std::string>(inv, "path");
    if (!path) return inv.reject(path.error());
    cmd::answer(inv, open_document(path.value()));
}

void arm_open_url(fw::App&, const fw::Invocation& inv) {
    auto url = cmd::arg<std::string>(inv, "url");
    if (!url) return inv.reject(url.error());
    cmd::answer(inv, open_url(url.value()));
}

}  // namespace vantry
