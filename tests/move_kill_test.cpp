// A cross-volume folder move killed at random moments never loses or damages a file, and
// moving again finishes it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "fs_test_support.h"
#include "mv/mv.h"

extern char** environ;

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

constexpr const char* kFromVar = "VANTRY_KILL_TEST_FROM";
constexpr const char* kToVar = "VANTRY_KILL_TEST_TO";
constexpr const char* kReadyVar = "VANTRY_KILL_TEST_READY_FD";
constexpr const char* kAtTrashVar = "VANTRY_KILL_TEST_DIE_AT_TRASH";

// Dies the moment the move would send its source to the trash: its copy has just taken the
// target's name, the kill the random rounds hit only now and then.
class DiesAtTrash : public ForwardingFs {
public:
    Status trash(const std::string&) override { _exit(9); }
};

// Started as the test's child, the program only moves, before the test runner starts.
const bool kIsChild = [] {
    const char* from = std::getenv(kFromVar);
    const char* to = std::getenv(kToVar);
    if (!from || !to) return false;
    if (const char* ready = std::getenv(kReadyVar)) {
        int fd = std::atoi(ready);
        (void)!write(fd, "r", 1);  // the move starts now: the parent aims its kill from here
        close(fd);
    }
    static DiesAtTrash dies;
    std::optional<platform::ScopedFs> at_trash;
    if (std::getenv(kAtTrashVar)) at_trash.emplace(dies);
    auto r = mv::move_path_in(from, to, std::nullopt);
    _exit(r ? 0 : 3);
}();

using Manifest = std::map<std::string, std::string>;

Manifest make_tree(const std::string& root, std::mt19937& rng) {
    Manifest m;
    std::uniform_int_distribution<size_t> size(1, 256 << 10);
    for (int d = 0; d < 3; ++d)
        for (int f = 0; f < 8; ++f) {
            std::string rel = "folder" + std::to_string(d) + "/sub/file" + std::to_string(f) + ".bin";
            std::string content(size(rng), '\0');
            for (size_t i = 0; i < content.size(); i += 4096) content[i] = static_cast<char>(rng());
            write_file(root + "/" + rel, content);
            m[rel] = std::move(content);
        }
    return m;
}

// Starts the child and returns once it is about to move.
pid_t spawn_mover(const std::string& from, const std::string& to, const std::string& data_home, bool die_at_trash = false) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return -1;
    fcntl(ready[1], F_SETFD, 0);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        if (v.rfind("XDG_DATA_HOME=", 0) != 0 && v.rfind(kAtTrashVar, 0) != 0) env.push_back(v);
    }
    env.push_back("XDG_DATA_HOME=" + data_home);  // the child's trash stays in the scratch folder
    env.push_back(std::string(kFromVar) + "=" + from);
    env.push_back(std::string(kToVar) + "=" + to);
    env.push_back(std::string(kReadyVar) + "=" + std::to_string(ready[1]));
    if (die_at_trash) env.push_back(std::string(kAtTrashVar) + "=1");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string exe = stdfs::read_symlink("/proc/self/exe").string();
    char* argv[] = {exe.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data());
    close(ready[1]);
    char byte;
    if (rc == 0) (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    return rc == 0 ? pid : -1;
}

}  // namespace

TEST(MoveKill, FolderMoveAcrossVolumesSurvivesSigkill) {
    ASSERT_FALSE(kIsChild);
    ScratchDir home, shm("/dev/shm");
    if (device_of(shm.path()) == device_of(home.path())) GTEST_SKIP() << "/dev/shm shares the test folder's device";
    std::mt19937 rng(20240517);

    // One undisturbed run: it must succeed, and it gives the time span to aim the kills at.
    int64_t span_us = 0;
    {
        const std::string base = home / "calm", to = shm / "calm/tree";
        auto manifest = make_tree(base + "/src/tree", rng);
        stdfs::create_directories(shm / "calm");
        pid_t pid = spawn_mover(base + "/src/tree", to, base + "/data");
        auto start = std::chrono::steady_clock::now();
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        span_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the undisturbed move failed";
        for (auto& [rel, content] : manifest) EXPECT_EQ(read_file(to + "/" + rel), content);
        EXPECT_FALSE(exists_here(base + "/src/tree"));
    }

    std::uniform_int_distribution<int64_t> delay(0, span_us + span_us / 5);
    int interrupted = 0, whole_twice = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string base = home / ("r" + std::to_string(round));
        const std::string from = base + "/src/tree", to = shm / ("r" + std::to_string(round)) + "/tree";
        auto manifest = make_tree(from, rng);
        stdfs::create_directories(stdfs::path(to).parent_path());
        pid_t pid = spawn_mover(from, to, base + "/data");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++interrupted;

        for (auto& [rel, content] : manifest) {
            const std::string at_source = from + "/" + rel, at_target = to + "/" + rel;
            const bool in_source = exists_here(at_source), in_target = exists_here(at_target);
            EXPECT_TRUE(in_source || in_target) << rel << " is lost";
            if (in_source) {
                EXPECT_TRUE(read_file(at_source) == content) << rel << " damaged at the source";
            }
            if (in_target) {
                EXPECT_TRUE(read_file(at_target) == content) << rel << " damaged at the target";
            }
        }

        // Moving again finishes the move whatever moment the kill hit: a copy that had already
        // taken the target's name is the same tree, so the source leaves and nothing is doubled.
        if (exists_here(from)) {
            if (exists_here(to)) ++whole_twice;
            pid_t again = spawn_mover(from, to, base + "/data");
            ASSERT_GT(again, 0);
            waitpid(again, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "moving again did not finish the move";
        }
        EXPECT_FALSE(exists_here(from));
        EXPECT_FALSE(exists_here(mv::part_path(to)));
        for (auto& [rel, content] : manifest) EXPECT_TRUE(read_file(to + "/" + rel) == content) << rel;
    }
    EXPECT_GT(interrupted, 0) << "no round was interrupted; the kills missed the move";
    RecordProperty("rounds_left_whole_twice", whole_twice);
}

// The kill at the rename, every time: the copy stands whole under the target's name beside the
// whole source. Moving again finishes the move rather than answering "exists".
TEST(MoveKill, AMoveKilledAtTheRenameIsFinishedByMovingAgain) {
    ASSERT_FALSE(kIsChild);
    ScratchDir home, shm("/dev/shm");
    if (device_of(shm.path()) == device_of(home.path())) GTEST_SKIP() << "/dev/shm shares the test folder's device";
    std::mt19937 rng(7);
    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        const std::string base = home / (folder ? "tree" : "file");
        const std::string from = base + "/src/item", to = shm / (folder ? "tree-item" : "file-item");
        Manifest manifest;
        if (folder) manifest = make_tree(from, rng);
        else write_file(from, "a single file"), manifest[""] = "a single file";
        auto at = [](const std::string& root, const std::string& rel) { return rel.empty() ? root : root + "/" + rel; };

        pid_t pid = spawn_mover(from, to, base + "/data", true);
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the mover did not reach the trash";
        for (auto& [rel, content] : manifest) {
            EXPECT_TRUE(read_file(at(from, rel)) == content) << rel;
            EXPECT_TRUE(read_file(at(to, rel)) == content) << rel;
        }

        pid = spawn_mover(from, to, base + "/data");
        ASSERT_GT(pid, 0);
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "moving again answered an error";
        EXPECT_FALSE(exists_here(from));
        for (auto& [rel, content] : manifest) EXPECT_TRUE(read_file(at(to, rel)) == content) << rel;
    }
}
