/*
 * Decodes the arguments of the folder, move and open commands and passes them to the functions
 * that do the work. An arm with several arguments fetches them one by one and rejects at the first
 * that fails, so the work starts only with a complete set. Arms with one argument hand with_arg a
 * lambda instead. The list move alone goes to the blocking pool; the others call their function
 * directly.
 */
#include "main/file_command_arms.h"

#include "framework/args.h"
#include "guard/write_rule.h"
#include "main/blocking.h"
#include "main/folder_commands.h"
#include "main/open_commands.h"
#include "mv/mv.h"

namespace vantry {

// The whole tree is decoded before the first folder is made, so a malformed node deep in the list
// rejects the call with nothing created.
void arm_create_folder_structure(fw::App&, const fw::Invocation& inv) {
    auto base = cmd::arg<std::string>(inv, "basePath");
    if (!base) return inv.reject(base.error());
    auto folders = cmd::arg<std::vector<FolderNode>>(inv, "folders");
    if (!folders) return inv.reject(folders.error());
    cmd::answer(inv, create_folder_structure(base.value(), folders.value()));
}

void arm_move_to_trash(fw::App&, const fw::Invocation& inv) {
    cmd::with_arg<std::string>(inv, "path", [](const std::string& v) { return move_to_trash(v); });
}

// Optional arguments come in two layers: the outer result fails when decoding does, the inner
// optional is empty when there is no value. An empty root is passed on as it is, while an empty
// restore becomes false.
void arm_move_file_safe(fw::App&, const fw::Invocation& inv) {
    auto from = cmd::arg<std::string>(inv, "from");
    if (!from) return inv.reject(from.error());
    auto to = cmd::arg<std::string>(inv, "to");
    if (!to) return inv.reject(to.error());
    auto root = cmd::opt_arg<std::string>(inv, "root");
    if (!root) return inv.reject(root.error());
    auto restore = cmd::opt_arg<bool>(inv, "restore");
    if (!restore) return inv.reject(restore.error());
    cmd::answer(inv, mv::move_file_safe(from.value(), to.value(), root.value(), restore.value().value_or(false)));
}

// The list form: each move exactly as the single one, one after another in the order given,
// each answering its target or its error. It stops after a taken name: the page chooses that
// item's free name before any later move could take it.
void arm_move_files_safe(fw::App& app, const fw::Invocation& inv) {
    auto from = cmd::arg<std::vector<std::string>>(inv, "from");
    if (!from) return inv.reject(from.error());
    auto to = cmd::arg<std::vector<std::string>>(inv, "to");
    if (!to) return inv.reject(to.error());
    // The loop below indexes both lists by the length of `from`, so unequal lists must be turned
    // away before anything moves. With three sources and two targets, to[2] would be read past the
    // end; the answer is "invalid length 2, expected 3 elements, one for each of `from`".
    if (to.value().size() != from.value().size())
        return inv.reject(cmd::invalid_args("to", inv.name, "invalid length " + std::to_string(to.value().size()) +
                                                                ", expected " + std::to_string(from.value().size()) +
                                                                " elements, one for each of `from`"));
    auto root = cmd::opt_arg<std::string>(inv, "root");
    if (!root) return inv.reject(root.error());
    auto restore = cmd::opt_arg<bool>(inv, "restore");
    if (!restore) return inv.reject(restore.error());
    // The arm returns before the work runs, so the lambda owns its lists. The empty prefix leaves
    // the text of a failure as it is.
    cmd::answer_from_blocking_pool(
        app, inv, "", [from = std::move(from).value(), to = std::move(to).value(), root = std::move(root).value(),
                       restore = restore.value().value_or(false)]() {
            json out = json::array();
            // Taken once, so that every move of the list is judged by the same rule.
            const auto rule = guard::WriteRule::current();
            for (size_t i = 0; i < from.size(); ++i) {
                auto moved = mv::move_file_safe(from[i], to[i], root, rule, restore);
                out.push_back(cmd::item_answer(moved));
                // The failed item is recorded before the stop. If the second of four moves finds
                // its name taken, the answer holds two entries and the last two files are
                // untouched. Any other error leaves the loop running.
                if (!moved && moved.error() == "exists") break;
            }
            // The command as a whole succeeds even when moves failed; their errors are in the
            // entries. Empty lists give an empty array.
            return Result<json>(std::move(out));
        });
}

// A refused path, a missing folder and one that still holds something all answer the same false.
void arm_remove_dir_if_empty(fw::App&, const fw::Invocation& inv) {
    cmd::with_arg<std::string>(inv, "path", [](const std::string& v) { return remove_dir_if_empty(v); });
}

void arm_read_directory(fw::App&, const fw::Invocation& inv) {
    cmd::with_arg<std::string>(inv, "path", [](const std::string& v) { return read_directory(v); });
}

void arm_open_in_explorer(fw::App&, const fw::Invocation& inv) {
    cmd::with_arg<std::string>(inv, "path", [](const std::string& v) { return open_in_explorer(v); });
}

void arm_open_document(fw::App&, const fw::Invocation& inv) {
    cmd::with_arg<std::string>(inv, "path", [](const std::string& v) { return open_document(v); });
}

void arm_open_url(fw::App&, const fw::Invocation& inv) {
    cmd::with_arg<std::string>(inv, "url", [](const std::string& v) { return open_url(v); });
}

}  // namespace vantry
