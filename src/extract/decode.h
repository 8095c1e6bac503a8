// Decoders for the bytes of plain-text files: UTF-8 as it is when valid, else by byte-order
// mark (UTF-8, UTF-16 LE/BE), else windows-1252. Our own tables, so that every platform
// decodes alike.
#pragma once
#include <string>
#include <string_view>

namespace vantry::extract {

// `at_limit`: the read stopped at its byte limit, so a multi-byte character cut there is
// dropped rather than making the text invalid.
std::string decode_text_bytes(std::string_view bytes, bool at_limit);

// The WHATWG windows-1252 table: 0x80 is the euro sign; 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// map to the C1 control of the same number.
std::string windows_1252_to_utf8(std::string_view bytes);

// Bytes in a Windows code page number (65001 is UTF-8): 1252 through the table above, the
// others through ICU; an unknown code page reads as 1252. Unmapped bytes become U+FFFD.
std::string codepage_to_utf8(std::string_view bytes, int codepage);

// Unpaired surrogates and an odd final byte become U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian);

}  // namespace vantry::extract
