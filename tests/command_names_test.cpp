// The pages name the program's commands by text: every name their wrappers send must be one
// the command table registers, or the call fails only when a user reaches it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "main/dispatch.h"

using namespace vantry;

TEST(CommandNames, EveryPageWrapperNamesARegisteredCommand) {
    std::ifstream in(std::string(VANTRY_SOURCE_DIR) + "/frontend/appShell/commands.ts");
    ASSERT_TRUE(in) << "the pages' command wrappers were not found";
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    std::set<std::string> registered;
    for (const auto& row : command_table()) registered.insert(std::string(row.name));
    const std::regex call(R"(invoke\s*(?:<[^;(]*?>)?\s*\(\s*"([a-z_]+)\")");
    std::set<std::string> named;
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) named.insert((*it)[1]);
    ASSERT_GE(named.size(), registered.size() / 2) << "the wrappers could not be read";
    for (const auto& name : named) EXPECT_TRUE(registered.count(name)) << "the pages call an unknown command: " << name;
}
