/*
 * Finds a newer signed build, fetches it into a temporary folder and puts it in place of the
 * program file. A caller goes through check_for_update, download_update and install_update in that
 * order, handing on the offer and then the package path; no state is kept here between the calls.
 * Download and install both push their bytes through a CheckedWrite, which bounds, writes and
 * hashes them, and accept the result only once its finish succeeds. Each of the two also compares
 * the versions again, so neither relies on an earlier check.
 */
#include "framework/updater/update.h"

#include "framework/updater/minisign.h"
#include "framework/updater/version.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/http_client.h"

namespace vantry::fw::updater {

namespace {

// A missing key and a value that is not a string both give an empty string, so callers need to
// test only for empty.
std::string text_of(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The version a trusted comment names ("vantry 1.2.3", as the release signing writes it).
std::optional<std::string> signed_version(const std::string& comment) {
    // Serves the error text in CheckedWrite::finish only; acceptance rests on the exact comparison
    // there. The name is 7 characters with its space, so "vantry 1.2.3 x" starts at 7, ends at the
    // next blank and gives "1.2.3".
    auto at = comment.find("vantry ");
    if (at == std::string::npos) return std::nullopt;
    auto start = at + 7, end = comment.find_first_of(" \t\r\n", start);
    std::string v = comment.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!parse_semver(v)) return std::nullopt;
    return v;
}

// Whole mebibytes are shown as such: 536870912 divides evenly by 1048576 and reads "512 MiB",
// while 1500000 reads "1500000 bytes".
std::string too_large(uint64_t max) {
    return "the update package is larger than " +
           (max % (1u << 20) == 0 ? std::to_string(max >> 20) + " MiB" : std::to_string(max) + " bytes");
}

// A package as it is written to a file: every byte the file takes is hashed for the signature,
// so the check covers exactly what the file holds, and nothing past the size bound is written.
class CheckedWrite {
public:
    // A key or signature that cannot be read, or a key id that does not match, fails here, before
    // a file is touched. Use one object per pass over the data: start, write for every piece in
    // file order, then finish.
    static Result<CheckedWrite> start(const UpdaterConfig& config, const UpdateOffer& offer) {
        auto key = parse_public_key(config.pubkey);
        if (!key) return Err{key.error()};
        auto check = MinisignCheck::start(key.value(), offer.signature);
        if (!check) return Err{check.error()};
        return CheckedWrite(std::move(check).value(), offer.version, config.max_package_bytes);
    }

    Status write(platform::FileHandle& out, std::string_view piece) {
        // written_ never exceeds max_, so the subtraction cannot wrap, whereas adding the sizes
        // first could. With a bound of 10 and 8 written, a piece of 3 is refused because only 2
        // remain.
        if (piece.size() > max_ - written_) return Err{too_large(max_)};
        if (auto ec = out.write_all(piece)) return Err{"cannot write the update: " + ec.message()};
        written_ += piece.size();
        check_.update(piece);
        // Gathers the first four bytes even when they arrive split: after a first piece of 1 byte,
        // the next gives up to 3.
        if (head_.size() < 4) head_.append(piece.substr(0, 4 - head_.size()));
        // A legacy signature signs the whole data at once.
        if (!check_.prehashed()) whole_.append(piece);
        return ok_status();
    }

    // The signature, and the version its trusted comment names.
    Status finish() {
        // The comment is compared only after this call has proved it signed; before that it is
        // just text from the offer.
        auto comment = check_.finish(whole_);
        if (!comment) return Err{comment.error()};
        // An old signed build offered under a newer version would otherwise install: the
        // release signing names exactly the version, and nothing else is taken.
        if (comment.value() == "vantry " + version_) return ok_status();
        // The comparison is of text, not of precedence: an offer of "v1.2.3" does not match a
        // comment naming "1.2.3".
        if (auto v = signed_version(comment.value()); v && *v != version_)
            return Err{"the update package is version " + *v + ", not the offered " + version_};
        return Err{"the update package's signed comment does not name the offered version " + version_};
    }

    // Meaningful only after four bytes have been written. The literal is in two parts because E is
    // a hex digit and would otherwise be read into the escape.
    bool is_program() const { return head_ == "\x7f" "ELF"; }

private:
    CheckedWrite(MinisignCheck check, std::string version, uint64_t max)
        : check_(std::move(check)), version_(std::move(version)), max_(max) {}
    MinisignCheck check_;
    std::string version_;
    uint64_t max_, written_ = 0;
    // head_ holds at most four bytes. whole_ stays empty for a prehashed signature; for a legacy
    // one it grows with the file, up to max_.
    std::string head_, whole_;
};

// Anyone on the network path could swap a plain-http manifest or package.
Status secure_url(const UpdaterConfig& config, const std::string& url) {
    // Applied to endpoints, package addresses and redirect targets alike, so every new place an
    // address comes from has to pass through here too. The prefix match is case-sensitive.
    if (url.rfind("https://", 0) == 0) return ok_status();
    if (config.allow_loopback_http &&
        (url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://127.0.0.1/", 0) == 0 || url.rfind("http://localhost:", 0) == 0))
        return ok_status();
    return Err{"update addresses must use https: " + url};
}

// A version that does not parse on either side counts as not newer, so a malformed current_version
// means no update is offered or installed. Equal versions are not newer either.
bool newer(const UpdaterConfig& config, const std::string& version) {
    auto offered = parse_semver(version);
    auto current = parse_semver(config.current_version);
    return offered && current && compare_semver(*offered, *current) > 0;
}

std::string file_name_of(const std::string& url) {
    auto end = url.find_first_of("?#");
    std::string path = url.substr(0, end);
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // An address ending in a slash leaves no name, and "." or ".." would name a folder instead of
    // a file inside the temporary one.
    if (name.empty() || name == "." || name == "..") name = "package";
    return name;
}

}  // namespace

UpdaterConfig updater_config_from(const json& plugin_config, const std::string& product_name,
                                  const std::string& version) {
    // Entries that are absent or of the wrong type leave the defaults in place. target and
    // max_package_bytes are not read from the configuration at all.
    UpdaterConfig c;
    auto it = plugin_config.find("updater");
    if (it != plugin_config.end() && it->is_object()) {
        if (auto e = it->find("endpoints"); e != it->end() && e->is_array())
            for (auto& url : *e)
                if (url.is_string()) c.endpoints.push_back(url.get<std::string>());
        c.pubkey = text_of(*it, "pubkey");
        // Only test builds set this; the program's own configuration never does.
        if (auto l = it->find("allowLoopbackHttp"); l != it->end() && l->is_boolean()) c.allow_loopback_http = l->get<bool>();
    }
    c.product_name = product_name;
    c.current_version = version;
    // May turn out empty, which install_update tests before it replaces anything.
    c.install_path = platform::executable_path();
    return c;
}

Result<UpdateOffer> parse_manifest(const json& m, const std::string& target) {
    if (!m.is_object()) return Err{"the update manifest is not a JSON object"};
    UpdateOffer o;
    o.raw = m;
    o.version = text_of(m, "version");
    // Rejected here so that later comparisons and messages work with a version that parses.
    if (!parse_semver(o.version)) return Err{"the update manifest has no valid version"};
    o.notes = text_of(m, "notes");
    o.date = text_of(m, "pub_date");
    const json* entry = &m;
    // Once "platforms" is present it decides alone: a target missing from it is an error, even if
    // the top level also has an address.
    if (auto p = m.find("platforms"); p != m.end()) {
        auto t = p->is_object() ? p->find(target) : p->end();
        if (!p->is_object() || t == p->end() || !t->is_object())
            return Err{"the update manifest has no package for " + target};
        entry = &*t;
    }
    o.url = text_of(*entry, "url");
    // An empty signature passes here and is refused by download_update, so a check can still
    // report the newer version.
    o.signature = text_of(*entry, "signature");
    if (o.url.empty()) return Err{"the update manifest has no package address for " + target};
    return o;
}

// Endpoints are tried in order, and the first to give a 204 or parseable JSON settles the answer,
// even if that is "nothing newer" or a manifest error. Only a refused address, a failed transfer,
// another status or invalid JSON moves on to the next. When all of them fail, the caller gets the
// last error.
Result<std::optional<UpdateOffer>> check_for_update(const UpdaterConfig& config, long timeout_ms) {
    if (config.endpoints.empty()) return Err{"no update endpoint is configured"};
    std::string last_error;
    for (auto& endpoint : config.endpoints) {
        if (auto safe = secure_url(config, endpoint); !safe) {
            last_error = safe.error();
            continue;
        }
        platform::HttpRequest req;
        req.url = endpoint;
        req.headers = {{"Accept", "application/json"}};
        req.timeout_ms = timeout_ms;
        std::string body;
        long status = 0;
        platform::HttpCallbacks cb;
        cb.on_head = [&](const platform::HttpHead& h) { status = h.status; };
        // Returns false once the body reaches 1 MiB (1 << 20 bytes), which keeps a server from
        // filling memory with a manifest.
        cb.on_body = [&](std::string_view chunk) { return (body += chunk, body.size() < (1u << 20)); };
        // The sense is inverted from Status: nothing means the redirect is acceptable, a string is
        // the reason it is not. Without this an https endpoint could lead on to plain http.
        cb.check_redirect = [&](const std::string& url) -> std::optional<std::string> {
            auto safe = secure_url(config, url);
            return safe ? std::nullopt : std::optional<std::string>(safe.error());
        };
        auto st = platform::http_perform(req, cb);
        if (!st) {
            last_error = st.error();
            continue;
        }
        if (status == 204) return std::optional<UpdateOffer>{};
        if (status < 200 || status > 299) {
            last_error = "the update server answered " + std::to_string(status) + " for " + endpoint;
            continue;
        }
        // Text nested too deeply is never given to the parser; it becomes a discarded value and
        // takes the same path as invalid JSON. Parsing itself runs without exceptions.
        auto manifest = json_depth_within(body) ? json::parse(body, nullptr, false) : json(json::value_t::discarded);
        if (manifest.is_discarded()) {
            last_error = "the update manifest at " + endpoint + " is not valid JSON";
            continue;
        }
        auto offer = parse_manifest(manifest, config.target);
        if (!offer) return Err{offer.error()};
        if (!newer(config, offer.value().version)) return std::optional<UpdateOffer>{};
        return std::optional<UpdateOffer>(std::move(offer).value());
    }
    return Err{last_error};
}

Result<std::string> download_update(const UpdaterConfig& config, const UpdateOffer& offer, const DownloadEvents& ev) {
    // Everything that can be refused from the offer alone is refused before the temporary folder
    // exists, so these returns have nothing to clean up.
    if (!newer(config, offer.version))
        return Err{"version " + offer.version + " is not newer than " + config.current_version};
    if (offer.signature.empty()) return Err{"the update has no signature"};
    if (auto safe = secure_url(config, offer.url); !safe) return Err{safe.error()};
    auto checked = CheckedWrite::start(config, offer);
    if (!checked) return Err{checked.error()};
    auto dir = platform::make_temp_dir(config.product_name + "-" + config.current_version + "-updater-");
    if (!dir) return Err{dir.error()};
    const std::string path = dir.value() + "/" + file_name_of(offer.url);
    // From here on every failure has to leave through this, or the folder and a partial package
    // stay behind. The file goes before the folder that holds it.
    auto fail = [&](std::string error) -> Result<std::string> {
        platform::remove_quietly(path);
        platform::remove_quietly(dir.value());
        return Err{std::move(error)};
    };
    std::error_code ec;
    // Mode 0600 keeps the package private to the user, and the open does not follow a link already
    // standing at that name.
    auto out = platform::FileHandle::open(path, platform::FileHandle::Mode::create_truncate_nofollow, ec, 0600);
    if (!out) return fail("cannot write the update: " + path + ": " + ec.message());

    platform::HttpRequest req;
    req.url = offer.url;
    req.headers = {{"Accept", "application/octet-stream"}};
    long status = 0;
    std::optional<std::string> refused;  // why the body was given up
    platform::HttpCallbacks cb;
    cb.check_redirect = [&](const std::string& url) -> std::optional<std::string> {
        auto safe = secure_url(config, url);
        return safe ? std::nullopt : std::optional<std::string>(safe.error());
    };
    cb.on_head = [&](const platform::HttpHead& h) {
        status = h.status;
        std::optional<uint64_t> length;
        // Stays unset when the server sends no length, and started is then told so. The length
        // only allows an early refusal; the bound that counts is the one in CheckedWrite::write.
        for (auto& [k, v] : h.headers)
            if (k == "content-length") length = std::strtoull(v.c_str(), nullptr, 10);
        if (status < 200 || status > 299) return;
        // Refused before a byte is read.
        if (length && *length > config.max_package_bytes) refused = too_large(config.max_package_bytes);
        else if (ev.started) ev.started(length);
    };
    cb.on_body = [&](std::string_view chunk) {
        // The body of an error answer is read and dropped, so the transfer can end normally and
        // the status is reported below.
        if (status < 200 || status > 299) return true;
        if (refused) return false;
        // The comma expression stores the reason and then returns false.
        if (auto st = checked.value().write(*out, chunk); !st) return refused = st.error(), false;
        if (ev.progress) ev.progress(chunk.size());
        return true;
    };
    auto st = platform::http_perform(req, cb);
    // Gives up the file handle before the path is removed or handed to the caller.
    out.reset();
    // Tested before the transfer's own result, so the caller sees why the body was refused and not
    // a general transfer error.
    if (refused) return fail(*refused);
    if (!st) return fail(st.error());
    if (status < 200 || status > 299) return fail("the update server answered " + std::to_string(status) + " for the package");
    // Tells that the bytes have arrived, not that they are accepted: the signature is checked on
    // the next line and can still fail.
    if (ev.finished) ev.finished();
    if (auto ok = checked.value().finish(); !ok) return fail(ok.error());
    return path;
}

Status install_update(const UpdaterConfig& config, const UpdateOffer& offer, const std::string& package_path) {
    if (!newer(config, offer.version))
        return Err{"version " + offer.version + " is not newer than " + config.current_version};
    // A fresh check with its own count and digest; nothing is carried over from the download.
    auto checked = CheckedWrite::start(config, offer);
    if (!checked) return Err{checked.error()};
    std::error_code ec;
    auto in = platform::FileHandle::open(package_path, platform::FileHandle::Mode::read, ec);
    if (!in) return Err{"cannot read the update: " + package_path + ": " + ec.message()};
    if (config.install_path.empty()) return Err{"cannot install the update: the program's own file is unknown"};
    // Checked again as it is copied: the file sat in a temporary folder since the download, and
    // what is checked is what the program file becomes.
    auto st = platform::replace_file_atomically(config.install_path, 0755, [&](platform::FileHandle& out) -> Status {
        std::vector<char> buf(1 << 16);
        for (;;) {
            size_t n = 0;
            if (auto read_error = in->read(buf.data(), buf.size(), n))
                return Err{"cannot read the update: " + package_path + ": " + read_error.message()};
            // A read of zero bytes is the end of the file.
            if (n == 0) break;
            if (auto w = checked.value().write(out, std::string_view(buf.data(), n)); !w) return w;
        }
        // The signature can be judged only after the last byte, so the verdict comes as this
        // callback's result, once the whole copy is written.
        if (auto ok = checked.value().finish(); !ok) return ok;
        // A valid signature does not say what kind of file was signed; this keeps a signed
        // archive, for example, from replacing the program.
        if (!checked.value().is_program()) return Err{"the update package is not a program for this system"};
        return ok_status();
    });
    // The package is removed only after success, so a failed install can be tried again with the
    // same path. Its parent folder goes too, which expects the path download_update returned.
    if (st) {
        platform::remove_quietly(package_path);
        platform::remove_quietly(package_path.substr(0, package_path.rfind('/')));
    }
    return st;
}

}  // namespace vantry::fw::updater
