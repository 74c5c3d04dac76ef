/*
 * Checks lookups, session defaults and removals against the real environment of the test process.
 * Each test first saves the variables it will touch, then changes them either directly in the
 * host's environment or through the Windows call. The difference matters, since only the Windows
 * call records a removal.
 */
#include "platform/win/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Restores the variables a test touches.
class EnvironmentTest : public testing::Test {
protected:
    // Must be called before the variable is changed. It copies the value, because the pointer from
    // getenv may not survive a later change.
    void Keep(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Runs after a failed assertion too. A variable that was unset before is removed again, not
    // left empty.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(EnvironmentTest, NamesMatchWithoutRegardToCase) {
    Keep("VANTOREL_ENV_PROBE");
    // Both spellings are saved, since the host treats them as two variables and the test writes
    // each.
    Keep("vantorel_env_probe");
    setenv("VANTOREL_ENV_PROBE", "one", 1);
    EXPECT_EQ(Win::GetEnvironmentVariable("vantorel_Env_Probe"), "one");
    Win::SetEnvironmentVariable("vantorel_env_probe", "two");
    EXPECT_EQ(Win::GetEnvironmentVariable("VANTOREL_ENV_PROBE"), "two");
    EXPECT_EQ(std::getenv("VANTOREL_ENV_PROBE"), nullptr);  // one variable, not two spellings
    Win::SetEnvironmentVariable("Vantorel_Env_Probe", std::nullopt);
    EXPECT_EQ(Win::GetEnvironmentVariable("VANTOREL_ENV_PROBE"), std::nullopt);
}

TEST_F(EnvironmentTest, TheMachineSuppliesTheSessionFolders) {
    for (const char* name : {"USERNAME", "USERPROFILE", "APPDATA", "LOCALAPPDATA", "TEMP", "TMP", "ProgramData"}) {
        Keep(name);
        // Removed directly from the host, so no removal is recorded and the defaults apply.
        unsetenv(name);
    }
    Keep("USER");
    // The account name is expected to follow USER, and the folders below are built on it.
    setenv("USER", "player", 1);
    EXPECT_EQ(Win::GetEnvironmentVariable("USERPROFILE"), "C:\\users\\player");
    EXPECT_EQ(Win::GetEnvironmentVariable("appdata"), "C:\\users\\player\\AppData\\Roaming");
    EXPECT_EQ(Win::GetEnvironmentVariable("LOCALAPPDATA"), "C:\\users\\player\\AppData\\Local");
    EXPECT_EQ(Win::GetEnvironmentVariable("TEMP"), "C:\\users\\player\\AppData\\Local\\Temp");
    EXPECT_EQ(Win::GetEnvironmentVariable("SystemRoot"), "C:\\windows");
    EXPECT_EQ(Win::GetEnvironmentVariable("ProgramData"), "C:\\ProgramData");
}

TEST_F(EnvironmentTest, ASessionVariableTheProcessRemovedStaysUnsetUntilSetAgain) {
    Keep("APPDATA");
    Keep("LOCALAPPDATA");
    // Without a host value the lookup further down has to use the default, which shows that
    // removing one session variable leaves the others alone.
    unsetenv("LOCALAPPDATA");
    Win::SetEnvironmentVariable("appdata", std::nullopt);
    EXPECT_EQ(Win::GetEnvironmentVariable("APPDATA"), std::nullopt);
    EXPECT_NE(Win::GetEnvironmentVariable("LOCALAPPDATA"), std::nullopt) << "only the removed one";
    // A third spelling clears the mark made under "appdata", as marks ignore case too.
    Win::SetEnvironmentVariable("AppData", "C:\\elsewhere");
    EXPECT_EQ(Win::GetEnvironmentVariable("APPDATA"), "C:\\elsewhere");
    unsetenv("APPDATA");  // gone from the host, but no longer removed by the process
    EXPECT_NE(Win::GetEnvironmentVariable("APPDATA"), std::nullopt);
}

TEST_F(EnvironmentTest, AHostFolderVariableCountsOnlyAsAWindowsText) {
    for (const char* name : {"TMP", "APPDATA", "USERPROFILE"}) {
        Keep(name);
    }
    // Fixed so that the expected TMP folder does not depend on the account running the test.
    setenv("USERPROFILE", "C:\\users\\p", 1);
    setenv("TMP", "/tmp", 1);
    // Any drive letter will do, so this value is kept although it is not on C:.
    setenv("APPDATA", "Z:\\tmp\\appdata", 1);
    EXPECT_EQ(Win::GetEnvironmentVariable("TMP"), "C:\\users\\p\\AppData\\Local\\Temp");
    EXPECT_EQ(Win::GetEnvironmentVariable("APPDATA"), "Z:\\tmp\\appdata");
}

TEST_F(EnvironmentTest, OtherVariablesAreTheHostsOwn) {
    Keep("VANTOREL_ENV_PROBE");
    unsetenv("VANTOREL_ENV_PROBE");
    EXPECT_EQ(Win::GetEnvironmentVariable("VANTOREL_ENV_PROBE"), std::nullopt);
    // A variable set to an empty text is still set, and must differ from one that is missing.
    setenv("VANTOREL_ENV_PROBE", "", 1);
    EXPECT_EQ(Win::GetEnvironmentVariable("VANTOREL_ENV_PROBE"), "");
    bool listed = false;
    for (const std::string& entry : Win::GetEnvironmentStrings()) {
        // The empty value is listed with its equals sign and nothing after it.
        listed = listed || entry == "VANTOREL_ENV_PROBE=";
    }
    EXPECT_TRUE(listed);
}

}  // namespace
