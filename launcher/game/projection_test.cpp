/*
 * Runs projections and removals on a sandbox folder and compares the resulting files and journal
 * with what is expected. Each test starts from a newly written bundle and a player's game that
 * already holds some files of the same names. Most tests then change one side, project again or
 * unproject, and check that the player's originals come through.
 */
#include "launcher/game/projection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "launcher/app/path_text.h"
#include "launcher/game/content.h"
#include "launcher/game/game_folder_fixture.h"
#include "launcher/game/journal.h"
#include "launcher/game/removal.h"

namespace projection {
namespace {

using testing_support::FolderSnapshot;
using testing_support::GameFolderFixture;
using testing_support::Sandbox;

// Compares the path exactly, with backslashes and capitals as recorded. The pointer leads into the
// journal passed in, so with a temporary journal it is good only within the same expression.
const RawFile* entry_of(const Journal& journal, const std::string& relative) {
    for (const RawFile& file : journal.files) {
        if (file.rel == relative) {
            return &file;
        }
    }
    return nullptr;
}

// Both helpers use the same bundle, game, journal and save paths, so a test can call them in turn
// to play through several sessions. The log lines of the removal are dropped.
class ProjectionTest : public testing::Test, public GameFolderFixture {
protected:
    void SetUp() override {
        write_bundle();
        write_players_game();
    }
    ProjectOutcome project() const { return project_bundle(source(), game(), journal(), saves()); }
    UnprojectOutcome unproject() const {
        return unproject_bundle(journal(), game(), source(), saves(), [](std::string_view) {});
    }
};

TEST_F(ProjectionTest, PlacesTheBundleSetsOriginalsAsideAndRecordsEverythingFirst) {
    ProjectOutcome outcome = project();
    ASSERT_TRUE(outcome.ok) << outcome.error.value_or("");
    EXPECT_FALSE(outcome.adopted);
    EXPECT_EQ(outcome.untouched, 1u);  // the identical version.dll
    EXPECT_EQ(outcome.backed_up, 2u);  // the older loader and the player's proxy
    // Thirteen files less the identical version.dll, for which plan_copies queues no job. The base
    // save is counted too, as place_saves raises the same counter.
    EXPECT_EQ(outcome.copied, 13u - 1u);

    EXPECT_EQ(read_game("red4ext/RED4ext.dll"), "loader 1.25");
    EXPECT_EQ(read_game("_vantorel_backup/red4ext/RED4ext.dll"), "loader 1.20");
    EXPECT_EQ(read_game("_vantorel_backup/bin/x64/winmm.dll"), "player's proxy");
    EXPECT_EQ(read_game("bin/x64/version.dll"), "shared library");
    EXPECT_EQ(read_game("red4ext/plugins/VantorelMP/cef/libcef.dll"), "browser");
    // The stash is used up by the run: the runtime is back in the plug-in's folder, and only the
    // parent of the stash remains.
    EXPECT_FALSE(std::filesystem::exists(game_host("_vantorel_cache/cef")));
    EXPECT_TRUE(std::filesystem::exists(game_host("_vantorel_cache")));
    EXPECT_EQ(Sandbox::read(saves_host("VantorelRP-Base/sav.dat")), "base save");

    std::optional<Journal> j = read_journal(journal());
    ASSERT_TRUE(j);
    EXPECT_FALSE(j->legacy);
    EXPECT_EQ(j->src, util::path_to_string(source()));
    // With no entry for it, the removal has no reason to touch the player's identical file.
    EXPECT_EQ(entry_of(*j, "bin\\x64\\version.dll"), nullptr);
    ASSERT_NE(entry_of(*j, "red4ext\\RED4ext.dll"), nullptr);
    EXPECT_TRUE(entry_of(*j, "red4ext\\RED4ext.dll")->backup);
    EXPECT_EQ(entry_of(*j, "red4ext\\RED4ext.dll")->sha, std::vector<std::string>{sha1_hex("loader 1.25")});
    EXPECT_FALSE(entry_of(*j, "red4ext\\plugins\\VantorelMP\\vantorel.ini")->backup);
    // red4ext\config.ini existed, so it is the player's and never a run-time left-over.
    EXPECT_EQ(*j->runtime, (std::vector<std::string>{"red4ext\\logs", "r6\\cache\\final.redscripts.modded",
                                                     "r6\\cache\\final.redscripts.ts", "r6\\cache\\modded",
                                                     "r6\\logs"}));
    // Folders that the player already had, such as red4ext, are not listed. A subfolder comes
    // before its parent, as with cybercmd and r6\config.
    EXPECT_EQ(*j->dirs, (std::vector<std::string>{"red4ext\\plugins\\VantorelMP", "red4ext\\plugins\\ArchiveXL",
                                                  "r6\\scripts\\VantorelMP", "r6\\config\\cybercmd", "r6\\config",
                                                  "r6\\config\\redsUserHints", "engine\\config\\base"}));
    EXPECT_EQ(j->saves->names, std::vector<std::string>{"VantorelRP-Base"});
    EXPECT_EQ(j->saves->dir, saves());
}

// The folder is checked along with the file: writing the save changes the folder's time, so a
// folder stamped before the copy would fail here.
TEST_F(ProjectionTest, SavesGetTheFixedTimestamp) {
    ASSERT_TRUE(project().ok);
    // 2020-01-01 00:00:00 UTC
    for (const char* relative : {"VantorelRP-Base/sav.dat", "VantorelRP-Base"}) {
        struct stat info;
        ASSERT_EQ(stat(saves_host(relative).c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, 1577836800) << relative;
        EXPECT_EQ(info.st_atime, 1577836800) << relative;
    }
}

TEST_F(ProjectionTest, ASecondProjectionCopiesOnlyTheOwnFoldersAndAddsNoDigest) {
    ASSERT_TRUE(project().ok);
    // The whole journal is compared as text, so an entry, digest or folder added by the second run
    // would show up as well.
    std::string journal_before = journal_text(*read_journal(journal()));
    ProjectOutcome again = project();
    ASSERT_TRUE(again.ok);
    // The backup exists and the loader's digest is in its entry, so the placed loader is neither
    // set aside nor moved to the kept files.
    EXPECT_EQ(again.backed_up, 0u);
    EXPECT_EQ(again.copied, 3u);  // the plug-in's two files and the script module, rebuilt every time
    EXPECT_EQ(journal_text(*read_journal(journal())), journal_before);
    EXPECT_EQ(read_game("_vantorel_backup/red4ext/RED4ext.dll"), "loader 1.20");
}

TEST_F(ProjectionTest, ABundleUpdateKeepsEveryDigestOfTheEntry) {
    ASSERT_TRUE(project().ok);
    Sandbox::write(source_host("red4ext/RED4ext.dll"), "loader 1.26");
    ASSERT_TRUE(project().ok);
    // The placed 1.25 is recognised by its recorded digest and overwritten, not kept as a file of
    // the player.
    EXPECT_EQ(read_game("red4ext/RED4ext.dll"), "loader 1.26");
    EXPECT_EQ(entry_of(*read_journal(journal()), "red4ext\\RED4ext.dll")->sha,
              (std::vector<std::string>{sha1_hex("loader 1.25"), sha1_hex("loader 1.26")}));
    UnprojectOutcome removed = unproject();
    EXPECT_TRUE(removed.clean);
    // The original from before the first projection comes back, not the 1.25 that the update
    // replaced.
    EXPECT_EQ(read_game("red4ext/RED4ext.dll"), "loader 1.20");
}

TEST_F(ProjectionTest, EmptyBundleTouchesNothing) {
    std::filesystem::remove_all(source_host());
    std::filesystem::create_directories(source_host());
    // The list names a file that the bundle does not hold, which has to count as empty and not as
    // a file that failed to copy.
    Sandbox::write(source_host("bundle-files.json"), "[\"missing.dll\"]");
    FolderSnapshot before = game_snapshot();
    ProjectOutcome outcome = project();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "empty bundle");
    EXPECT_EQ(game_snapshot(), before);
    EXPECT_FALSE(read_journal(journal()));
}

// A player changed a placed file, the removal kept it and left the original in the backup
// folder; the next projection must lose neither the original nor the player's file.
TEST_F(ProjectionTest, APlayersFileOverAKeptOriginalIsMovedAsideNotOverwritten) {
    ASSERT_TRUE(project().ok);
    put_game("red4ext/RED4ext.dll", "player's own build");
    UnprojectOutcome removed = unproject();
    ASSERT_TRUE(removed.clean);
    // The changed loader matches no recorded digest, so the removal leaves it in place. The
    // original therefore stays in the backup folder, which sets up the clash for the next
    // projection.
    EXPECT_EQ(removed.kept, 1u);
    EXPECT_EQ(read_game("_vantorel_backup/red4ext/RED4ext.dll"), "loader 1.20");

    ASSERT_TRUE(project().ok);
    EXPECT_EQ(read_game("red4ext/RED4ext.dll"), "loader 1.25");
    EXPECT_EQ(read_game("_vantorel_backup/red4ext/RED4ext.dll"), "loader 1.20");
    const std::optional<Journal> placed = read_journal(journal());
    ASSERT_TRUE(placed);
    const RawFile* loader = entry_of(*placed, "red4ext\\RED4ext.dll");
    ASSERT_NE(loader, nullptr);
    // The player's build counts as an original when it is planned. Only at the copy does the
    // existing backup send it to the kept files.
    EXPECT_TRUE(loader->backup);
    bool kept = false;
    // The folder between _kept and the relative path is named by a time stamp, so the file is
    // searched for by the start and end of its path.
    for (const auto& [path, bytes] : game_snapshot()) {
        kept |= path.starts_with("_vantorel_backup/_kept/") && path.ends_with("red4ext/RED4ext.dll") &&
                bytes == "player's own build";
    }
    EXPECT_TRUE(kept);
}

TEST_F(ProjectionTest, AStaleJournalOfAnotherGameFolderIsRemovedFirst) {
    std::string other = sandbox.root_text() + "\\old-game";
    Sandbox::write(sandbox.at("old-game/red4ext/plugins/VantorelMP/x.dll"), "old");
    Sandbox::write(sandbox.at("old-game/bin/x64/Cyberpunk2077.exe"), "game");
    // Written by hand to stand for an earlier session in another folder; the journal path is the
    // one that the projection will use.
    Journal stale;
    stale.root = other;
    stale.files = {{"red4ext\\plugins\\VantorelMP\\x.dll", false, {}}};
    ASSERT_TRUE(write_journal(journal(), stale));

    ASSERT_TRUE(project().ok);
    EXPECT_FALSE(std::filesystem::exists(sandbox.at("old-game/red4ext/plugins/VantorelMP")));
    // The game's own program is not in the stale journal, so cleaning the old folder must leave it
    // there.
    EXPECT_TRUE(std::filesystem::exists(sandbox.at("old-game/bin/x64/Cyberpunk2077.exe")));
    EXPECT_EQ(read_journal(journal())->root, game());
}

TEST_F(ProjectionTest, AStaleJournalThatCannotBeRemovedStopsBeforeAnythingChanges) {
    // Putting a folder where the journal lists a file makes the removal report that the old game
    // folder is not clean.
    Sandbox::write(sandbox.at("old-game/red4ext/plugins/VantorelMP/x.dll/inner"), "a folder where a file was placed");
    Journal stale;
    stale.root = sandbox.root_text() + "\\old-game";
    stale.files = {{"red4ext\\plugins\\VantorelMP\\x.dll", false, {}}};
    ASSERT_TRUE(write_journal(journal(), stale));
    FolderSnapshot before = game_snapshot();

    ProjectOutcome outcome = project();
    EXPECT_EQ(outcome.error, "previous game folder is not clean");
    // open_journal gives up before it stashes the browser runtime, so even that step must not have
    // happened.
    EXPECT_EQ(game_snapshot(), before);
}

// Own folders without a journal: an earlier install whose record was lost.
TEST_F(ProjectionTest, AnInstallWithoutAJournalIsAdoptedAndPlayersIdenticalFilesSurviveItsRemoval) {
    // A file in an own folder is what makes open_journal adopt the install, as no journal exists.
    put_game("red4ext/plugins/VantorelMP/Vantorel.Red4Ext.dll", "older plug-in");
    put_game("red4ext/plugins/ArchiveXL/ArchiveXL.dll", "archive loader");  // the player's, same bytes
    ProjectOutcome outcome = project();
    ASSERT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.adopted);
    std::optional<Journal> j = read_journal(journal());
    EXPECT_EQ(j->legacy, true);
    // Adoption must not claim a file merely because its bytes equal the bundle's; with an entry,
    // the removal below would delete it.
    EXPECT_EQ(entry_of(*j, "red4ext\\plugins\\ArchiveXL\\ArchiveXL.dll"), nullptr);

    ASSERT_TRUE(unproject().clean);
    EXPECT_EQ(read_game("red4ext/plugins/ArchiveXL/ArchiveXL.dll"), "archive loader");
    EXPECT_EQ(read_game("red4ext/RED4ext.dll"), "loader 1.20");
    EXPECT_EQ(read_game("red4ext/config.ini"), "[loader]\nconsole=true\n");
    EXPECT_FALSE(std::filesystem::exists(game_host("red4ext/plugins/VantorelMP")));
}

}  // namespace
}  // namespace projection
