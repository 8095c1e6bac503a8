// Archives built in the tests with libzip: one entry per name, optionally AES-encrypted or
// stored, and archives of an exact size.
#pragma once
#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <vector>

namespace vantry::testing_zip {

struct Entry {
    std::string name;
    std::string data;
    bool encrypted = false;
    bool stored = false;  // no compression
};

inline bool write_zip(const std::string& path, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
        if (e.encrypted) zip_file_set_encryption(z, static_cast<zip_uint64_t>(i), ZIP_EM_AES_256, "motdepasse");
        if (e.stored) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    return zip_close(z) == 0;
}

inline long long file_size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// The entries plus a stored padding entry sized so that the archive is exactly `size` bytes.
inline bool write_zip_of_size(const std::string& path, std::vector<Entry> entries, long long size) {
    entries.push_back({"pad.bin", "", false, true});
    if (!write_zip(path, entries)) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        long long now = file_size(path);
        if (now == size) return true;
        long long want = static_cast<long long>(entries.back().data.size()) + (size - now);
        if (want < 0) return false;
        entries.back().data.assign(static_cast<size_t>(want), 'p');
        if (!write_zip(path, entries)) return false;
    }
    return file_size(path) == size;
}

}  // namespace vantry::testing_zip
