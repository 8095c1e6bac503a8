#include "framework/updater/update.h"

#include "framework/updater/minisign.h"
#include "framework/updater/version.h"
#include "platform/files.h"
#include "platform/http_client.h"

namespace vantry::fw::updater {

namespace {

constexpr uint64_t kMaxPackageBytes = 512ull << 20;

std::string text_of(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The version a trusted comment names ("vantry 1.2.3", as the release signing writes it).
std::optional<std::string> signed_version(const std::string& comment) {
    auto at = comment.find("vantry ");
    if (at == std::string::npos) return std::nullopt;
    auto start = at + 7, end = comment.find_first_of(" \t\r\n", start);
    std::string v = comment.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!parse_semver(v)) return std::nullopt;
    return v;
}

Status verify(const UpdaterConfig& config, const UpdateOffer& offer, std::string_view package) {
    auto key = parse_public_key(config.pubkey);
    if (!key) return Err{key.error()};
    auto comment = verify_minisign(key.value(), offer.signature, package);
    if (!comment) return Err{comment.error()};
    // An old signed build offered under a newer version would otherwise install.
    if (auto v = signed_version(comment.value()); v && *v != offer.version)
        return Err{"the update package is version " + *v + ", not the offered " + offer.version};
    return ok_status();
}

// Anyone on the network path could swap a plain-http manifest or package.
Status secure_url(const UpdaterConfig& config, const std::string& url) {
    if (url.rfind("https://", 0) == 0) return ok_status();
    if (config.allow_loopback_http &&
        (url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://127.0.0.1/", 0) == 0 || url.rfind("http://localhost:", 0) == 0))
        return ok_status();
    return Err{"update addresses must use https: " + url};
}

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
    if (name.empty() || name == "." || name == "..") name = "package";
    return name;
}

}  // namespace

UpdaterConfig updater_config_from(const json& plugin_config, const std::string& product_name,
                                  const std::string& version) {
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
    c.install_path = platform::executable_path();
    return c;
}

Result<UpdateOffer> parse_manifest(const json& m, const std::string& target) {
    if (!m.is_object()) return Err{"the update manifest is not a JSON object"};
    UpdateOffer o;
    o.raw = m;
    o.version = text_of(m, "version");
    if (!parse_semver(o.version)) return Err{"the update manifest has no valid version"};
    o.notes = text_of(m, "notes");
    o.date = text_of(m, "pub_date");
    const json* entry = &m;
    if (auto p = m.find("platforms"); p != m.end()) {
        auto t = p->is_object() ? p->find(target) : p->end();
        if (!p->is_object() || t == p->end() || !t->is_object())
            return Err{"the update manifest has no package for " + target};
        entry = &*t;
    }
    o.url = text_of(*entry, "url");
    o.signature = text_of(*entry, "signature");
    if (o.url.empty()) return Err{"the update manifest has no package address for " + target};
    return o;
}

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
        cb.on_body = [&](std::string_view chunk) { return (body += chunk, body.size() < (1u << 20)); };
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
    if (!newer(config, offer.version))
        return Err{"version " + offer.version + " is not newer than " + config.current_version};
    if (offer.signature.empty()) return Err{"the update has no signature"};
    if (auto safe = secure_url(config, offer.url); !safe) return Err{safe.error()};
    platform::HttpRequest req;
    req.url = offer.url;
    req.headers = {{"Accept", "application/octet-stream"}};
    std::string package;
    long status = 0;
    bool too_large = false;
    platform::HttpCallbacks cb;
    cb.check_redirect = [&](const std::string& url) -> std::optional<std::string> {
        auto safe = secure_url(config, url);
        return safe ? std::nullopt : std::optional<std::string>(safe.error());
    };
    cb.on_head = [&](const platform::HttpHead& h) {
        status = h.status;
        std::optional<uint64_t> length;
        for (auto& [k, v] : h.headers)
            if (k == "content-length") length = std::strtoull(v.c_str(), nullptr, 10);
        // Refused before a byte is held: the whole package lives in memory until verified.
        too_large = length && *length > kMaxPackageBytes;
        if (ev.started && status >= 200 && status <= 299 && !too_large) ev.started(length);
    };
    cb.on_body = [&](std::string_view chunk) {
        if (status < 200 || status > 299) return true;
        if (too_large || package.size() + chunk.size() > kMaxPackageBytes) return too_large = true, false;
        package += chunk;
        if (ev.progress) ev.progress(chunk.size());
        return true;
    };
    auto st = platform::http_perform(req, cb);
    if (too_large) return Err{"the update package is larger than " + std::to_string(kMaxPackageBytes >> 20) + " MiB"};
    if (!st) return Err{st.error()};
    if (status < 200 || status > 299) return Err{"the update server answered " + std::to_string(status) + " for the package"};
    if (ev.finished) ev.finished();
    if (auto ok = verify(config, offer, package); !ok) return Err{ok.error()};

    auto dir = platform::make_temp_dir(config.product_name + "-" + config.current_version + "-updater-");
    if (!dir) return Err{dir.error()};
    std::string path = dir.value() + "/" + file_name_of(offer.url);
    if (auto w = platform::write_file(path, package, platform::WriteOptions{}); !w) return Err{w.error()};
    return path;
}

Status install_update(const UpdaterConfig& config, const UpdateOffer& offer, const std::string& package_path) {
    if (!newer(config, offer.version))
        return Err{"version " + offer.version + " is not newer than " + config.current_version};
    auto package = platform::read_file(package_path);
    if (!package) return Err{package.error()};
    // Checked again: the file sat in a temporary folder since the download.
    if (auto ok = verify(config, offer, package.value()); !ok) return ok;
    if (package.value().compare(0, 4, "\x7f" "ELF") != 0)
        return Err{"the update package is not a program for this system"};
    if (config.install_path.empty()) return Err{"cannot install the update: the program's own file is unknown"};
    auto st = platform::replace_file_atomically(config.install_path, package.value(), 0755);
    if (st) {
        platform::remove_quietly(package_path);
        platform::remove_quietly(package_path.substr(0, package_path.rfind('/')));
    }
    return st;
}

}  // namespace vantry::fw::updater
