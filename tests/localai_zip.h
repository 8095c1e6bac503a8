// Engine archives built in the tests with libzip: named entries, optionally a symbolic link.
#pragma once
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "localai_support.h"

namespace vantry::localai_test {

struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false;
};

// Writes the archive to `path` and returns its bytes.
inline std::string make_zip(const stdfs::path& path, const std::vector<ZipEntry>& entries) {
    stdfs::create_directories(path.parent_path());
    stdfs::remove(path);
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    std::vector<std::unique_ptr<std::string>> held;  // read by the library only at zip_close
    for (const auto& e : entries) {
        auto* copy = held.emplace_back(std::make_unique<std::string>(e.content)).get();
        zip_source_t* src = zip_source_buffer(z, copy->data(), copy->size(), 0);
        zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        if (e.symlink) zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    zip_close(z);
    return slurp(path);
}

}  // namespace vantry::localai_test
