/*
 * Checks how arguments are quoted and joined, and that a set command line replaces the one built
 * from the process's own arguments.
 */
#include "platform/win/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/modules.h"

namespace {

TEST(CommandLineTest, QuotesArgumentsByTheWindowsRules) {
    struct Case {
        std::vector<std::string> arguments;
        const char* line;
    };
    // In the case with two backslashes before a quote, 2 * 2 + 1 = 5 backslashes come out in front
    // of it.
    const Case cases[] = {
        {{"game.exe", "--a=1"}, "game.exe --a=1"},
        {{"C:\\Program Files\\g.exe"}, "\"C:\\Program Files\\g.exe\""},
        {{"x", ""}, "x \"\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"C:\\dir\\"}, "C:\\dir\\"},
        {{"C:\\my dir\\"}, "\"C:\\my dir\\\\\""},
        {{"a\\\\\"b"}, "\"a\\\\\\\\\\\"b\""},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win::BuildCommandLine(c.arguments), c.line);
    }
}

TEST(CommandLineTest, SetLineIsWhatTheProcessReads) {
    // Without a set line the process's own arguments stand, program first.
    std::string own = Win::GetCommandLineA();
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(own.rfind(Win::GetModuleFileName(nullptr), 0), 0u) << own;

    // Comes after the reading above because no call brings the process's own line back once
    // another is set.
    Win::SetCommandLine("\"Z:\\g\\bin\\x64\\Cyberpunk2077.exe\" --vantorel-token=abc");
    EXPECT_STREQ(Win::GetCommandLineA(), "\"Z:\\g\\bin\\x64\\Cyberpunk2077.exe\" --vantorel-token=abc");
}

}  // namespace
