/*
 * The same registry functions are tested on both of their backends. TestRegistry cases work in a
 * Sandbox and compare the text of registry.json as well as what get_value returns, which pins down
 * spelling, order and layout. MachineRegistry cases create a TemporaryMachine and clear the test
 * root variable, so that the calls take the platform path. Where the backends differ, as for
 * numbers and for keys below a deleted one, each side has its own expectation.
 */
#include "launcher/app/registry.h"

#include <gtest/gtest.h>

#include "launcher/testing/sandbox.h"

namespace reg {
namespace {

using testing_support::Sandbox;

TEST(SplitKey, AcceptsOnlyTheTwoRootWordsBeforeABackslash) {
    auto machine = split_key("hklm\\SOFTWARE\\GOG.com\\Games\\1423049311");
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->root, Win::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(machine->subkey, "SOFTWARE\\GOG.com\\Games\\1423049311");
    auto user = split_key("HKCU\\");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->root, Win::HKEY_CURRENT_USER);
    EXPECT_EQ(user->subkey, "");
    // In turn: the long name of a root, a root word without a backslash, a root that is not
    // supported, an empty text and an empty root word.
    for (const char* refused : {"HKEY_CURRENT_USER\\Software", "HKCU", "HKCR\\x", "", "\\x"}) {
        EXPECT_FALSE(split_key(refused)) << refused;
    }
}

// GoogleTest builds a new fixture object for each test, so each one gets a Sandbox of its own.
class TestRegistry : public testing::Test {
protected:
    Sandbox sandbox;
    std::string file() const { return Sandbox::read(sandbox.at("registry.json")); }
};

TEST_F(TestRegistry, ValuesReadBackUnderAnyLetterCase) {
    set_string("HKCU\\Software\\Valve\\Steam", "SteamPath", "C:\\Steam");
    set_dword("HKCU\\Software\\Valve\\Steam", "Flag", 1);
    EXPECT_EQ(get_value("hkcu\\software\\VALVE\\steam", "steampath"), "C:\\Steam");
    EXPECT_EQ(get_value("HKCU\\Software\\Valve\\Steam", "Flag"), "1");
    EXPECT_EQ(get_value("HKCU\\Software\\Valve\\Steam", "Missing"), std::nullopt);
    EXPECT_EQ(get_value("HKCU\\Software\\Other", "SteamPath"), std::nullopt);
    // A second write under other letters updates the first entry.
    set_string("hkcu\\software\\valve\\steam", "SteamPath", "D:\\Steam");
    // The comparison covers the whole file: the key keeps its first spelling, the new path
    // replaces the old one in place, and "SteamPath" stays before "Flag" because members keep the
    // order in which they were added.
    EXPECT_EQ(file(),
              "{\n  \"HKCU\\\\Software\\\\Valve\\\\Steam\": {\n    \"SteamPath\": \"D:\\\\Steam\",\n"
              "    \"Flag\": 1\n  }\n}");
}

// Writes match the key in any letter case but the value name exactly, so both spellings end up
// side by side. A get_value for either would then give the first, "1".
TEST_F(TestRegistry, AValueNameInOtherLettersIsANewValue) {
    set_string("HKCU\\Run", "Name", "1");
    set_string("HKCU\\Run", "name", "2");
    EXPECT_EQ(file(), "{\n  \"HKCU\\\\Run\": {\n    \"Name\": \"1\",\n    \"name\": \"2\"\n  }\n}");
}

TEST_F(TestRegistry, DeletesTakeExactlyWhatTheyName) {
    set_string("HKCU\\Software\\App", "a", "1");
    set_string("HKCU\\Software\\App\\Deeper", "b", "2");
    set_string("HKCU\\Run", std::string(kAutostartValueName), "\"x.exe\" --app --hidden");
    set_string("HKCU\\Run", "Other", "keep");
    // The file backend removes one entry by its key text. "App\Deeper" is a separate entry in the
    // flat file, so it survives here, unlike in the platform registry.
    delete_tree("hkcu\\software\\app");
    EXPECT_EQ(get_value("HKCU\\Software\\App", "a"), std::nullopt);
    EXPECT_EQ(get_value("HKCU\\Software\\App\\Deeper", "b"), "2");  // deeper entries stay here
    delete_autostart_value("HKCU\\RUN");
    EXPECT_EQ(get_value("HKCU\\Run", kAutostartValueName), std::nullopt);
    EXPECT_EQ(get_value("HKCU\\Run", "Other"), "keep");
}

TEST_F(TestRegistry, ADamagedFileReadsEmptyAndIsReplacedAtTheNextWrite) {
    Sandbox::write(sandbox.at("registry.json"), "{broken");
    EXPECT_EQ(load_test_registry(), util::Json::object());
    EXPECT_EQ(get_value("HKCU\\X", "v"), std::nullopt);
    set_string("HKCU\\X", "v", "fresh");
    EXPECT_EQ(get_value("HKCU\\X", "v"), "fresh");
    // Valid JSON that is not an object counts as damaged too.
    Sandbox::write(sandbox.at("registry.json"), "[1, 2]");
    EXPECT_EQ(load_test_registry(), util::Json::object());
}

TEST_F(TestRegistry, SeveralValuesOfOneKeyAreWrittenTogether) {
    set_string("HKCU\\Software\\App", "Kept", "old");
    set_values("hkcu\\software\\app",
               {{"Name", std::string("App")}, {"Size", std::uint32_t{42}}, {"Kept", std::string("new")}});
    // "Kept" gets its new value but stays in first place, as it was there before; "Name" and
    // "Size" follow in the order of the list.
    EXPECT_EQ(file(),
              "{\n  \"HKCU\\\\Software\\\\App\": {\n    \"Kept\": \"new\",\n    \"Name\": \"App\",\n"
              "    \"Size\": 42\n  }\n}");
    set_values("HKCU\\Empty", {});
    EXPECT_EQ(get_value("HKCU\\Empty", "Name"), std::nullopt);
}

TEST_F(TestRegistry, AKeyWhoseEntryIsNoObjectKeepsIt) {
    // The entry is found under other letters but holds a text, so the write has nowhere to put "v"
    // and the document stays as it was.
    Sandbox::write(sandbox.at("registry.json"), R"({"HKCU\\X": "text"})");
    set_string("hkcu\\x", "v", "1");
    EXPECT_EQ(load_test_registry(), util::Json::parse(R"({"HKCU\\X": "text"})"));
    EXPECT_EQ(find_test_key(load_test_registry(), "HKCU\\x"), "HKCU\\X");
    EXPECT_EQ(find_test_key(load_test_registry(), "HKCU\\Y"), std::nullopt);
}

// The variable is cleared before the first registry call, because each call asks anew whether
// there is a test root and would otherwise work on the Sandbox kind of file. The checks then cover
// case-insensitive reading, the refusal of unknown roots and deletion of a whole tree.
TEST(MachineRegistry, OutsideTestModeTheRegistryIsUsed) {
    Win::TemporaryMachine machine;
    unsetenv("VANTOREL_TEST_ROOT");
    set_string("HKCU\\Software\\Vantorel", "Path", "C:\\V");
    set_dword("HKCU\\Software\\Vantorel", "Count", 3);
    set_string("HKCU\\Software\\Vantorel\\Sub", "x", "y");
    EXPECT_EQ(get_value("HKCU\\Software\\Vantorel", "path"), "C:\\V");
    // In test mode the same read would give "3".
    EXPECT_EQ(get_value("HKCU\\Software\\Vantorel", "Count"), std::nullopt);  // a DWORD is no text
    EXPECT_EQ(get_value("HKXX\\Software\\Vantorel", "Path"), std::nullopt);
    delete_tree("HKCU\\");  // a bare root is never emptied
    EXPECT_EQ(get_value("HKCU\\Software\\Vantorel", "Path"), "C:\\V");
    delete_tree("HKCU\\Software\\Vantorel");
    EXPECT_EQ(get_value("HKCU\\Software\\Vantorel", "Path"), std::nullopt);
    // Here the delete reaches the subkey as well.
    EXPECT_EQ(get_value("HKCU\\Software\\Vantorel\\Sub", "x"), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(machine.Root() / "registry.json"));
}

TEST(MachineRegistry, SeveralValuesOfOneKeyReachTheRegistry) {
    Win::TemporaryMachine machine;
    unsetenv("VANTOREL_TEST_ROOT");
    set_values("HKCU\\Software\\Vantorel", {{"Path", std::string("C:\\V")}, {"Count", std::uint32_t{3}}});
    // The root word is unknown, so split_key gives none and nothing is written; the next check
    // shows that the first "Path" was left alone.
    set_values("HKXX\\Software\\Vantorel", {{"Path", std::string("D:\\V")}});
    EXPECT_EQ(get_value("HKCU\\Software\\Vantorel", "Path"), "C:\\V");
    // The number is read with the platform call, since get_value gives none for a DWORD and could
    // not tell a wrong type from a missing value.
    Win::RegValue count;
    ASSERT_EQ(Win::RegGetValue(Win::HKEY_CURRENT_USER, "Software\\Vantorel", "Count", count), Win::ERROR_SUCCESS);
    EXPECT_EQ(count.type, Win::REG_DWORD);
    EXPECT_EQ(count.number, 3u);
}

}  // namespace
}  // namespace reg
