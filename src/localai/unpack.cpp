// Unpacking the engine archive flat. Entry names come from a download, so every file lands
// directly in the engine folder under its last real name component, is created without
// following a link planted there, and only the server program is made executable.
#include <zip.h>

#include <vector>

#include "localai/folder.h"
#include "localai/install.h"
#include "platform/file_handle.h"

namespace vantry::localai::imp {

namespace {

struct ZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The last component that is not empty, "." or ".."; either separator counts.
std::string flat_name(std::string_view stored) {
    std::string last, current;
    auto take = [&] {
        if (!current.empty() && current != "." && current != "..") last = current;
        current.clear();
    };
    for (char ch : stored) {
        if (ch == '/' || ch == '\\') take();
        else current += ch;
    }
    take();
    return last;
}

Status copy_entry(zip_file_t* entry, const fs::path& target, bool executable) {
    std::error_code ec;
    auto out = platform::FileHandle::open(target.string(), platform::FileHandle::Mode::create_truncate_nofollow, ec);
    if (!out) return Err{io_code(ec)};
    if (auto e = out->set_mode(executable ? 0755 : 0644)) return Err{io_code(e)};
    std::vector<char> buf(1 << 20);
    for (;;) {
        zip_int64_t n = zip_fread(entry, buf.data(), buf.size());
        if (n < 0) return Err{"checksum"};
        if (n == 0) break;
        if (auto e = out->write_all(std::string_view(buf.data(), static_cast<size_t>(n)))) return Err{io_code(e)};
    }
    if (auto e = out->sync()) return Err{io_code(e)};
    return ok_status();
}

}  // namespace

Status extract_engine(const fs::path& archive, const fs::path& dest) {
    std::error_code ec;
    auto file = platform::FileHandle::open(archive.string(), platform::FileHandle::Mode::read, ec);
    if (!file) return Err{io_code(ec)};
    file.reset();
    int zerr = 0;
    std::unique_ptr<zip_t, ZipClose> zip(zip_open(archive.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!zip) return Err{"checksum"};

    fs::remove_all(dest, ec);  // never follows links
    ec.clear();
    fs::create_directories(dest, ec);
    if (ec) return Err{io_code(ec)};

    zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        std::unique_ptr<zip_file_t, EntryClose> entry(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0));
        if (!entry) return Err{"checksum"};
        const char* raw = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        std::string_view stored = raw ? raw : "";
        if (!stored.empty() && (stored.back() == '/' || stored.back() == '\\')) continue;
        std::string name = flat_name(stored);
        if (name.empty()) continue;
        if (auto st = copy_entry(entry.get(), dest / name, name == ENGINE_EXE); !st) return st;
    }
    return ok_status();
}

}  // namespace vantry::localai::imp
