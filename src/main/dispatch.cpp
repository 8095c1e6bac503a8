/*
 * Finds the arm for a command name in a static table and runs it. Before the arm starts,
 * dispatch_command searches the arguments for NUL bytes, so the arms hold no such test of their
 * own. The row's mode then decides whether the arm runs on the calling thread or in a spawned
 * task. Arms answer through the invocation; the returned boolean says only that the name was
 * found, not that the command succeeded.
 */
#include "main/dispatch.h"

#include "framework/args.h"
#include "main/autosort_commands.h"
#include "main/extract_commands.h"
#include "main/file_command_arms.h"
#include "main/lifecycle.h"
#include "main/localai_commands.h"
#include "main/scan_commands.h"

namespace vantry {

namespace {

void arm_started_in_background(fw::App&, const fw::Invocation& inv) { inv.resolve(started_in_background()); }

void arm_quit_app(fw::App& app, const fw::Invocation& inv) {
    quit_app(app);
    inv.resolve(nullptr);
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The lookup takes the first row that matches, so a second row of the same name would never
// run.
const std::vector<CommandRow>& command_table() {
    static const std::vector<CommandRow> table = {
        {"started_in_background", CommandMode::in_handler, arm_started_in_background},
        {"auto_watch_set", CommandMode::in_handler, arm_auto_watch_set},
        {"auto_watch_pause", CommandMode::in_handler, arm_auto_watch_pause},
        {"auto_watch_ignore", CommandMode::in_handler, arm_auto_watch_ignore},
        {"auto_watch_status", CommandMode::in_handler, arm_auto_watch_status},
        {"quit_app", CommandMode::in_handler, arm_quit_app},
        {"create_folder_structure", CommandMode::sync, arm_create_folder_structure},
        {"move_to_trash", CommandMode::sync, arm_move_to_trash},
        {"move_file_safe", CommandMode::sync, arm_move_file_safe},
        {"move_files_safe", CommandMode::async, arm_move_files_safe},
        {"remove_dir_if_empty", CommandMode::sync, arm_remove_dir_if_empty},
        {"extract_text_excerpts", CommandMode::async, arm_extract_text_excerpts},
        {"hash_files", CommandMode::async, arm_hash_files},
        {"scan_directory_inventory", CommandMode::async, arm_scan_directory_inventory},
        {"hidden_names", CommandMode::async, arm_hidden_names},
        {"folder_format_counts", CommandMode::async, arm_folder_format_counts},
        {"read_directory", CommandMode::sync, arm_read_directory},
        {"open_in_explorer", CommandMode::sync, arm_open_in_explorer},
        {"open_document", CommandMode::sync, arm_open_document},
        {"open_url", CommandMode::sync, arm_open_url},
        {"local_ai_status", CommandMode::async, arm_local_ai_status},
        {"local_ai_install", CommandMode::async, arm_local_ai_install},
        {"local_ai_cancel", CommandMode::in_handler, arm_local_ai_cancel},
        {"local_ai_start", CommandMode::async, arm_local_ai_start},
        {"local_ai_key", CommandMode::async, arm_local_ai_key},
        {"local_ai_stop", CommandMode::async, arm_local_ai_stop},
        {"local_ai_uninstall", CommandMode::async, arm_local_ai_uninstall},
    };
    return table;
}

namespace {
// The system ends a path at a NUL byte while every check sees the whole text, so no text
// argument of ours may hold one (names of folder nodes become paths too). No recursion over
// page-supplied data.
bool holds_nul(const json& args) {
    // Pointers into args, which must stay unchanged during the walk. For
    // {"folders":[{"name":"a\0b"}]} the object, the list, the node and the text are popped in
    // turn, and the fourth one ends the search.
    std::vector<const json*> pending{&args};
    while (!pending.empty()) {
        const json* v = pending.back();
        pending.pop_back();
        if (v->is_string() && v->get_ref<const std::string&>().find('\0') != std::string::npos) return true;
        // Iterating an object gives its values, so keys are not searched.
        if (v->is_structured())
            for (const auto& item : *v) pending.push_back(&item);
    }
    return false;
}
}  // namespace

bool dispatch_command(fw::App& app, const fw::Invocation& inv) {
    for (const auto& row : command_table()) {
        if (row.name != inv.name) continue;
        // A refused command still returns true: it has its answer, and the caller must not take
        // the name for an unknown one.
        if (holds_nul(inv.args)) {
            inv.reject("forbidden_path");
            return true;
        }
        // Only async is told apart here; in_handler and sync both run before this function
        // returns. The task copies inv because the caller's reference may be gone when it runs,
        // while app is held by reference and must outlive it.
        if (row.mode == CommandMode::async) {
            auto run = row.run;
            app.spawn([&app, run, inv] { run(app, inv); });
        } else {
            row.run(app, inv);
        }
        return true;
    }
    // Nothing has been answered at this point, so the reply to an unknown name is left to the
    // caller.
    return false;
}

}  // namespace vantry
