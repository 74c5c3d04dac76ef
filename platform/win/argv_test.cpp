/*
 * Checks CommandLineToArgv from two sides: a table of hand-written lines with the arguments they
 * must give, and a round trip in which a line joined by BuildCommandLine must split back into the
 * arguments it came from. The table pins the splitting rules on their own, so a mistake shared by
 * both functions cannot hide behind the round trip.
 */
#include "platform/win/argv.h"

#include <gtest/gtest.h>

#include "platform/win/command_line.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandLineToArgv, SplitsByTheWindowsRules) {
    struct Case {
        const char* line;
        Args expected;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" -a", {"C:\\Program Files\\x.exe", "-a"}},
        {"C:\\dir\\prog.exe \"a b\"  \tc", {"C:\\dir\\prog.exe", "a b", "c"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},             // 3 backslashes + quote
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},           // 2 backslashes + closing quote
        {"p a\\b\\ c", {"p", "a\\b\\", "c"}},           // backslashes alone are plain
        {"p \"\"", {"p", ""}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},  // "" inside quotes
        {"p ab\"c d\"e", {"p", "abc de"}},
        {"p", {"p"}},
        {"p   ", {"p"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Win::CommandLineToArgv(c.line), c.expected) << c.line;
    }
}

// `trailing\` needs no quotes and keeps its single backslash, while `spaced trailing\` is quoted,
// so its last backslash is doubled to keep the closing quote from being read as a literal one.
TEST(CommandLineToArgv, UndoesBuildCommandLine) {
    const Args arguments = {"C:\\Games\\Cyberpunk 2077\\bin\\x64\\Cyberpunk2077.exe",
                            "--vantorel-token=a\"b",
                            "",
                            "trailing\\",
                            "spaced trailing\\",
                            "\\\\server\\share",
                            "tab\there",
                            "\xD0\xB9 \"q\" \\\"",
                            "--dir=C:\\Program Files\\V"};
    EXPECT_EQ(Win::CommandLineToArgv(Win::BuildCommandLine(arguments)), arguments);
}

}  // namespace
