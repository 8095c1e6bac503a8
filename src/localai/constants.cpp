// Published addresses and digests. The digests are those of the files at these addresses and
// must be confirmed against the published files before a release; an empty or malformed one
// makes every check fail, it never skips it.
#include "localai/profiles.h"

namespace vantry::localai {

const std::array<ModelProfile, 2> PROFILES = {{
    {"precise", "Qwen3-4B-Instruct", "Qwen3-4B-Instruct-2507-Q4_K_M.gguf",
     "https://huggingface.co/unsloth/Qwen3-4B-Instruct-2507-GGUF/resolve/a06e946bb6b655725eafa393f4a9745d460374c9/"
     "Qwen3-4B-Instruct-2507-Q4_K_M.gguf",
     "3605803b982cb64aead44f6c1b2ae36e3acdb41d8e46c8a94c6533bc4c67e597", 2497281120ull},
    {"light", "Qwen3-1.7B", "Qwen3-1.7B-Q4_K_M.gguf",
     "https://huggingface.co/unsloth/Qwen3-1.7B-GGUF/resolve/d7f544eead698dbd1f15126ef60b45a1e1933222/"
     "Qwen3-1.7B-Q4_K_M.gguf",
     "b139949c5bd74937ad8ed8c8cf3d9ffb1e99c866c823204dc42c0d91fa181897", 1107409472ull},
}};

const std::string_view ENGINE_ZIP_URL =
    "https://github.com/ggml-org/llama.cpp/releases/download/b12428/llama-b12428-bin-win-vulkan-x64.zip";
const std::string_view ENGINE_ZIP_SHA256 = "598b0672b20784752a6fbea3b73523f0905f094326b13b0d734ee47e94e6b986";

bool is_sha256_text(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace vantry::localai
