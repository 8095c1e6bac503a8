// A temporary folder tree for the scan and hashing tests, removed afterwards.
#pragma once
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace scan_test {

class TempTree {
public:
    TempTree() {
        // mkdtemp writes the final name over the X characters, so it needs this writable buffer;
        // root_ then takes a copy.
        std::string tmpl = (std::filesystem::temp_directory_path() / "vantry-test-XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
    }
    ~TempTree() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // Two copies would share one folder, and the first destroyed would delete it under the other.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string at(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

    std::string file(const std::string& rel, const std::string& content = "x") const {
        auto p = at(rel);
        // ofstream does not create folders, so the parents come first. The temporary stream closes
        // at the end of its statement, so the content is written out before the path is returned.
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    std::string dir(const std::string& rel) const {
        auto p = at(rel);
        std::filesystem::create_directories(p);
        return p;
    }
    // Many small files named <prefix><i>.txt.
    void files(const std::string& folder, int count, const std::string& prefix = "f") const {
        dir(folder);
        for (int i = 0; i < count; ++i) std::ofstream(at(folder) + "/" + prefix + std::to_string(i) + ".txt") << "x";
    }
    // The target is stored as an absolute path and need not exist, so dangling links can be made.
    void link(const std::string& target_rel, const std::string& rel) const {
        std::filesystem::create_symlink(at(target_rel), at(rel));
    }
    // Appends, so repeated calls add up; the caller supplies the line breaks between names.
    void hide(const std::string& folder_rel, const std::string& names) const {
        std::ofstream(at(folder_rel) + "/.hidden", std::ios::app) << names;
    }
    void set_mtime(const std::string& rel, long seconds) const {
        struct timeval tv[2] = {{seconds, 0}, {seconds, 0}};
        ::utimes(at(rel).c_str(), tv);
    }

private:
    std::string root_;
};

}  // namespace scan_test
