// `gameserver --help` as a user runs it: the usage on standard output, one line for each option
// the parser takes and none for an option it does not take.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/usage_lines.h"
#include "tools/gameserver/settings.h"

namespace GameServer {
namespace {

TEST(GameServerUsage, HelpPrintsTheUsageOfEveryOptionOnStandardOutputAndSucceeds) {
    TestSupport::ChildResult help = TestSupport::HelpOf(VANTOREL_BIN_DIR "/gameserver");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output, kUsage);
    std::span<const std::string_view> taken = SettingsOptionNames();
    EXPECT_THAT(TestSupport::UsageOptions(help.output), testing::UnorderedElementsAreArray(taken.begin(), taken.end()))
        << "a line for each option the parser takes, and no other";
}

TEST(GameServerUsage, HelpAsksForNothingElseWhereverItStands) {
    const std::vector<std::vector<const char*>> cases = {
        {"gameserver", "--help"},
        {"gameserver", "--port", "0", "--remotes", "3", "--help"},
        {"gameserver", "--help", "--port", "65536"},
    };
    for (const auto& arguments : cases) {
        std::string error;
        std::optional<Settings> settings = ParseSettings(static_cast<int>(arguments.size()), arguments.data(), error);
        ASSERT_TRUE(settings) << testing::PrintToString(arguments) << ": " << error;
        EXPECT_TRUE(settings->help);
    }
}

}  // namespace
}  // namespace GameServer
