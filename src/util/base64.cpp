/*
 * Converts bytes to padded base64 text and back with libsodium, which both directions initialise
 * first through one shared helper.
 */
#include "util/base64.h"

#include <sodium.h>

#include <cstring>

namespace vantry {

namespace {
void init() {
    static const int once = sodium_init();
    (void)once;
}
}  // namespace

std::string base64_encode(std::string_view bytes) {
    init();
    // The library's length counts a terminating NUL: 3 bytes need 5, of which 4 are text, hence
    // the cut below.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

Result<std::string> base64_decode(std::string_view text) {
    init();
    std::string out(text.size() * 3 / 4 + 3, '\0');
    size_t len = 0;
    const char* end = nullptr;
    // Given `end`, the library stops at the first character it cannot take instead of failing, so
    // the comparison with the end of the text is what refuses trailing garbage.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \t\r\n",
                          &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return Err{"invalid base64 text"};
    out.resize(len);
    return out;
}

}  // namespace vantry
