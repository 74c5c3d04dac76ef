/*
 * Plays whole rounds of placing and removing a bundle in a sandbox and compares the folders, the
 * outcome's counts, the journal and the log lines. project() places the bundle and writes the
 * journal; a test then alters the game, the journal or the file system's answers and calls
 * unproject(). Several tests check that files of the player or of other mods survive, others that
 * a failed removal can be repeated.
 */
#include "launcher/game/removal.h"

#include <gtest/gtest.h>

#include "launcher/game/game_folder_fixture.h"
#include "launcher/game/journal.h"
#include "launcher/game/projection.h"
#include "platform/win/file_faults.h"

namespace projection {
namespace {

using testing_support::FolderSnapshot;
using testing_support::GameFolderFixture;
using testing_support::Sandbox;

// Every test starts with a bundle to place and a player's game that already has files of its own.
// The log lines of the latest unproject() call are kept for logged().
class RemovalTest : public testing::Test, public GameFolderFixture {
protected:
    void SetUp() override {
        write_bundle();
        write_players_game();
    }
    // The hook is global to the process, so it is cleared here even when a failed assertion ends a
    // test before its own reset.
    void TearDown() override { Win::SetFileChangeHook(nullptr); }

    // ASSERT_TRUE leaves only this helper: a failed placement is recorded, but the calling test
    // goes on.
    void project() const { ASSERT_TRUE(project_bundle(source(), game(), journal(), saves()).ok); }
    UnprojectOutcome unproject() {
        // Cleared on each call, so a test that removes twice sees only the second run's lines.
        lines.clear();
        return unproject_bundle(journal(), game(), source(), saves(),
                                [this](std::string_view line) { lines.emplace_back(line); });
    }
    std::filesystem::path journal_host() const { return sandbox.at("appdata/Vantorel Vovezazid ER/installed-rp.json"); }
    // Compares whole lines, so a text with anything added at its end does not match.
    bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    std::vector<std::string> lines;
};

TEST_F(RemovalTest, PlacementThenRemovalGivesBackTheFoldersByteForByte) {
    // Both snapshots are taken before the placement, so files left over by it or by the session
    // would show up as differences.
    FolderSnapshot game_before = game_snapshot();
    FolderSnapshot saves_before = saves_snapshot();
    project();
    play_session();

    UnprojectOutcome outcome = unproject();
    EXPECT_TRUE(outcome.clean);
    EXPECT_FALSE(outcome.nothing_installed);
    // The bundle replaces two files the player already had, winmm.dll and RED4ext.dll, and both
    // come back from the backup folder.
    EXPECT_EQ(outcome.restored, 2u);
    EXPECT_EQ(outcome.kept, 0u);
    EXPECT_EQ(outcome.left, 0u);
    EXPECT_EQ(game_snapshot(), game_before);
    EXPECT_EQ(saves_snapshot(), saves_before);
    EXPECT_FALSE(std::filesystem::exists(journal_host()));
    EXPECT_FALSE(read_journal(journal()));
}

// With no journal and no game folder there is nothing to lock or stash, so the call goes straight
// to the empty outcome.
TEST_F(RemovalTest, NothingInstalledIsCleanAndSilent) {
    UnprojectOutcome outcome = unproject_bundle(journal(), std::nullopt, std::nullopt, std::nullopt,
                                                [this](std::string_view line) { lines.emplace_back(line); });
    EXPECT_TRUE(outcome.clean);
    EXPECT_TRUE(outcome.nothing_installed);
    EXPECT_TRUE(lines.empty());
}

// Own folders in place but no journal: a launcher that lost its record. Own files go whatever
// their content; files outside the own folders are the player's, even when they equal the bundle's.
TEST_F(RemovalTest, AnInstallWithoutAJournalIsAdoptedAndRemoved) {
    put_game("red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll", "an older plug-in");
    put_game("r6/scripts/VantorelMP/Core.reds", "older scripts");
    put_game("red4ext/plugins/ArchiveXL/ArchiveXL.dll", "archive loader");
    UnprojectOutcome outcome = unproject();
    EXPECT_TRUE(outcome.clean);
    EXPECT_FALSE(outcome.nothing_installed);
    // The two files in own folders are adopted and deleted; ArchiveXL.dll is not among them and
    // stays.
    EXPECT_EQ(outcome.deleted, 2u);
    EXPECT_TRUE(logged("unproject: install without a journal found in " + game() + ", adopted 2 files"));
    EXPECT_FALSE(std::filesystem::exists(game_host("red4ext/plugins/VantorelMP")));
    EXPECT_FALSE(std::filesystem::exists(game_host("r6/scripts/VantorelMP")));
    EXPECT_EQ(read_game("red4ext/plugins/ArchiveXL/ArchiveXL.dll"), "archive loader");
    EXPECT_EQ(read_game("red4ext/config.ini"), "[loader]\nconsole=true\n");
    EXPECT_FALSE(read_journal(journal()));
}

TEST_F(RemovalTest, ChangedFilesAreKeptWithTheirOriginalsAndTheRestIsStillRemoved) {
    project();
    put_game("bin/x64/winmm.dll", "player replaced it");             // had an original
    put_game("engine/config/base/scripts.ini", "player edited it");  // had none
    put_game("red4ext/plugins/VantorelMP/vantorel.ini", "own files go whatever they hold");

    UnprojectOutcome outcome = unproject();
    // Kept files do not make the removal unclean: their entries are settled, and the journal goes.
    EXPECT_TRUE(outcome.clean);
    EXPECT_EQ(outcome.kept, 2u);
    EXPECT_EQ(read_game("bin/x64/winmm.dll"), "player replaced it");
    // The original remains in the backup folder, since moving it back would overwrite the player's
    // new file.
    EXPECT_EQ(read_game("_vantorel_backup/bin/x64/winmm.dll"), "player's proxy");
    EXPECT_EQ(read_game("engine/config/base/scripts.ini"), "player edited it");
    EXPECT_EQ(read_game("red4ext/RED4ext.dll"), "loader 1.20");
    EXPECT_FALSE(std::filesystem::exists(game_host("red4ext/plugins/VantorelMP")));
    EXPECT_TRUE(logged("unproject: bin\\x64\\winmm.dll was changed by someone else, kept as is, the original stays in "
                       "_vantorel_backup"));
    EXPECT_TRUE(logged("unproject: engine\\config\\base\\scripts.ini was changed by someone else, kept as is"));
}

// Covers the two halves of an entry with a backup. When the placed file is missing, the original
// is still moved back; when the original is missing, the placed file is left, as deleting it would
// leave nothing there.
TEST_F(RemovalTest, DeletedPlacedFileGetsItsOriginalBackAndAVanishedOriginalLeavesTheFile) {
    project();
    std::filesystem::remove(game_host("red4ext/RED4ext.dll"));
    std::filesystem::remove(game_host("_vantorel_backup/bin/x64/winmm.dll"));
    UnprojectOutcome outcome = unproject();
    EXPECT_TRUE(outcome.clean);
    EXPECT_EQ(read_game("red4ext/RED4ext.dll"), "loader 1.20");
    EXPECT_EQ(read_game("bin/x64/winmm.dll"), "loader proxy");
    // One backup was restored and the other was deleted above, so the folder is empty and gets
    // pruned.
    EXPECT_FALSE(std::filesystem::exists(game_host("_vantorel_backup")));
}

TEST_F(RemovalTest, ALockedFileStaysInTheJournalAndEverythingElseGoes) {
    project();
    play_session();
    // Refuses only the deletion of this one file, as Windows does while a program holds it open;
    // other changes go through.
    Win::SetFileChangeHook([](Win::FileChange change, std::string_view path) {
        bool locked = path.ends_with("ArchiveXL.dll") && change == Win::FileChange::DeleteFile;
        return locked ? Win::ERROR_SHARING_VIOLATION : Win::ERROR_SUCCESS;
    });
    UnprojectOutcome outcome = unproject();
    // Cleared before the second removal, which has to succeed on the same file.
    Win::SetFileChangeHook(nullptr);
    EXPECT_FALSE(outcome.clean);
    // Only the entry that failed is written back, while the steps after it still ran, as the
    // checks on the loading archive and the logs show.
    EXPECT_EQ(outcome.left, 1u);
    std::optional<Journal> left = read_journal(journal());
    ASSERT_TRUE(left);
    ASSERT_EQ(left->files.size(), 1u);
    EXPECT_EQ(left->files[0].rel, "red4ext\\plugins\\ArchiveXL\\ArchiveXL.dll");
    EXPECT_FALSE(std::filesystem::exists(game_host("archive/pc/mod/VantorelRP_loading.archive")));
    EXPECT_FALSE(std::filesystem::exists(game_host("red4ext/logs")));
    EXPECT_EQ(read_game("red4ext/RED4ext.dll"), "loader 1.20");

    UnprojectOutcome retried = unproject();
    EXPECT_TRUE(retried.clean);
    // The second run works from the shortened journal, so it deletes just the one file and then
    // the folder that the library had kept alive.
    EXPECT_EQ(retried.deleted, 1u);
    EXPECT_FALSE(std::filesystem::exists(game_host("red4ext/plugins/ArchiveXL")));
}

TEST_F(RemovalTest, CreatedPluginFoldersGoUnlessSomeonePutALibraryIntoThem) {
    Sandbox::write(source_host("red4ext/plugins/Helper/Helper.dll"), "helper");
    Sandbox::write(source_host("red4ext/plugins/Other/Other.dll"), "other");
    std::string list = Sandbox::read(source_host("bundle-files.json"));
    // Overwrites the closing bracket of the JSON array with a comma so that two more entries and a
    // new bracket can follow.
    list.back() = ',';
    Sandbox::write(source_host("bundle-files.json"),
                   list + "\"red4ext/plugins/Helper/Helper.dll\",\"red4ext/plugins/Other/Other.dll\"]");
    project();
    // Upper-case extensions here and on foreign.DLL show that the comparison ignores case. The
    // foreign library lies one folder deeper, so it is found only by looking through subfolders.
    put_game("red4ext/plugins/Helper/Helper.LOG", "log");
    put_game("red4ext/plugins/Helper/settings.ini", "ini");
    put_game("red4ext/plugins/Other/sub/foreign.DLL", "someone's library");

    ASSERT_TRUE(unproject().clean);
    EXPECT_FALSE(std::filesystem::exists(game_host("red4ext/plugins/Helper")));
    EXPECT_EQ(read_game("red4ext/plugins/Other/sub/foreign.DLL"), "someone's library");
    // The bundle's own library is still deleted; only the folder stays, for the sake of the
    // foreign one.
    EXPECT_FALSE(std::filesystem::exists(game_host("red4ext/plugins/Other/Other.dll")));
}

TEST_F(RemovalTest, AJournalWhoseGameFolderIsGoneIsDroppedAndItsSaveRemoved) {
    project();
    std::filesystem::remove_all(game_host());
    UnprojectOutcome outcome = unproject();
    EXPECT_TRUE(outcome.clean);
    // The save lies outside the game folder, so it is removed although that folder is gone, while
    // the player's own save is left.
    EXPECT_FALSE(std::filesystem::exists(saves_host("VantorelRP-Base")));
    EXPECT_TRUE(std::filesystem::exists(saves_host("ManualSave-1")));
    EXPECT_FALSE(read_journal(journal()));
    EXPECT_TRUE(logged("unproject: game folder " + game() + " is gone, journal dropped"));
}

// Save names come from a file that others can change: only names directly inside the game's
// save folder are removed, never the folder itself or anything elsewhere.
TEST_F(RemovalTest, SavesAreRemovedOnlyInsideTheGamesSaveFolder) {
    project();
    std::optional<Journal> j = read_journal(journal());
    // The directory is the sandbox root, not saves(), so the comparison of the two folders fails
    // and the name "saves" is never joined or removed.
    j->saves = Saves{sandbox.root_text(), {"saves"}};
    ASSERT_TRUE(write_journal(journal(), *j));
    ASSERT_TRUE(unproject().clean);
    EXPECT_TRUE(std::filesystem::exists(saves_host("ManualSave-1/sav.dat")));
}

TEST_F(RemovalTest, ACraftedJournalCannotReachOutsideTheGameFolder) {
    Sandbox::write(sandbox.at("precious/keep.txt"), "keep");
    project();
    std::string escaped_root;
    // Backslashes have to be doubled to stand in a JSON string: "Z:\game" is written as
    // "Z:\\game".
    for (char c : game()) {
        escaped_root += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    // Each list gets a path that leads outside, by ".." or by a drive letter. One proper tree
    // stands among them, to show that the refused entries do not stop the rest.
    Sandbox::write(journal_host(),
                   R"({"root":")" + escaped_root + R"(","files":[{"rel":"..\\precious\\keep.txt"},
                       {"rel":"Z:\\precious\\keep.txt"}],
                       "trees":["..\\precious","..","red4ext\\plugins\\VantorelMP"],
                       "runtime":["..\\precious"],"dirs":["..\\precious"]})");
    UnprojectOutcome outcome = unproject();
    // Refused entries are dropped, not kept for another try, so the removal still ends clean.
    EXPECT_TRUE(outcome.clean);
    EXPECT_EQ(Sandbox::read(sandbox.at("precious/keep.txt")), "keep");
    EXPECT_TRUE(logged("unproject: journal entry ..\\precious\\keep.txt refused, it leaves the game folder"));
    EXPECT_FALSE(std::filesystem::exists(game_host("red4ext/plugins/VantorelMP")));
}

}  // namespace
}  // namespace projection
