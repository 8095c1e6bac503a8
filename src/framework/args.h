// Decoding of command arguments by key, with the exact error texts the pages see.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/invocation.h"
#include "util/json.h"
#include "util/result.h"

namespace vantry::cmd {

// "invalid type: integer `5`, expected a string": what was found, then what was expected.
std::string type_mismatch(const json& found, std::string_view expected);

template <class T>
struct ArgDecoder;  // static Result<T> decode(const json&): Err carries the reader's detail

template <>
struct ArgDecoder<std::string> {
    static Result<std::string> decode(const json& v);
};
template <>
struct ArgDecoder<bool> {
    static Result<bool> decode(const json& v);
};
template <>
struct ArgDecoder<uint64_t> {
    static Result<uint64_t> decode(const json& v);
};
template <>
struct ArgDecoder<std::vector<std::string>> {
    static Result<std::vector<std::string>> decode(const json& v);
};

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);

// A required argument.
template <class T>
Result<T> arg(const fw::Invocation& inv, std::string_view key) {
    if (inv.bytes_payload)
        return Err{invalid_args(key, inv.name,
                                "command " + inv.name + " expected a value for key " + std::string(key) +
                                    " but the IPC call used a bytes payload")};
    auto it = inv.args.find(std::string(key));
    if (it == inv.args.end())
        return Err{invalid_args(key, inv.name, "command " + inv.name + " missing required key " + std::string(key))};
    auto r = ArgDecoder<T>::decode(*it);
    if (!r) return Err{invalid_args(key, inv.name, r.error())};
    return r;
}

// An optional argument: absent or null means not given.
template <class T>
Result<std::optional<T>> opt_arg(const fw::Invocation& inv, std::string_view key) {
    if (inv.bytes_payload) return std::optional<T>{};
    auto it = inv.args.find(std::string(key));
    if (it == inv.args.end() || it->is_null()) return std::optional<T>{};
    auto r = ArgDecoder<T>::decode(*it);
    if (!r) return Err{invalid_args(key, inv.name, r.error())};
    return std::optional<T>(std::move(r).value());
}

// Answers a command's result: its value as JSON, or its error text.
template <class T>
void answer(const fw::Invocation& inv, Result<T> r) {
    if (r) inv.resolve(json(std::move(r).value()));
    else inv.reject(r.error());
}
// One item of a list answer, in the form a whole command answers: {"ok": value} or {"error": text}.
template <class T>
json item_answer(const Result<T>& r) {
    if (r) return {{"ok", json(r.value())}};
    return {{"error", r.error()}};
}

inline void answer(const fw::Invocation& inv, Status r) {
    if (r) inv.resolve(nullptr);
    else inv.reject(r.error());
}
inline void answer(const fw::Invocation& inv, bool value) { inv.resolve(value); }
inline void answer(const fw::Invocation& inv, Result<JsonText> r) { inv.answer_text(std::move(r)); }

// The common arm: one required argument, then the command's answer.
template <class T, class F>
void with_arg(const fw::Invocation& inv, std::string_view key, F&& run) {
    auto v = arg<T>(inv, key);
    if (!v) return inv.reject(v.error());
    answer(inv, run(std::move(v).value()));
}

}  // namespace vantry::cmd
