// The path guard: protected folders by text and through links, ".." components.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "fs_test_support.h"
#include "guard/guard.h"
#include "guard/protected_roots.h"

using namespace vantry;
using namespace vantry::testing_fs;

namespace {

// Sets (or unsets) one variable for the scope of a test.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(Guard, RefusesProtectedPathsAndParentComponentsByText) {
    struct Case {
        std::string path;
        bool allowed;
    };
    const Case cases[] = {
        {"C:/Windows/System32/drivers", false},
        {"\\\\?\\C:\\Program Files\\App", false},
        {"  C:\\ProgramData\\  ", false},
        {"C:\\ProgramData", false},
        {"c:\\program files (x86)\\x", false},
        // Drive paths are relative names on this system.
        {"C:\\Windows.old\\file.txt", false},
        {"C:\\Users\\me\\..\\Public", false},
        // The system would resolve these against the current folder.
        {"", false},
        {"Documents/x", false},
        {"./x", false},
        // The system cuts a path at a NUL; the text after it must not pass the check.
        {std::string("/etc\0/home/me", 14), false},
        {std::string("/home/me/x\0", 11), false},
        {"/usr", false},
        {"/usr/share/doc", false},
        {"/etc/", false},
        {"/var/tmp/x", false},
        {"/USR/bin", false},
        {" /boot ", false},
        {"/usrlocal/x", true},
        {"/optional", true},
        {"//usr/bin", false},  // the text misses it, the canonical path does not
        {"/home/me/../../etc/x", false},
        {"/home/me/..", false},
        {"/home/me/./Documents", true},
        {"/home/me/Documents/..hidden", true},
    };
    for (const auto& c : cases) {
        auto r = guard::check(c.path);
        EXPECT_EQ(static_cast<bool>(r), c.allowed) << "path: [" << c.path << "]";
        if (!r) {
            EXPECT_EQ(r.error(), "forbidden_path");
        }
    }
}

TEST(Guard, RefusesLinksIntoProtectedTrees) {
    ScratchDir dir;
    stdfs::create_directory_symlink("/etc", dir / "sys");
    stdfs::create_directory_symlink(dir / "real", dir / "loop");
    stdfs::create_directory(dir / "real");
    stdfs::create_symlink("/nonexistent/target", dir / "dangling");
    struct Case {
        std::string path;
        bool allowed;
    };
    const Case cases[] = {
        {dir / "sys", false},
        {dir / "sys/hostname", false},
        {dir / "sys/new/folder/deeper", false},
        {dir / "real/x", true},
        {dir / "loop/x", true},
        {dir / "dangling", true},
        {dir / "missing/a/b", true},
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<bool>(guard::check(c.path)), c.allowed) << c.path;
}

TEST(Guard, FolderVariablesAddRootsButBlankOnesDoNot) {
    {
        EnvVar root("SystemRoot", "D:\\WINNT");
        EXPECT_FALSE(guard::check("D:\\winnt\\temp"));
        EXPECT_FALSE(guard::check("C:\\Windows\\x"));  // the fixed roots stay
    }
    {
        EnvVar blank("ProgramData", "   ");
        EXPECT_TRUE(guard::check("/home/me/Documents"));
        EXPECT_TRUE(guard::check("/home/me/data"));
    }
}

TEST(Guard, NormalizeMakesTheComparisonKey) {
    EXPECT_EQ(guard::normalize("  C:/Users/Me//  "), "c:\\users\\me");
    EXPECT_EQ(guard::normalize("\\\\?\\D:\\A\\"), "d:\\a");
    EXPECT_EQ(guard::normalize("/Usr/Share/"), "\\usr\\share");
    EXPECT_EQ(guard::normalize("/ÉTÉ"), "\\été");
}

TEST(Guard, ProtectedTreesAreTheSystemTrees) {
    const std::vector<std::string> expected = {"/bin",  "/boot", "/dev", "/etc",  "/lib", "/lib32",
                                               "/lib64", "/libx32", "/opt", "/proc", "/run", "/sbin",
                                               "/srv",  "/sys",  "/usr", "/var"};
    EXPECT_EQ(guard::protected_trees(), expected);
}

TEST(Guard, ResolveExistingKeepsTheMissingRest) {
    ScratchDir dir;
    stdfs::create_directory(dir / "a");
    stdfs::create_directory_symlink(dir / "a", dir / "l");
    auto canon = stdfs::canonical(dir.path()).string();
    EXPECT_EQ(guard::resolve_existing(dir / "l/x/./y"), canon + "/a/x/y");
    EXPECT_EQ(guard::resolve_existing(dir / "a"), canon + "/a");
    EXPECT_EQ(guard::resolve_existing(""), std::nullopt);
}
