/*
 * Checks read_journal and write_journal against a real file inside a sandbox folder. A test either
 * plants raw JSON with store and inspects the Journal that comes back, or writes a Journal and
 * compares the raw bytes from stored. Between them the tests fix the exact text on disk, the
 * defaults, which odd values are tolerated, which documents are rejected whole, and which single
 * entries are dropped.
 */
#include "launcher/game/journal.h"

#include <gtest/gtest.h>

#include "launcher/testing/sandbox.h"

namespace projection {
namespace {

using testing_support::Sandbox;

class JournalTest : public testing::Test {
protected:
    Sandbox sandbox;
    // The Windows spelling of the file, for the code under test. store and stored reach the same
    // file through the sandbox's own path, so the three must be changed together.
    std::string path() const { return sandbox.root_text() + "\\data\\installed-rp.json"; }
    void store(const std::string& text) const { Sandbox::write(sandbox.at("data/installed-rp.json"), text); }
    std::string stored() const { return Sandbox::read(sandbox.at("data/installed-rp.json")); }
};

TEST_F(JournalTest, FullJournalRoundTripsAndIsWrittenWithOneSpaceIndentInKeyOrder) {
    Journal journal;
    journal.legacy = true;
    journal.root = "C:\\Games\\Cyberpunk 2077";
    journal.src = "C:\\Launcher\\resources\\mod";
    journal.created = "2026-12-13T20:47:27.123Z";
    // The second entry has no backup and no hashes. In the expected text its "backup" key is
    // missing while "sha" stays as an empty list, so absence is how false is written.
    journal.files = {{"red4ext\\RED4ext.dll", true, {"aa", "bb"}}, {"r6\\scripts\\VantorelMP\\a.reds", false, {}}};
    journal.dirs = std::vector<std::string>{"r6\\scripts\\VantorelMP"};
    // A list that is set but empty is written as "runtime": [], unlike an unset one, whose key is
    // left out.
    journal.runtime = std::vector<std::string>{};
    journal.trees = std::vector<std::string>{"red4ext\\plugins\\VantorelMP"};
    journal.saves = Saves{"C:\\Saves", {"VantorelRP-Base"}};

    ASSERT_TRUE(write_journal(path(), journal));
    // The match is byte for byte, so a trailing newline would already fail it. Backslashes are
    // doubled twice here, once for JSON and once for the C++ literal.
    EXPECT_EQ(stored(),
              "{\n \"version\": 1,\n \"legacy\": true,\n \"root\": \"C:\\\\Games\\\\Cyberpunk 2077\",\n"
              " \"src\": \"C:\\\\Launcher\\\\resources\\\\mod\",\n \"created\": \"2026-12-13T20:47:27.123Z\",\n"
              " \"files\": [\n  {\n   \"rel\": \"red4ext\\\\RED4ext.dll\",\n   \"backup\": true,\n"
              "   \"sha\": [\n    \"aa\",\n    \"bb\"\n   ]\n  },\n  {\n"
              "   \"rel\": \"r6\\\\scripts\\\\VantorelMP\\\\a.reds\",\n   \"sha\": []\n  }\n ],\n"
              " \"dirs\": [\n  \"r6\\\\scripts\\\\VantorelMP\"\n ],\n \"runtime\": [],\n"
              " \"trees\": [\n  \"red4ext\\\\plugins\\\\VantorelMP\"\n ],\n"
              " \"saves\": {\n  \"dir\": \"C:\\\\Saves\",\n  \"names\": [\n   \"VantorelRP-Base\"\n  ]\n }\n}");

    std::optional<Journal> read = read_journal(path());
    ASSERT_TRUE(read);
    EXPECT_EQ(journal_text(*read), stored());
    EXPECT_TRUE(read->refused.empty());
}

TEST_F(JournalTest, MinimalJournalReadsWithDefaultsAndWritesBackWithoutOptionalKeys) {
    store(R"({"root":"C:\\G","files":[{"rel":"a.txt","backup":false}]})");
    std::optional<Journal> journal = read_journal(path());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->version, 1);
    EXPECT_FALSE(journal->legacy);
    EXPECT_EQ(journal->src, "");
    EXPECT_EQ(journal->created, "");
    // Unset is not the same as empty: these four must stay without a value, or their keys would
    // appear in the text written back below.
    EXPECT_FALSE(journal->dirs || journal->runtime || journal->trees || journal->saves);
    ASSERT_EQ(journal->files.size(), 1u);
    EXPECT_FALSE(journal->files[0].backup);

    ASSERT_TRUE(write_journal(path(), *journal));
    // "version", "src" and "created" are written even though the input lacked them, while a false
    // "legacy" or "backup" is left out.
    EXPECT_EQ(stored(),
              "{\n \"version\": 1,\n \"root\": \"C:\\\\G\",\n \"src\": \"\",\n \"created\": \"\",\n"
              " \"files\": [\n  {\n   \"rel\": \"a.txt\",\n   \"sha\": []\n  }\n ]\n}");
}

TEST_F(JournalTest, LooseValuesReadAsTheirMeaning) {
    // Truthiness decides "backup": "yes" gives true, "" and null give false. A "sha" that is not a
    // list reads as empty, and inside a list the non-strings are skipped, so ["abc",3,null,"def"]
    // keeps two hashes.
    store(R"({"root":"C:\\G","version":7,"saves":null,"dirs":null,"trees":[],"files":[
        {"rel":"one","backup":"yes","sha":"abc"},
        {"rel":"two","backup":"","sha":["abc",3,null,"def"]},
        {"rel":"three","backup":null}]})");
    std::optional<Journal> journal = read_journal(path());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->version, 7);
    EXPECT_FALSE(journal->saves);
    EXPECT_FALSE(journal->dirs);
    ASSERT_TRUE(journal->trees);
    EXPECT_TRUE(journal->trees->empty());
    ASSERT_EQ(journal->files.size(), 3u);
    EXPECT_TRUE(journal->files[0].backup);
    EXPECT_TRUE(journal->files[0].sha.empty());
    EXPECT_FALSE(journal->files[1].backup);
    EXPECT_EQ(journal->files[1].sha, (std::vector<std::string>{"abc", "def"}));
    EXPECT_FALSE(journal->files[2].backup);
}

TEST_F(JournalTest, UnusableFilesReadAsNoJournal) {
    // Each text breaks one demand: a non-empty string "root", a "files" array, a "rel" in each
    // entry. A wrong type in "dirs", "version" or "saves" also spoils the whole document, whereas
    // null for "dirs" or "saves" merely reads as unset.
    const char* cases[] = {
        "",
        "not json",
        "[]",
        R"({"files":[]})",
        R"({"root":"C:\\G"})",
        R"({"root":"","files":[]})",
        R"({"root":"C:\\G","files":null})",
        R"({"root":"C:\\G","files":{}})",
        R"({"root":5,"files":[]})",
        R"({"root":"C:\\G","files":[{"backup":true}]})",
        R"({"root":"C:\\G","files":[],"dirs":"r6"})",
        R"({"root":"C:\\G","files":[],"version":"1"})",
        R"({"root":"C:\\G","files":[],"saves":[]})",
    };
    for (const char* text : cases) {
        store(text);
        EXPECT_FALSE(read_journal(path())) << text;
    }
    EXPECT_FALSE(read_journal(sandbox.root_text() + "\\missing.json"));
}

// The journal lies in the launcher's data folder, but a game folder's mod or a hand edit can
// change it: an entry that would reach outside the game folder is never acted on.
TEST_F(JournalTest, EntriesThatLeaveTheGameFolderAreRefusedAndNotWrittenBack) {
    store(R"({"root":"C:\\G","files":[
        {"rel":"..\\..\\Windows\\system32\\kernel32.dll","sha":[]},
        {"rel":"C:\\Users\\me\\Documents","sha":[]},
        {"rel":"\\\\server\\share\\x","sha":[]},
        {"rel":"r6/scripts//VantorelMP/a.reds","sha":[]}],
        "trees":["red4ext\\plugins\\VantorelMP","..\\.."],
        "dirs":["D:\\"],"runtime":["/etc"],
        "saves":{"dir":"C:\\Saves","names":["VantorelRP-Base","..\\..\\Documents","a\\b"]}})");
    std::optional<Journal> journal = read_journal(path());
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->files.size(), 1u);
    // The accepted entry comes back in normal form: forward slashes turned and the doubled one
    // collapsed.
    EXPECT_EQ(journal->files[0].rel, "r6\\scripts\\VantorelMP\\a.reds");
    EXPECT_EQ(*journal->trees, std::vector<std::string>{"red4ext\\plugins\\VantorelMP"});
    // Losing its only entry leaves the list present but empty, not unset.
    EXPECT_TRUE(journal->dirs->empty());
    EXPECT_TRUE(journal->runtime->empty());
    EXPECT_EQ(journal->saves->names, std::vector<std::string>{"VantorelRP-Base"});
    // Three files, one tree, one dir, one runtime entry and two save names make eight.
    EXPECT_EQ(journal->refused.size(), 8u);

    ASSERT_TRUE(write_journal(path(), *journal));
    EXPECT_EQ(stored().find(".."), std::string::npos);
}

TEST_F(JournalTest, FailedWriteLeavesThePreviousJournal) {
    store(R"({"root":"C:\\G","files":[]})");
    // A folder where the temporary file would go makes the write fail before the rename.
    std::filesystem::create_directories(sandbox.at("data/installed-rp.json.tmp"));
    Journal journal;
    journal.root = "C:\\Other";
    EXPECT_FALSE(write_journal(path(), journal));
    // The old root must still be readable, which shows that the target is not touched before the
    // temporary file is complete.
    EXPECT_EQ(read_journal(path())->root, "C:\\G");
}

}  // namespace
}  // namespace projection
