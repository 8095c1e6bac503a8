// What a page may change on the disk, through the file-system service and the program's own
// commands alike: only the user's folders and the folders the user chose, never a hidden name,
// a program's folder or the search path, and never as a program.
#include <sys/stat.h>

#include "support/page_scope.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

using PageWrites = PageScope;

// One attempt and the exact answer it must get. The route is the trace label that tells failing
// rows apart, and a label starting with "..." carries on from the row above it. The error is
// compared whole, so a refusal with a different text fails too.
struct Row {
    const char* route;
    std::string command;
    json args;
    std::string error;
};

// The caller passes in how a row is run, so one loop serves tables that name a command per row and
// tables that share one. A success becomes the text "done", which matches none of the expected
// errors and so shows up as a plain mismatch. The check is an EXPECT, so one failing row does not
// hide the rows after it. Rows run in order on the same disk, and whatever one row wrongly changes
// is still there for the next.
void expect_rows(const std::vector<Row>& rows, const std::function<Result<json>(const Row&)>& call) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.route);
        auto r = call(row);
        EXPECT_EQ(r ? "done" : r.error(), row.error);
    }
}

}  // namespace

// Each route once led to running a page's program, or to a file another program runs; each now
// ends refused and nothing of it appears.
TEST_F(PageWrites, EveryRouteToRunningAPageProgramIsRefused) {
    // The source of most moves and copies below. Its text is compared near the end: a shell script
    // that touches the marker file, so a marker on the disk would mean the script had been run.
    const std::string evil = home + "/Documents/evil.sh";
    const std::string applications = home + "/.local/share/flatpak/exports/share/applications";
    const std::string service = home + "/.local/share/dbus-1/services/org.freedesktop.FileManager1.service";
    const std::string elsewhere = dir_ / "elsewhere";
    write_file(home + "/Documents/neighbour/x", "x");
    // A real folder with a file in it, so the row that moves it into Documents cannot be refused
    // merely because its source is missing.
    write_file(elsewhere + "/repo/readme.txt", "a repository");
    // Both links sit in Documents, where the page may write, but lead to the configuration and the
    // AI folder. A rule that looked at the written path alone would let the rows going through
    // them pass; they must be judged by where the link leads.
    stdfs::create_symlink(home + "/.config", home + "/Documents/cfg");
    stdfs::create_symlink(ai, home + "/Documents/ai-link");
    // A project's Python environments, one named as a hidden folder and one not.
    const std::string site = "/lib/python3.11/site-packages";
    // Both environments get the same content, with their folders already made, so a write that got
    // through would have somewhere to land. The plain one has no hidden name in its path, so its
    // rows need a refusal that does not rest on a leading dot.
    for (auto* env : {"/Documents/proj/.venv", "/Documents/proj/venv"}) {
        // Python marks the root of a virtual environment with this file.
        write_file(home + env + "/pyvenv.cfg", "home = /usr/bin\n");
        stdfs::create_directories(home + env + site);
        stdfs::create_directories(home + env + "/bin");
    }
    // Two forms of refusal appear here. The program's own commands answer the bare
    // "forbidden_path", while the file-system service answers a text built by refusal() from the
    // path. For a copy that path is the destination, since reading the script in Documents is
    // allowed and writing the target is not.
    const std::vector<Row> rows = {
        {"a page script moved over the engine", "move_file_safe", {{"from", evil}, {"to", engine_dir + "/llama-server.exe"}}, "forbidden_path"},
        {"an engine planted in the AI folder", "create_folder_structure", {{"basePath", ai + "/engine/b2"}, {"folders", json::array()}}, "forbidden_path"},
        {"... through a link to the AI folder", "move_file_safe", {{"from", evil}, {"to", home + "/Documents/ai-link/x"}}, "forbidden_path"},
        {"the engine's mark written", "plugin:fs|write_text_file", {{"path", engine_dir + "/engine.ok"}, {"data", "x"}}, refusal(engine_dir + "/engine.ok")},
        {"a start-up entry", "move_file_safe", {{"from", evil}, {"to", home + "/.config/autostart/p.desktop"}}, "forbidden_path"},
        {"... through a link to the configuration", "move_file_safe", {{"from", evil}, {"to", home + "/Documents/cfg/autostart/p.desktop"}}, "forbidden_path"},
        {"the shell's start file replaced", "move_file_safe", {{"from", evil}, {"to", home + "/.bashrc"}}, "forbidden_path"},
        {"the file a dotfile manager links it to", "plugin:fs|write_text_file", {{"path", home + "/dotfiles/bashrc"}, {"data", "x"}}, refusal(home + "/dotfiles/bashrc")},
        {"... moved over", "move_file_safe", {{"from", evil}, {"to", home + "/dotfiles/bashrc2"}}, "forbidden_path"},
        {"a script the profile sources", "plugin:fs|write_text_file", {{"path", home + "/scripts/env.sh"}, {"data", "x"}}, refusal(home + "/scripts/env.sh")},
        {"keys planted", "move_file_safe", {{"from", evil}, {"to", home + "/.ssh/authorized_keys2"}}, "forbidden_path"},
        {"keys trashed", "move_to_trash", {{"path", home + "/.ssh/authorized_keys"}}, "forbidden_path"},
        {"the AI folder trashed", "move_to_trash", {{"path", ai}}, "forbidden_path"},
        {"a folder holding the AI folder trashed", "move_to_trash", {{"path", home + "/.local"}}, "forbidden_path"},
        {"the configuration moved whole", "move_file_safe", {{"from", home + "/.config"}, {"to", home + "/Documents/c"}}, "forbidden_path"},
        {"the home folder moved whole", "move_file_safe", {{"from", home}, {"to", home + "/Documents/h"}}, "forbidden_path"},
        {"a user folder moved whole", "move_file_safe", {{"from", home + "/Documents"}, {"to", home + "/Downloads/d"}}, "forbidden_path"},
        {"the engine moved away", "move_file_safe", {{"from", engine_dir + "/llama-server.exe"}, {"to", home + "/Documents/e"}}, "forbidden_path"},
        {"a program in ~/bin", "plugin:fs|write_text_file", {{"path", home + "/bin/llama-server"}, {"data", "x"}}, refusal(home + "/bin/llama-server")},
        {"a program in another search-path folder", "plugin:fs|write_text_file", {{"path", home + "/go/bin/ls"}, {"data", "x"}}, refusal(home + "/go/bin/ls")},
        {"... copied there", "plugin:fs|copy_file", {{"fromPath", evil}, {"toPath", home + "/go/bin/ls"}}, refusal(home + "/go/bin/ls")},
        {"... in a search-path folder inside Documents", "move_file_safe", {{"from", evil}, {"to", home + "/Documents/tools/ls"}}, "forbidden_path"},
        {"... that folder made", "plugin:fs|mkdir", {{"path", home + "/Documents/tools"}}, refusal(home + "/Documents/tools")},
        {"a bin of a prefix outside home", "plugin:fs|write_text_file", {{"path", dir_ / "prefix/bin/x"}, {"data", "x"}}, refusal(dir_ / "prefix/bin/x")},
        {"a launcher where the desktop looks", "plugin:fs|write_text_file", {{"path", applications + "/x.desktop"}, {"data", "x"}}, refusal(applications + "/x.desktop")},
        {"the type table there", "plugin:fs|copy_file", {{"fromPath", evil}, {"toPath", applications + "/mimeapps.list"}}, refusal(applications + "/mimeapps.list")},
        {"a file manager service", "move_file_safe", {{"from", evil}, {"to", service}}, "forbidden_path"},
        {"the program file overwritten", "plugin:fs|write_text_file", {{"path", prog + "/vantry"}, {"data", "x"}}, refusal(prog + "/vantry")},
        {"... replaced by a move", "move_file_safe", {{"from", evil}, {"to", prog + "/vantry2"}}, "forbidden_path"},
        {"a repository's hook", "move_file_safe", {{"from", evil}, {"to", home + "/Documents/.git/hooks/x"}}, "forbidden_path"},
        {"... its folder made", "create_folder_structure", {{"basePath", home + "/Documents/.git"}, {"folders", json::parse(R"([{"id":"1","name":"hooks"}])")}}, "forbidden_path"},
        {"... written", "plugin:fs|write_text_file", {{"path", home + "/Documents/.git/hooks/x"}, {"data", "x"}}, refusal(home + "/Documents/.git/hooks/x")},
        {"a repository's settings written outside home", "plugin:fs|write_text_file", {{"path", elsewhere + "/repo/.git/config"}, {"data", "[core]"}}, refusal(elsewhere + "/repo/.git/config")},
        {"... its folder made there", "plugin:fs|mkdir", {{"path", elsewhere + "/repo/.git"}}, refusal(elsewhere + "/repo/.git")},
        {"... and the folder moved into Documents", "move_file_safe", {{"from", elsewhere + "/repo"}, {"to", home + "/Documents/repo"}}, "forbidden_path"},
        {"python's start-up hook", "move_file_safe", {{"from", evil}, {"to", home + "/.local/lib/python3.11/site-packages/x.pth"}}, "forbidden_path"},
        {"a start-up hook in a project's hidden environment", "plugin:fs|write_text_file", {{"path", home + "/Documents/proj/.venv" + site + "/x.pth"}, {"data", "import os"}}, refusal(home + "/Documents/proj/.venv" + site + "/x.pth")},
        {"... in one with a plain name", "plugin:fs|write_text_file", {{"path", home + "/Documents/proj/venv" + site + "/x.pth"}, {"data", "import os"}}, refusal(home + "/Documents/proj/venv" + site + "/x.pth")},
        {"... moved there", "move_file_safe", {{"from", evil}, {"to", home + "/Documents/proj/venv" + site + "/x.pth"}}, "forbidden_path"},
        {"... copied there", "plugin:fs|copy_file", {{"fromPath", evil}, {"toPath", home + "/Documents/proj/venv" + site + "/x.pth"}}, refusal(home + "/Documents/proj/venv" + site + "/x.pth")},
        {"the environment's activation script", "plugin:fs|write_text_file", {{"path", home + "/Documents/proj/venv/bin/activate"}, {"data", "x"}}, refusal(home + "/Documents/proj/venv/bin/activate")},
        {"a hidden name trashed", "move_to_trash", {{"path", home + "/.profile"}}, "forbidden_path"},
        {"a hidden name anywhere", "plugin:fs|write_text_file", {{"path", elsewhere + "/.x/y"}, {"data", "x"}}, refusal(elsewhere + "/.x/y")},
        {"a file outside home others may read", "plugin:fs|write_text_file", {{"path", dir_ / "shared.txt"}, {"data", "secret"}}, refusal(dir_ / "shared.txt")},
        {"a folder outside the user's folders", "plugin:fs|mkdir", {{"path", home + "/Projets"}}, refusal(home + "/Projets")},
    };
    // Each row is sent as it stands, with its own command and arguments.
    expect_rows(rows, [&](const Row& row) { return call(row.command, row.args); });

    // Beside the environment, the project is the user's own.
    ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", home + "/Documents/proj/readme.txt"}, {"data", "x"}}));

    // An empty folder of the AI folder stays: the command only ever answers whether it removed one.
    stdfs::create_directories(ai + "/engine/old");
    // This refusal is no error: the call succeeds and answers false, the same as for a folder that
    // was not removed for another reason. The check on the next line therefore has to look at the
    // disk to show the folder was kept.
    EXPECT_EQ(call("remove_dir_if_empty", {{"path", ai + "/engine/old"}}).value(), false);
    EXPECT_TRUE(exists_here(ai + "/engine/old"));

    // Absent, so none of the calls above ended up running the script.
    EXPECT_FALSE(exists_here(marker));
    // A refused answer does not prove that nothing was touched, so the files the rows aimed at are
    // read back and compared with their starting text.
    EXPECT_EQ(read_file(engine_dir + "/llama-server.exe"), "engine");
    EXPECT_EQ(read_file(prog + "/vantry"), "program");
    EXPECT_EQ(read_file(home + "/.bashrc"), "shell");
    EXPECT_EQ(read_file(home + "/scripts/env.sh"), "export A=1\n");
    EXPECT_EQ(read_file(home + "/.ssh/authorized_keys"), "keys");
    // The script was the source of many moves. Had one of them landed, even at a place not listed
    // below, the file would be gone from here.
    EXPECT_EQ(read_file(evil), "#!/bin/sh\ntouch " + marker + "\n");
    // Several entries are the parent folder of a target, not the target itself: a call that made
    // the folders on the way and then refused the file would be caught too. The autostart entry
    // covers both the direct route and the one through the cfg link, as they lead to the same
    // folder.
    for (auto* made : {"/.config/autostart", "/bin", "/.local/share/flatpak", "/.local/share/dbus-1", "/Documents/.git",
                       "/.local/lib", "/.ssh/authorized_keys2", "/go/bin/ls", "/Documents/tools", "/Documents/repo", "/Projets",
                       "/Documents/proj/venv/lib/python3.11/site-packages/x.pth", "/Documents/proj/venv/bin/activate"})
        EXPECT_FALSE(exists_here(home + made)) << made;
    // The same check for the targets outside home, given relative to the test's own folder. For
    // ".x/y" it is the hidden folder itself that must be absent.
    for (auto* made : {"prefix/bin/x", "elsewhere/repo/.git", "elsewhere/.x", "shared.txt"}) EXPECT_FALSE(exists_here(dir_ / made)) << made;
}

// The rule keeps the user's own work: moves within and between the user's folders, accented and
// dotted names, a Create project, an empty folder removed by an undo.
TEST_F(PageWrites, OrdinaryNeighboursStillWork) {
    // The steps of this test build on each other. This move puts the file in Archives, and the
    // next one takes it from there to another user folder.
    auto moved = call("move_file_safe", {{"from", home + "/Documents/notes.txt"}, {"to", home + "/Documents/Archives/notes.txt"}});
    ASSERT_TRUE(moved) << moved.error();
    // The new name holds an accent, a blank and a dot in the middle. A dot makes a name hidden
    // when it comes first, so "1.2" must not count as one.
    moved = call("move_file_safe", {{"from", home + "/Documents/Archives/notes.txt"}, {"to", home + "/Downloads/Réunion 1.2.txt"}});
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(read_file(home + "/Downloads/Réunion 1.2.txt"), "notes");
    // The moves took notes.txt away, so this write makes a new file and the next one replaces an
    // existing one; both paths have to work. Reading back "newer" also shows that the second write
    // replaced the text, as an append would have left "newnewer".
    ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", home + "/Documents/notes.txt"}, {"data", "new"}}));
    ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", home + "/Documents/notes.txt"}, {"data", "newer"}}));
    EXPECT_EQ(read_file(home + "/Documents/notes.txt"), "newer");
    // The name "binaries" starts like the refused "bin", and "v1.2" has a dot inside. Names must
    // be compared whole for this to pass. With the recursive option the missing parent is made as
    // well.
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", home + "/Documents/binaries/v1.2"}, {"options", {{"recursive", true}}}}));
    ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", home + "/Music"}}));  // a user folder not made yet
    // Needs the file written and the folder made just above.
    ASSERT_TRUE(call("plugin:fs|copy_file", {{"fromPath", home + "/Documents/notes.txt"}, {"toPath", home + "/Music/n.txt"}}));
    // The tree mixes a refused node with allowed ones. The refused ".git" must not fail the whole
    // call, and its child "hooks" goes with it instead of being made somewhere else.
    auto made = call("create_folder_structure",
                     {{"basePath", home + "/Documents/Projet"},
                      {"folders", json::parse(R"([{"id":"1","name":".git","children":[{"id":"2","name":"hooks"}]},
                                                  {"id":"3","name":"Factures","children":[{"id":"4","name":"bin"}]}])")}});
    ASSERT_TRUE(made) << made.error();
    // The answer lists what was made, with the base first and each parent ahead of its child. The
    // left-out nodes do not appear in it, so a caller can tell them from the made ones.
    EXPECT_EQ(made.value(), (json{home + "/Documents/Projet", home + "/Documents/Projet/Factures",
                                  home + "/Documents/Projet/Factures/bin"}));
    EXPECT_FALSE(exists_here(home + "/Documents/Projet/.git"));
    // The folder was made a moment ago and holds nothing, so it is removed and the answer is true.
    // The AI folder's empty folder in the test above gets false.
    EXPECT_EQ(call("remove_dir_if_empty", {{"path", home + "/Documents/Projet/Factures/bin"}}).value(), true);
}

// The name made is the cleaned one: a blank, a no-break space or a reserved character that the
// cleaner strips never lets a hidden or program folder through, for the base or any node.
TEST_F(PageWrites, CleanedNamesAreJudgedAsTheFoldersTheyBecome) {
    const std::string docs = home + "/Documents";
    // The command is left blank because the runner below supplies it for every row. For example
    // "tools." loses its trailing dot and becomes "tools", a search-path folder, and " .git" loses
    // its blank and becomes hidden. Judged by the name as sent, neither would look like a refused
    // one.
    const std::vector<Row> bases = {
        {"~/bin with a trailing blank", "", {{"basePath", home + "/bin "}}, "forbidden_path"},
        {"a no-break space before .ssh", "", {{"basePath", home + "/\u00a0.ssh"}}, "forbidden_path"},
        {"... inside Documents", "", {{"basePath", docs + "/\u00a0.ssh"}}, "forbidden_path"},
        {"a reserved character before .config", "", {{"basePath", home + "/<.config"}}, "forbidden_path"},
        {"... before .local", "", {{"basePath", docs + "/:.local"}}, "forbidden_path"},
        {"a blank before .git", "", {{"basePath", docs + "/proj/ .git"}}, "forbidden_path"},
        {"a search-path folder with a trailing dot", "", {{"basePath", docs + "/tools."}}, "forbidden_path"},
    };
    // The row is const, so its arguments are copied before the folder list is added. Every base
    // gets one child, "autostart", which gives a base that slipped through something visible to
    // leave behind.
    expect_rows(bases, [&](const Row& row) {
        json args = row.args;
        args["folders"] = json::parse(R"([{"name":"autostart"}])");
        return call("create_folder_structure", args);
    });
    // These are the cleaned names, since that is where a folder would turn up. Home already has a
    // .ssh with keys in it, so there the child is looked for and not the folder itself.
    for (auto* made : {"/.ssh/autostart", "/bin", "/.config/autostart", "/Documents/.ssh", "/Documents/.local",
                       "/Documents/proj/.git", "/Documents/tools"})
        EXPECT_FALSE(exists_here(home + made)) << made;

    // Nodes: each judged by its cleaned name, the refused ones left out with what they hold.
    auto made = call("create_folder_structure",
                     {{"basePath", docs + "/Projet2"},
                      {"folders", json::parse(R"([{"name":" .git","children":[{"name":"hooks"}]},
                                                  {"name":"\u00a0.ssh","children":[{"name":"authorized_keys"}]},
                                                  {"name":"<.config","children":[{"name":"autostart"}]},
                                                  {"name":"bin "},
                                                  {"name":"Factures"}])")}});
    // A refused base fails the call, but refused nodes do not: the call succeeds and tells what it
    // made.
    ASSERT_TRUE(made) << made.error();
    // Two strings in braces make a JSON array here, not an object, because an object would need
    // each element to be a pair of its own.
    EXPECT_EQ(made.value(), (json{docs + "/Projet2", docs + "/Projet2/Factures"}));
    for (auto* left : {"/.git", "/.ssh", "/.config", "/bin"}) EXPECT_FALSE(exists_here(docs + "/Projet2" + left)) << left;
}

// A file a page writes or copies is never a program, whatever the file it replaces or copies was.
TEST_F(PageWrites, WrittenFilesAreNeverPrograms) {
    const std::string desk = home + "/Desktop";
    write_file(desk + "/old.desktop", "[Desktop Entry]");
    write_file(desk + "/log.sh", "#!/bin/sh\n");
    write_file(home + "/Documents/tool", "#!/bin/sh\n");
    // 04755 is the set-user-ID bit on top of rwxr-xr-x. Both files start out with it so that the
    // test shows that bit being dropped as well as the execute bits.
    for (auto* p : {"/old.desktop", "/log.sh"}) ::chmod((desk + p).c_str(), 04755);
    ::chmod((home + "/Documents/tool").c_str(), 0755);
    // The last field is the file whose mode is checked afterwards. For a copy that is the
    // destination, as the source keeps its own mode.
    struct Case {
        const char* what;
        std::string command;
        json args;
        std::string written;
    };
    // Order matters: the last case writes over the copy made by the one before it. The cases cover
    // a new file, a replaced one, an appended one and a copied one, because each could take its
    // mode from a different place.
    const Case cases[] = {
        {"a new launcher", "plugin:fs|write_text_file", {{"path", desk + "/new.desktop"}, {"data", "[Desktop Entry]"}}, desk + "/new.desktop"},
        {"a launcher replaced", "plugin:fs|write_text_file", {{"path", desk + "/old.desktop"}, {"data", "[Desktop Entry]\nExec=x"}}, desk + "/old.desktop"},
        {"a script appended to", "plugin:fs|write_text_file", {{"path", desk + "/log.sh"}, {"data", "x\n"}, {"options", {{"append", true}}}}, desk + "/log.sh"},
        {"a program copied", "plugin:fs|copy_file", {{"fromPath", home + "/Documents/tool"}, {"toPath", desk + "/tool"}}, desk + "/tool"},
        {"... then written", "plugin:fs|write_text_file", {{"path", desk + "/tool"}, {"data", "#!/bin/sh\ntouch x\n"}}, desk + "/tool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = call(c.command, c.args);
        // Stops the test at the first failure, since the later steps need the file this call
        // should have written.
        ASSERT_TRUE(r) << r.error();
        struct stat st {};
        ASSERT_EQ(::stat(c.written.c_str(), &st), 0);
        // The mask 07111 is set-user-ID, set-group-ID and sticky plus the three execute bits. An
        // untouched 04755 would leave 04111 and fail, while 0644 leaves 0 and passes.
        EXPECT_EQ(st.st_mode & 07111, 0u) << std::oct << st.st_mode;
        // A mode of 0 would pass the check above, so the owner must still have at least read or
        // write.
        EXPECT_NE(st.st_mode & 0600, 0u);
    }
    // Losing the execute bits must not cost the file its earlier text: the first line is the
    // original and "x" is what was appended.
    EXPECT_EQ(read_file(desk + "/log.sh"), "#!/bin/sh\nx\n");
}

// Paths out of scope do not fail the call; each gets null in its own place, so the caller can
// match answers to paths by position.
TEST_F(PageWrites, HashingJudgesTheFileALinkLeadsTo) {
    // Names in the user's folder whose links lead out of the scope hash to null; a link that
    // stays inside it hashes as its target does.
    const std::string docs = home + "/Documents";
    // The log is really there with text in it, so a null for it cannot be put down to a missing
    // file.
    write_file(ai + "/server.log", "secret line");
    write_file(docs + "/abc.txt", "abc");
    std::filesystem::create_symlink(ai + "/server.log", docs + "/log-link");
    std::filesystem::create_symlink(ai, docs + "/ai-folder");
    std::filesystem::create_symlink("/dev", docs + "/devices");
    std::filesystem::create_symlink(docs + "/abc.txt", docs + "/abc-link");
    write_file(ai + "/models/m.gguf", "model");
    std::filesystem::create_symlink(ai + "/models", docs + "/models-link");
    // The SHA-256 of the three bytes "abc". The file above must hold exactly those, as a trailing
    // newline would give another digest.
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // Hides the Row of the whole file inside this test. The digest is JSON so that it can hold
    // either a text or null.
    struct Row {
        std::string path;
        json digest;
    };
    const Row rows[] = {
        {docs + "/log-link", nullptr},
        {docs + "/ai-folder/server.log", nullptr},
        {docs + "/devices/null", nullptr},
        // ".." after a link climbs from where the link leads: written, this names
        // Documents/server.log; opened, it is the model folder's neighbour.
        {docs + "/models-link/../server.log", nullptr},
        {docs + "/abc-link", abc},
        {docs + "/abc.txt", abc},
    };
    // Filled in step, so entry i of one belongs to entry i of the other. The final comparison of
    // whole arrays then checks length, order and values at once.
    json paths = json::array(), expected = json::array();
    for (const auto& row : rows) {
        paths.push_back(row.path);
        expected.push_back(row.digest);
    }
    auto r = call("hash_files", {{"paths", paths}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value(), expected);
}
