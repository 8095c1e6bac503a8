/*
 * Turns JSON argument values into C++ ones and words the error when one does not fit. A decoder
 * returns the value or a detail text, which arg and opt_arg wrap through invalid_args with the key
 * and the command's name. Nothing is converted between types: the string "5" is not taken as a
 * number, nor 1 as a boolean.
 */
#include "framework/args.h"

namespace vantry::cmd {

std::string type_mismatch(const json& v, std::string_view expected) {
    std::string found;
    switch (v.type()) {
        case json::value_t::null: found = "null"; break;
        case json::value_t::boolean: found = std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`"; break;
        case json::value_t::number_integer: found = "integer `" + v.dump() + "`"; break;
        case json::value_t::number_unsigned: found = "integer `" + v.dump() + "`"; break;
        case json::value_t::number_float: found = "floating point `" + v.dump() + "`"; break;
        // dump() supplies the quotes and escapes, so no backticks are added here.
        case json::value_t::string: found = "string " + v.dump(); break;
        case json::value_t::array: found = "sequence"; break;
        case json::value_t::object: found = "map"; break;
        default: found = "value"; break;
    }
    return "invalid type: " + found + ", expected " + std::string(expected);
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

Result<std::string> ArgDecoder<std::string>::decode(const json& v) {
    if (!v.is_string()) return Err{type_mismatch(v, "a string")};
    return v.get<std::string>();
}

Result<bool> ArgDecoder<bool>::decode(const json& v) {
    if (!v.is_boolean()) return Err{type_mismatch(v, "a boolean")};
    return v.get<bool>();
}

Result<uint64_t> ArgDecoder<uint64_t>::decode(const json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    // Also true for unsigned numbers, so those must be taken first. A signed 5 is accepted and -1
    // is refused as a value; 5.0 is a float and ends in the type error below.
    if (v.is_number_integer()) {
        auto n = v.get<int64_t>();
        if (n >= 0) return static_cast<uint64_t>(n);
        return Err{"invalid value: integer `" + v.dump() + "`, expected u64"};
    }
    return Err{type_mismatch(v, "u64")};
}

Result<std::vector<std::string>> ArgDecoder<std::vector<std::string>>::decode(const json& v) {
    if (!v.is_array()) return Err{type_mismatch(v, "a sequence")};
    std::vector<std::string> out;
    out.reserve(v.size());
    for (auto& e : v) {
        // One wrong item fails the whole list, and the error describes the item without its
        // position: ["a",5] gives "invalid type: integer `5`, expected a string".
        if (!e.is_string()) return Err{type_mismatch(e, "a string")};
        out.push_back(e.get<std::string>());
    }
    return out;
}

}  // namespace vantry::cmd
