/*
 * Exercises the registry calls on a temporary machine: round trips and case rules, tree deletion,
 * refusals, and writers on several threads. Small helpers in the fixture shorten reads and writes,
 * and one test also reads registry.json itself, so the form on disk is checked too. gtest builds a
 * new fixture, and with it a new machine object, for each test, so each test writes the keys it
 * needs.
 */
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/win/temporary_machine.h"

namespace {

class RegistryTest : public testing::Test {
protected:
    Win::TemporaryMachine machine;

    // An error of whatever kind becomes an empty result, so EXPECT_FALSE on it does not tell a
    // missing value from another failure.
    static std::optional<Win::RegValue> Get(Win::HKEY root, const char* key, const char* name) {
        Win::RegValue value;
        if (Win::RegGetValue(root, key, name, value) != Win::ERROR_SUCCESS) {
            return std::nullopt;
        }
        return value;
    }
    // A failed ASSERT here returns from this helper alone; the test that called it runs on.
    static void SetText(Win::HKEY root, const char* key, const char* name, const char* text) {
        ASSERT_EQ(Win::RegSetValue(root, key, name, {Win::REG_SZ, text, 0}), Win::ERROR_SUCCESS);
    }
};

TEST_F(RegistryTest, ValuesRoundTripAndMatchWithoutRegardToCase) {
    SetText(Win::HKEY_CURRENT_USER, "Software\\Valve\\Steam", "SteamPath", "c:/program files/steam");
    ASSERT_EQ(Win::RegSetValue(Win::HKEY_LOCAL_MACHINE, "Software\\X", "Flag", {Win::REG_DWORD, "", 7}),
              Win::ERROR_SUCCESS);
    auto text = Get(Win::HKEY_CURRENT_USER, "SOFTWARE\\valve\\steam", "steampath");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, Win::REG_SZ);
    EXPECT_EQ(text->text, "c:/program files/steam");
    auto number = Get(Win::HKEY_LOCAL_MACHINE, "Software\\X", "Flag");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->type, Win::REG_DWORD);
    EXPECT_EQ(number->number, 7u);
    EXPECT_FALSE(Get(Win::HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "SteamPath"));  // other root
    // A second write in other letters updates the same value.
    SetText(Win::HKEY_CURRENT_USER, "software\\VALVE\\steam", "STEAMPATH", "d:\\steam");
    std::ifstream file(machine.Root() / "registry.json");
    std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The names keep the letters of the first write while the value is that of the second, which
    // shows that the second write found the old entry and added none.
    EXPECT_EQ(stored,
              "{\n  \"HKCU\\\\Software\\\\Valve\\\\Steam\": {\n    \"SteamPath\": \"d:\\\\steam\"\n  },\n"
              "  \"HKLM\\\\Software\\\\X\": {\n    \"Flag\": 7\n  }\n}");
}

TEST_F(RegistryTest, DeleteTreeTakesDeeperKeysButNotNeighbours) {
    SetText(Win::HKEY_CURRENT_USER, "Software\\App", "a", "1");
    SetText(Win::HKEY_CURRENT_USER, "Software\\App\\Sub", "b", "2");
    // Shares the letters of Software\App but not a backslash after them, so a bare prefix match
    // would delete it too.
    SetText(Win::HKEY_CURRENT_USER, "Software\\Apple", "c", "3");
    EXPECT_EQ(Win::RegDeleteTree(Win::HKEY_CURRENT_USER, "software\\app"), Win::ERROR_SUCCESS);
    EXPECT_FALSE(Get(Win::HKEY_CURRENT_USER, "Software\\App", "a"));
    EXPECT_FALSE(Get(Win::HKEY_CURRENT_USER, "Software\\App\\Sub", "b"));
    EXPECT_TRUE(Get(Win::HKEY_CURRENT_USER, "Software\\Apple", "c"));
    EXPECT_EQ(Win::RegDeleteTree(Win::HKEY_CURRENT_USER, ""), Win::ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(Get(Win::HKEY_CURRENT_USER, "Software\\Apple", "c"));
}

TEST_F(RegistryTest, DeleteValueAndRefusals) {
    SetText(Win::HKEY_CURRENT_USER, "Run", "keep", "1");
    SetText(Win::HKEY_CURRENT_USER, "Run", "drop", "2");
    EXPECT_EQ(Win::RegDeleteValue(Win::HKEY_CURRENT_USER, "Run", "DROP"), Win::ERROR_SUCCESS);
    // The call above matched drop through DROP, so nothing is left to find.
    EXPECT_EQ(Win::RegDeleteValue(Win::HKEY_CURRENT_USER, "Run", "drop"), Win::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(Get(Win::HKEY_CURRENT_USER, "Run", "keep"));
    EXPECT_EQ(Win::RegSetValue(Win::HKEY_CURRENT_USER, "Run", "multi", {Win::REG_MULTI_SZ, "x", 0}),
              Win::ERROR_INVALID_PARAMETER);
    // The default RegValue is a REG_SZ, which is accepted, so the root alone causes this refusal.
    EXPECT_EQ(Win::RegSetValue(0x80000003, "Run", "x", {}), Win::ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, WritersOnManyThreadsLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i) {
                std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
                // The result is not checked here; a failed write shows below as a missing name.
                Win::RegSetValue(Win::HKEY_CURRENT_USER, "Software\\Race", name, {Win::REG_DWORD, "", Win::DWORD(i)});
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // All 4 * 25 = 100 names must be there: had two writers loaded the same file state, the later
    // Save would have dropped the other's value.
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_TRUE(Get(Win::HKEY_CURRENT_USER, "Software\\Race", name.c_str())) << name;
        }
    }
}

}  // namespace
