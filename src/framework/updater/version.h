// Semantic versions, compared by their precedence rules (build data ignored).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantry::fw::updater {

struct SemVer {
    uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;  // pre-release identifiers
};

std::optional<SemVer> parse_semver(std::string_view text);  // a leading "v" is accepted
int compare_semver(const SemVer& a, const SemVer& b);        // <0, 0, >0

}  // namespace vantry::fw::updater
