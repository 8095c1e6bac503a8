/*
 * Turns file bytes of several encodings into UTF-8. decode_text_bytes picks the decoder from the
 * bytes themselves, while codepage_to_utf8 is told the code page. Both fall back to windows-1252,
 * which gives every byte a character and so cannot fail.
 */
#include "extract/decode.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

#include "util/text.h"

namespace vantry::extract {

namespace {

// 0x80..0x9F; the five bytes the table leaves unassigned map to the C1 control of the same number.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string windows_1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes) {
        // Byte 0x80 takes table entry 0, U+20AC; from 0xA0 up the byte is its own code point, so
        // 0xE9 becomes U+00E9.
        if (b < 0x80) out.push_back(static_cast<char>(b));
        else text::append_utf8(out, b < 0xA0 ? kHigh1252[b - 0x80] : char32_t{b});
    }
    return out;
}

std::string codepage_to_utf8(std::string_view bytes, int codepage) {
    if (codepage == 1252) return windows_1252_to_utf8(bytes);
    if (codepage == 65001) return text::lossy_utf8(bytes);
    struct Closer {
        void operator()(UConverter* c) const { ucnv_close(c); }
    };
    std::unique_ptr<UConverter, Closer> conv;
    std::string n = std::to_string(codepage);
    // Code page 1251 is tried as "windows-1251", "cp1251", then "ibm-1251"; the first name ICU
    // opens wins.
    for (std::string name : {codepage == 10000 ? std::string("macintosh") : "windows-" + n, "cp" + n, "ibm-" + n}) {
        // A fresh status for each name: ICU calls do nothing when handed an earlier failure.
        UErrorCode status = U_ZERO_ERROR;
        conv.reset(ucnv_open(name.c_str(), &status));
        if (U_SUCCESS(status) && conv) break;
        conv.reset();
    }
    if (!conv) return windows_1252_to_utf8(bytes);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString wide(bytes.data(), static_cast<int32_t>(bytes.size()), conv.get(), status);
    if (U_FAILURE(status)) return windows_1252_to_utf8(bytes);
    std::string out;
    wide.toUTF8String(out);
    return out;
}

std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) -> char16_t {
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
    };
    size_t units = bytes.size() / 2;
    for (size_t k = 0; k < units; ++k) {
        char16_t u = unit(2 * k);
        // The bound on k keeps the look-ahead inside the input; a high surrogate in the last unit
        // falls through to the replacement.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            char16_t low = unit(2 * (k + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                text::append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        // An unpaired surrogate uses up only its own unit, so the next one is still decoded.
        text::append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : char32_t{u});
    }
    if (bytes.size() % 2) text::append_utf8(out, kReplacement);
    return out;
}

std::string decode_text_bytes(std::string_view bytes, bool at_limit) {
    bool cut = false;
    size_t valid = text::valid_utf8_prefix(bytes, &cut);
    // Bytes FF and FE do not occur in valid UTF-8, so UTF-16 text with a mark goes past this
    // return to the tests below.
    if (valid == bytes.size()) return std::string(bytes);
    if (at_limit && cut) return std::string(bytes.substr(0, valid));

    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF")) return text::lossy_utf8(bytes.substr(3));
    if (starts("\xFF\xFE")) return utf16_to_utf8(bytes.substr(2), false);
    if (starts("\xFE\xFF")) return utf16_to_utf8(bytes.substr(2), true);
    return windows_1252_to_utf8(bytes);
}

}  // namespace vantry::extract
