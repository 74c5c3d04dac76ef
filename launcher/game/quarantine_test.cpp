/*
 * Exercises parking and restoring on a made-up game folder: which items conflict, a round trip
 * compared by snapshots, collisions, a lost manifest, two runs in a row and a manifest whose paths
 * lead outside. SetUp writes the player's game before each test, which then changes files, parks
 * or restores. Checks look at the folder, at the manifest and at the log lines that the restore
 * helper collects in `lines`.
 */
#include "launcher/game/quarantine.h"

#include <gtest/gtest.h>

#include "launcher/game/game_folder_fixture.h"
#include "launcher/game/quarantine_manifest.h"

namespace quarantine {
namespace {

using testing_support::FolderSnapshot;
using testing_support::GameFolderFixture;
using testing_support::Sandbox;

class QuarantineTest : public testing::Test, public GameFolderFixture {
protected:
    void SetUp() override { write_players_game(); }

    // EXPECT_EQ lets the test run on after a mismatch, so an empty list must not reach names[0].
    std::string only_parking_folder() const {
        std::vector<std::string> names = has_parked(game());
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? "" : game() + "\\_vantorel_quarantine\\" + names[0];
    }
    // The same folder as a std::filesystem path. With nothing parked the name becomes "none", so a
    // check does not land on the parking root itself.
    std::filesystem::path parking_host() const {
        std::vector<std::string> names = has_parked(game());
        return game_host("_vantorel_quarantine/" + (names.empty() ? std::string("none") : names[0]));
    }
    // Without a bundle no item is held back or dropped as a copy, so every parked item is put
    // back, merged or set aside.
    void restore(const std::optional<std::string>& bundle = std::nullopt) {
        restore_all(game(), [this](std::string_view line) { lines.emplace_back(line); }, bundle);
    }
    // Compares only the start, since messages go on with the run's name or a path that the test
    // does not fix.
    bool logged_starting(const std::string& start) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    }

    std::vector<std::string> lines;
};

TEST_F(QuarantineTest, ConflictsFollowTheTableAndOwnOrToleratedModsStay) {
    // Own and tolerated mods must stay off the list, also when spelled like `vantorelhud` or
    // `ARCHIVEXL`.
    put_game("r6/scripts/VantorelMP/a.reds", "own");
    put_game("r6/scripts/vantorelhud/b.reds", "own");
    put_game("red4ext/plugins/ARCHIVEXL/ArchiveXL.dll", "tolerated");
    put_game("archive/pc/mod/VantorelRP_ui.archive", "own");
    put_game("archive/pc/mod/VantorelRP_ui.archive.xl", "own");
    put_game("archive/pc/mod/sub/x.archive", "mod");
    put_game("bin/x64/plugins/other.asi", "asi");
    put_game("bin/x64/readme.txt", "not a plug-in");
    put_game("engine/config/platform/pc/watchdog.ini", "stays");
    put_game("r6/tweaks/t.yaml", "tweak");
    std::vector<std::string> conflicts = find_conflicts(game());
    // Within one folder the system's order holds; "sub" shares its folder with other.archive.
    auto sub = std::find(conflicts.begin(), conflicts.end(), "archive\\pc\\mod\\sub");
    ASSERT_NE(sub, conflicts.end());
    conflicts.erase(sub);
    // Nine remain: seven from the game that SetUp wrote, plus other.asi and t.yaml from above.
    // Both entries of bin\x64\plugins come before fps.asi because that folder precedes bin\x64 in
    // the table.
    EXPECT_EQ(conflicts, (std::vector<std::string>{
                             "bin\\x64\\plugins\\cyber_engine_tweaks", "bin\\x64\\plugins\\other.asi",
                             "bin\\x64\\fps.asi", "r6\\scripts\\Foo", "red4ext\\plugins\\Bar",
                             "archive\\pc\\mod\\other.archive", "r6\\tweaks\\t.yaml", "mods\\SomeMod",
                             "engine\\config\\platform\\pc\\user.ini"}));
}

TEST_F(QuarantineTest, NoConflictsMeansNoParkingFolder) {
    // Clears what SetUp wrote, as that game has conflicts of its own.
    std::filesystem::remove_all(game_host());
    put_game("bin/x64/Cyberpunk2077.exe", "game");
    util::Result<QuarantineOutcome> outcome = quarantine_conflicts(game());
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome.value().ok);
    EXPECT_EQ(outcome.value().moved, 0u);
    // Nothing to park must leave no trace, not even an empty parking root.
    EXPECT_FALSE(std::filesystem::exists(game_host("_vantorel_quarantine")));
}

TEST_F(QuarantineTest, ParkAndRestoreGiveBackTheGameFolderByteForByte) {
    FolderSnapshot before = game_snapshot();
    util::Result<QuarantineOutcome> outcome = quarantine_conflicts(game());
    ASSERT_TRUE(outcome);
    // Seven items of the player's game conflict. Codeware and rendering.ini, checked below, lie in
    // the same container folders but have to stay where they are.
    EXPECT_EQ(outcome.value().moved, 7u);
    EXPECT_FALSE(std::filesystem::exists(game_host("r6/scripts/Foo")));
    EXPECT_EQ(read_game("red4ext/plugins/Codeware/Codeware.dll"), "codeware");
    EXPECT_EQ(read_game("engine/config/platform/pc/rendering.ini"), "[rendering]");

    std::optional<Manifest> manifest = read_manifest(only_parking_folder() + "\\manifest.json");
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->moves.size(), 7u);
    EXPECT_EQ(manifest->moves[0].rel, "bin\\x64\\plugins\\cyber_engine_tweaks");
    EXPECT_EQ(manifest->moves[0].to, "files\\bin\\x64\\plugins\\cyber_engine_tweaks");
    EXPECT_EQ(manifest->moves[6].rel, "engine\\config\\platform\\pc\\user.ini");
    EXPECT_EQ(manifest->root, game());
    // Reads the raw text, because read_manifest would accept any layout. Pinned here are the
    // two-space indentation, `created` first and as text, and no line end after the last brace.
    std::string text = Sandbox::read(parking_host() / "manifest.json");
    EXPECT_TRUE(text.starts_with("{\n  \"created\": \"")) << text;
    EXPECT_EQ(text.back(), '}');

    restore();
    EXPECT_EQ(game_snapshot(), before);
    EXPECT_TRUE(logged_starting("restore: 1/1 quarantine folders"));
}

TEST_F(QuarantineTest, AParkedModThatNowCollidesGoesToTheConflictsFolder) {
    ASSERT_TRUE(quarantine_conflicts(game()));
    // Noted before the restore: afterwards has_parked is empty, yet the conflicts path below needs
    // the name.
    std::string stamp = has_parked(game())[0];
    // Foo exists on both sides with a different foo.reds, so merge leaves 1 file and the parked
    // Foo is set aside. The parked info.json equals the one put back here and is simply deleted.
    put_game("r6/scripts/Foo/foo.reds", "the player's new version");
    put_game("mods/SomeMod/info.json", "{}");  // the same file is back
    restore();
    EXPECT_EQ(read_game("r6/scripts/Foo/foo.reds"), "the player's new version");
    EXPECT_EQ(read_game("_vantorel_quarantine/_conflicts/" + stamp + "/r6/scripts/Foo/foo.reds"), "foo");
    EXPECT_EQ(read_game("mods/SomeMod/info.json"), "{}");
    // The conflicts folder still exists below the parking root, but must not count as a parking
    // folder.
    EXPECT_TRUE(has_parked(game()).empty());
    EXPECT_TRUE(logged_starting("restore: r6\\scripts\\Foo already exists and differs, 1 parked file(s) moved to "));
}

TEST_F(QuarantineTest, ALostManifestIsRebuiltFromTheFiles) {
    FolderSnapshot before = game_snapshot();
    ASSERT_TRUE(quarantine_conflicts(game()));
    // Only the record goes. The tree below "files" still mirrors the game folder, which is enough
    // for moves_from_files to find each item's place.
    std::filesystem::remove(parking_host() / "manifest.json");
    restore();
    EXPECT_EQ(game_snapshot(), before);
    EXPECT_TRUE(logged_starting("restore: manifest of "));
}

TEST_F(QuarantineTest, RebuiltMovesAreOnePerItemInsideTheContainers) {
    // Foo is one move despite its nested folder, x.asi lies directly in a container, and
    // bin\x64\plugins is entered because it is a container inside another one.
    Sandbox::write(sandbox.at("p/files/r6/scripts/Foo/a/b.reds"), "x");
    Sandbox::write(sandbox.at("p/files/bin/x64/x.asi"), "x");
    Sandbox::write(sandbox.at("p/files/bin/x64/plugins/cyber_engine_tweaks/init.lua"), "x");
    std::vector<Move> moves = moves_from_files(sandbox.root_text() + "\\p");
    std::vector<std::string> rels;
    for (const Move& move : moves) {
        EXPECT_EQ(move.to, "files\\" + move.rel);
        rels.push_back(move.rel);
    }
    // The walk follows the order of the folder listing, which the test does not rely on.
    std::sort(rels.begin(), rels.end());
    EXPECT_EQ(rels, (std::vector<std::string>{"bin\\x64\\plugins\\cyber_engine_tweaks", "bin\\x64\\x.asi",
                                              "r6\\scripts\\Foo"}));
}

TEST_F(QuarantineTest, TwoParkingRunsAreRestoredOldestFirstAndTheRootGoes) {
    FolderSnapshot before = game_snapshot();
    ASSERT_TRUE(quarantine_conflicts(game()));
    put_game("r6/scripts/Later/x.reds", "installed between two runs");
    // The expected state is the first snapshot plus the later mod. A new snapshot would not do,
    // because the first run's items are parked at this point. Folders are keys with a trailing
    // slash and an empty value.
    before = [&] {
        FolderSnapshot expected = before;
        expected["r6/scripts/Later/"] = "";
        expected["r6/scripts/Later/x.reds"] = "installed between two runs";
        return expected;
    }();
    ASSERT_TRUE(quarantine_conflicts(game()));
    // Each run needs a folder of its own, even when two follow each other at once.
    EXPECT_EQ(has_parked(game()).size(), 2u);
    restore();
    EXPECT_EQ(game_snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(game_host("_vantorel_quarantine")));
}

// The manifest lies in the game folder, where any mod or installer can write.
TEST_F(QuarantineTest, ACraftedManifestCannotMoveOrDeleteAnythingOutside) {
    Sandbox::write(sandbox.at("precious/keep.txt"), "keep");
    ASSERT_TRUE(quarantine_conflicts(game()));
    std::string folder = only_parking_folder();
    // Each entry breaks out in another way: `rel` climbs up, `to` climbs up directly or from
    // inside "files", `rel` is absolute, `to` starts with a drive with or without a backslash, and
    // the last `to` stays in the parking folder but outside "files".
    Manifest crafted{util::Json("crafted"), game(),
                     {{"..\\precious", "files\\r6\\scripts\\Foo"},
                      {"r6\\scripts\\VantorelMP", "..\\..\\..\\precious"},
                      {"r6\\scripts\\VantorelMP", "files\\..\\..\\..\\precious"},
                      {sandbox.root_text() + "\\precious", "files\\mods\\SomeMod"},
                      {"r6\\scripts\\X", "C:\\precious"},
                      {"r6\\scripts\\Y", "D:precious"},
                      {"r6\\scripts\\Z", "manifest.json"}}};
    ASSERT_TRUE(write_manifest(folder + "\\manifest.json", crafted));
    // With a bundle given, entries that name VantorelMP could come to the step that deletes parked
    // copies, so their paths have to be refused before it.
    Sandbox::write(source_host("r6/scripts/VantorelMP/x.reds"), "bundle");
    restore(source());
    EXPECT_EQ(Sandbox::read(sandbox.at("precious/keep.txt")), "keep");
    EXPECT_FALSE(std::filesystem::exists(sandbox.at("precious/foo.reds")));
    // Foo stays parked, since the entry that names it was refused for its `rel`.
    EXPECT_TRUE(std::filesystem::exists(parking_host() / "files/r6/scripts/Foo/foo.reds"));
    EXPECT_TRUE(logged_starting("restore failed ..\\precious from "));
    std::optional<Manifest> kept = read_manifest(folder + "\\manifest.json");
    ASSERT_TRUE(kept);
    // A refused move counts as an error and errors stay listed, so all seven entries are written
    // back.
    EXPECT_EQ(kept->moves.size(), crafted.moves.size());
}

}  // namespace
}  // namespace quarantine
