// The model profiles and the engine's constants; the published addresses and digests live in
// constants.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace vantry::localai {

struct ModelProfile {
    std::string_view id;
    std::string_view name;  // shown as the status's model name
    std::string_view file;  // inside "models"
    std::string_view url;
    std::string_view sha256;
    uint64_t size;
};

// The first entry is the default wherever a profile is not named or not recognised.
extern const std::array<ModelProfile, 2> PROFILES;

inline constexpr std::string_view ENGINE_BUILD = "b12428-vulkan";
inline constexpr std::string_view ENGINE_EXE = "llama-server.exe";
inline constexpr std::string_view SYSTEM_ENGINE_PROGRAM = "llama-server";
extern const std::string_view ENGINE_ZIP_URL;
inline constexpr uint64_t ENGINE_ZIP_SIZE = 38289478;
extern const std::string_view ENGINE_ZIP_SHA256;

inline constexpr double MIN_RAM_GB = 7.0;
inline constexpr double MIN_DISK_GB = 4.0;
inline constexpr uint64_t DISK_MARGIN = 400ull * 1024 * 1024;
inline constexpr double GIB = 1024.0 * 1024.0 * 1024.0;

// True for 64 lower-case hexadecimal characters.
bool is_sha256_text(std::string_view s);

}  // namespace vantry::localai
