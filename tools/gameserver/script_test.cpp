/*
 * Writes small scripts to a temporary file, loads them with LoadScript and checks the items or the
 * error text. The fixture holds the path and the last error, and each Load overwrites the file, so
 * a test can try many scripts in turn.
 */
#include "tools/gameserver/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/gameserver/wire_bytes.h"

namespace GameServer {
namespace {

class ScriptFile : public testing::Test {
protected:
    // Runs after a failed assertion too, and removing a file that was never written is no error.
    void TearDown() override { std::filesystem::remove(path); }
    std::optional<std::vector<ScriptItem>> Load(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // LoadScript opens it.
        std::ofstream(path) << text;
        return LoadScript(path, error);
    }
    // The process id keeps test processes running at the same time from sharing a file.
    std::string path = (std::filesystem::temp_directory_path() / ("gameserver-script-" + std::to_string(getpid()))).string();
    std::string error;
};

TEST_F(ScriptFile, ItemsAreSortedByTimeAndKeepTheirOrderWithinATime) {
    auto items = Load(
        "# a comment\n"
        "\n"
        "{\"at\": 2, \"kind\": \"CharacterText\", \"text\": \"b\"}\n"
        "{\"at\": 1, \"kind\": \"CharacterText\", \"text\": \"a\", \"reliable\": false}\n"
        "{\"at\": 2, \"bytes\": \"00\"}\n");
    ASSERT_TRUE(items) << error;
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0].at, 1);
    EXPECT_FALSE((*items)[0].reliable);
    // The last byte, 62, is the letter b: of the two items at 2 s, the one written first stays
    // first.
    EXPECT_EQ(ToHex((*items)[1].message), "000a000062");
    EXPECT_EQ(ToHex((*items)[2].message), "00");
    EXPECT_EQ((*items)[2].repeat, 1u);
}

TEST_F(ScriptFile, AnItemCanBeRepeatedInOneBurst) {
    auto items = Load("{\"at\": 1, \"repeat\": 20000, \"reliable\": false, \"bytes\": \"0004\"}\n");
    ASSERT_TRUE(items) << error;
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].repeat, 20000u);
    EXPECT_EQ(ToHex((*items)[0].message), "0004");
}

TEST_F(ScriptFile, ABadLineIsNamed) {
    // Each reason starts with the line number; the second case has a blank line first and so
    // expects 2. The SpawnEntity case checks the number alone, since its wording comes from the
    // encoder.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"{\"kind\": 1}\n", ":1: no \"at\""},
        {"\n{\"at\": -1, \"kind\": 1}\n", ":2: no \"at\""},
        {"[1, 2]\n", ":1: not a JSON object"},
        {"{\"at\": 1, \"kind\": \"Nope\"}\n", ":1: no \"kind\""},
        {"{\"at\": 1, \"kind\": 1, \"reliable\": 1}\n", ":1: \"reliable\""},
        {"{\"at\": 1, \"bytes\": \"00\", \"repeat\": 0}\n", ":1: \"repeat\""},
        {"{\"at\": 1, \"bytes\": \"00\", \"repeat\": -3}\n", ":1: \"repeat\""},
        {"{\"at\": 1, \"bytes\": \"00\", \"repeat\": 1.5}\n", ":1: \"repeat\""},
        {"{\"at\": 1, \"bytes\": \"00\", \"repeat\": 1000001}\n", ":1: \"repeat\""},
        {"{\"at\": 1, \"kind\": \"SpawnEntity\", \"netId\": \"x\"}\n", ":1: "},
        {"{\"at\": 1, \"bytes\": \"00\", \"after\": 3}\n", ":1: \"after\""},
        {"{\"at\": 1, \"bytes\": \"00\", \"after\": \"\"}\n", ":1: \"after\""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(c.text)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(ScriptFile, AMissingFileIsAnError) {
    // Calls LoadScript directly, because Load would create the file.
    EXPECT_FALSE(LoadScript("/nonexistent/script.jsonl", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace GameServer
