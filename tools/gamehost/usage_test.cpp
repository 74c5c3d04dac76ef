// `gamehost --help` as a user runs it: the usage on standard output, one line for each option the
// parser takes and none for an option it does not take.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/usage_lines.h"
#include "tools/gamehost/host_options.h"

namespace {

// Checks the help option from outside and inside: one test runs the built program and compares its
// output with kUsage and with the parser's own list of option names, so an option added to just
// one of them fails. The other calls the parser directly.
TEST(GameHostUsage, HelpPrintsTheUsageOfEveryOptionOnStandardOutputAndSucceeds) {
    TestSupport::ChildResult help = TestSupport::HelpOf(VANTOREL_BIN_DIR "/gamehost");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output, GameHost::kUsage);
    std::span<const std::string_view> taken = GameHost::HostOptionNames();
    EXPECT_THAT(TestSupport::UsageOptions(help.output), testing::UnorderedElementsAreArray(taken.begin(), taken.end()))
        << "a line for each option the parser takes, and no other";
}

TEST(GameHostUsage, HelpAsksForNothingElseWhereverItStands) {
    // The last case gives "ten" as a frame count and must still parse, since help takes precedence
    // over a bad value after it.
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--game-dir", "/g", "--frames", "3", "--help"},
        {"--help", "--frames", "ten"},
    };
    for (bool asGameProgram : {false, true}) {
        for (const auto& arguments : cases) {
            GameHost::ParsedOptions parsed = GameHost::ParseHostOptions(arguments, asGameProgram);
            ASSERT_TRUE(parsed.options) << testing::PrintToString(arguments) << ": " << parsed.error;
            EXPECT_TRUE(parsed.options->help);
        }
    }
    // The bare "--" ends the host's own options, so the same word behind it is passed on to the
    // game and does not set help.
    GameHost::ParsedOptions after = GameHost::ParseHostOptions({"--game-dir", "/g", "--", "--help"}, false);
    ASSERT_TRUE(after.options);
    EXPECT_FALSE(after.options->help) << "a game argument";
    EXPECT_EQ(after.options->gameArguments, std::vector<std::string>{"--help"});
}

}  // namespace
