/*
 * Checks the folder lookups in both modes: against variables set by hand for a normal session, and
 * against a sandbox root for test mode. Further tests pin how a project id is encoded into the
 * journal's file name and how the program finds its own path. The lookups read the environment at
 * each call, so the variables or the sandbox must be in place before the first lookup and stay
 * alive until the last.
 */
#include "launcher/app/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "launcher/testing/sandbox.h"
#include "platform/win/known_folders.h"
#include "platform/win/modules.h"

namespace util {
namespace {

// Sets variables for one test and restores them after.
class Variables {
public:
    // A null value unsets the variable. The old value is copied into saved_ before the change,
    // because the pointer from getenv need not stay valid after setenv.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Variables() {
        // Goes backwards so that a name set twice ends with its first saved value, the one from
        // before the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Folders, FollowTheSessionOutsideTestMode) {
    Variables variables;
    variables.set("VANTOREL_TEST_ROOT", "");  // set but empty: not test mode
    variables.set("APPDATA", "C:\\Users\\P\\AppData\\Roaming");
    variables.set("USERPROFILE", "C:\\Users\\P");
    // Two trailing backslashes, to show that temp_dir() strips all of them and not just one.
    variables.set("TMP", "C:\\Users\\P\\AppData\\Local\\Temp\\\\");
    EXPECT_EQ(test_root(), std::nullopt);
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        {appdata_dir(), "C:\\Users\\P\\AppData\\Roaming"},
        {home_dir(), "C:\\Users\\P"},
        {temp_dir(), "C:\\Users\\P\\AppData\\Local\\Temp"},
        {data_dir(), "C:\\Users\\P\\AppData\\Roaming\\Vantorel Vovezazid ER"},
        {settings_path(), "C:\\Users\\P\\AppData\\Roaming\\Vantorel Vovezazid ER\\settings.json"},
        {journal_path("cyber"),
         "C:\\Users\\P\\AppData\\Roaming\\Vantorel Vovezazid ER\\installed-cyber.json"},
        {start_menu_programs_dir(),
         "C:\\Users\\P\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {game_saves_dir(), "C:\\Users\\P\\Saved Games\\CD Projekt Red\\Cyberpunk 2077"},
        {env_dir("VANTOREL_SURELY_UNSET_VARIABLE"), "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
    // The Desktop is a known folder of the account, not a variable.
    EXPECT_EQ(desktop_dir(), "C:\\users\\" + Win::GetUserName() + "\\Desktop");
}

TEST(Folders, LieUnderTheTestRootInTestMode) {
    testing_support::Sandbox sandbox;
    std::string root = sandbox.root_text();
    EXPECT_EQ(test_root(), root);
    EXPECT_EQ(appdata_dir(), root + "\\appdata");
    EXPECT_EQ(home_dir(), root + "\\home");
    EXPECT_EQ(desktop_dir(), root + "\\desktop");
    EXPECT_EQ(data_dir(), root + "\\appdata\\Vantorel Vovezazid ER");
    EXPECT_EQ(game_saves_dir(), root + "\\home\\Saved Games\\CD Projekt Red\\Cyberpunk 2077");
    EXPECT_EQ(temp_dir(), root + "\\tmp");
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.at("tmp")));  // created on demand
}

TEST(Folders, AProjectIdNeverLeavesTheJournalsFileName) {
    testing_support::Sandbox sandbox;
    std::string data = data_dir() + "\\";
    // The dots stay but each backslash turns into %5C, so ".." is no longer a path step of its own
    // and the file remains in the data folder.
    EXPECT_EQ(journal_path("..\\..\\evil"), data + "installed-..%5C..%5Cevil.json");
    EXPECT_EQ(journal_path("a/b:c*d"), data + "installed-a%2Fb%3Ac%2Ad.json");
    EXPECT_EQ(journal_path("cyber-2_x.y"), data + "installed-cyber-2_x.y.json");
}

TEST(Folders, TheProgramIsTheRunningTestBinary) {
    std::string exe = exe_path();
    EXPECT_EQ(exe, Win::GetModuleFileName(nullptr));
    // The name is that of the test binary itself; renaming the build target means changing it here
    // too.
    EXPECT_TRUE(exe.ends_with("\\launcher_util_test")) << exe;
    EXPECT_EQ(exe_dir(), exe.substr(0, exe.rfind('\\')));
}

}  // namespace
}  // namespace util
