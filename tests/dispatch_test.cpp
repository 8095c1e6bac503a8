// The command layer's error texts and argument decoding.
#include <gtest/gtest.h>

#include "framework/args.h"

using namespace vantry;

namespace {
// The responder drops whatever it is given: the decoders under test report through their return
// value, so no reply is looked at.
fw::Invocation call(const std::string& name, json args) {
    fw::Invocation inv;
    inv.name = name;
    inv.args = std::move(args);
    inv.reply = std::make_shared<fw::Responder>([](Result<json>) {});
    return inv;
}
}  // namespace

TEST(InvalidArgs, MissingRequiredKeyNamesKeyAndCommand) {
    auto r = cmd::arg<std::string>(call("read_directory", json::object()), "path");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "invalid args `path` for command `read_directory`: command read_directory missing required key path");
}

TEST(InvalidArgs, WrongTypesCarryTheReaderDetail) {
    struct Case {
        json value;
        std::string expected;
    };
    const Case cases[] = {
        {5, "invalid args `root` for command `move_file_safe`: invalid type: integer `5`, expected a string"},
        {true, "invalid args `root` for command `move_file_safe`: invalid type: boolean `true`, expected a string"},
        {json::array(), "invalid args `root` for command `move_file_safe`: invalid type: sequence, expected a string"},
    };
    // An optional argument that is present with the wrong type is an error, not the same as one
    // left out.
    for (auto& c : cases) {
        auto r = cmd::opt_arg<std::string>(call("move_file_safe", {{"root", c.value}}), "root");
        ASSERT_FALSE(r) << c.value;
        EXPECT_EQ(r.error(), c.expected);
    }
}

TEST(OptionalArgs, AbsentOrNullMeanNotGiven) {
    // A missing key and an explicit null must decode alike: success, holding an empty optional.
    for (json args : {json::object(), json{{"root", nullptr}}}) {
        auto r = cmd::opt_arg<std::string>(call("move_file_safe", args), "root");
        ASSERT_TRUE(r);
        EXPECT_FALSE(r.value().has_value());
    }
}

TEST(UnsignedArgs, NegativeAndFractionalRefused) {
    // The string "3" is refused as well: text is not converted to a number, even when it reads as
    // one.
    for (json v : {json(-1), json(12.5), json("3")}) {
        auto r = cmd::arg<uint64_t>(call("extract_text_excerpts", {{"maxChars", v}}), "maxChars");
        ASSERT_FALSE(r) << v;
        // `rfind` with position 0 is a prefix test. The detail after the colon depends on the
        // value, so it stays out of the comparison.
        EXPECT_EQ(r.error().rfind("invalid args `maxChars` for command `extract_text_excerpts`: ", 0), 0u);
    }
    auto ok = cmd::arg<uint64_t>(call("extract_text_excerpts", {{"maxChars", 4000}}), "maxChars");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.value(), 4000u);
}

TEST(InvalidArgs, BytesPayloadHasItsOwnDetail) {
    auto inv = call("open_url", json::object());
    // The arguments are an empty object as well, so the payload kind has to be looked at before
    // the key: the other order would report a missing key instead.
    inv.bytes_payload = true;
    auto r = cmd::arg<std::string>(inv, "url");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "invalid args `url` for command `open_url`: command open_url expected a value for key url but the IPC "
              "call used a bytes payload");
}
