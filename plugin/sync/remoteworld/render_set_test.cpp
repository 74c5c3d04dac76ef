/*
 * Drives the render set through the remote world fixture and checks who is spawned, kept, dropped
 * or spawned again. A test announces players, runs frames, then reads the recorded script calls,
 * the log lines and the registry. Order matters: earlier passes set the counters and slots from
 * which later expectations count. The avatar record, template hash and bench switch are checked
 * beside that path.
 */
#include "plugin/sync/remoteworld/render_set.h"

#include <gtest/gtest.h>

#include "platform/engine/tweak_db.h"
#include "plugin/sync/avatars/records.h"
#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

using Testing::RemoteWorldTest;

const uint64_t kCitizen = Engine::TweakDBIdOf("Character.CitizenRichMaleCasual").value;

class RenderSetTest : public RemoteWorldTest {
protected:
    // The network ids that SpawnRemoteEntity was asked for, in order.
    std::vector<std::string> Spawned() {
        // A recorded call joins its arguments with bars, the network id first, so
        // "2|146735027262|..." gives "2". Failed spawns are listed too, since the call is what is
        // recorded.
        std::vector<std::string> ids;
        for (const std::string& call : Calls("SpawnRemoteEntity")) ids.push_back(call.substr(0, call.find('|')));
        return ids;
    }
    // The tests count passes by calls of this method, so half a second has to make exactly one
    // pass due: five calls must give missedPasses 5.
    void Pass() { Frame(0.5f); }
};

TEST(AvatarRecordTest, RecordIdsAndTemplateHashesFollowTheGamesRules) {
    // The name's length sits above the low 32 bits. This name has 33 characters: 33 * 4294967296 =
    // 141733920768, and the remaining 2665247200 is the hash part.
    EXPECT_EQ(Engine::TweakDBIdOf("Character.Player_Puppet_Photomode").value, 144399167968ull);
    EXPECT_EQ(Engine::TweakDBIdOf("Character.TPP_Player_Cutscene_Female").value, 156057476511ull);
    EXPECT_EQ(Engine::TweakDBIdOf("Character.TPP_Player_Cutscene_Male").value, 146735027262ull);
    const uint64_t plain = Engine::Fnv1a64("vantorelrp\\avatar\\look_ma.ent");
    struct Case {
        const char* path;
        uint64_t hash;
    };
    // One file written in several ways must give one hash: quotes and what follows the closing one
    // are dropped, capitals lowered, slashes turned and runs of separators joined. An empty path
    // gives 0, not the nonzero start value of FNV-1a.
    const Case cases[] = {
        {"vantorelrp\\avatar\\look_ma.ent", plain},
        {"\"VantorelRP/avatar//look_MA.ent\"", plain},
        {"'\\\\vantorelrp\\/avatar\\look_ma.ent' and more", plain},
        {"", 0},
        {"\"\"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Engine::ResourcePathHash(c.path), c.hash) << c.path;
    // Only the first 216 characters enter the hash, so the last 84 of these 300 change nothing.
    std::string longPath(300, 'a');
    EXPECT_EQ(Engine::ResourcePathHash(longPath), Engine::Fnv1a64(std::string(216, 'a')));
}

TEST_F(RenderSetTest, ACloneTakesTheSourcesFlatsAndItsOwnTemplate) {
    Engine::TweakDB& database = Engine::TweakDB::Get();
    EXPECT_FALSE(CloneAvatarRecord("Character.NoSuchSource", "Character.CloneTestA", "x\\a.ent"));
    EXPECT_TRUE(Logged("[avatar] clone Character.NoSuchSource: source record missing"));

    ASSERT_TRUE(CloneAvatarRecord("Character.Panam", "Character.CloneTestB", "vantorelrp\\avatar\\b.ent"));
    EXPECT_TRUE(Logged("[avatar] clone Character.Panam -> Character.CloneTestB: 2 flats, template vantorelrp\\avatar\\b.ent, record created"));
    Engine::TweakDBID clone = Engine::TweakDBIdOf("Character.CloneTestB");
    EXPECT_EQ(database.RecordType(clone), database.RecordType(Engine::TweakDBIdOf("Character.Panam")));
    EXPECT_EQ(database.TemplatePath(clone), Engine::ResourcePathHash("vantorelrp\\avatar\\b.ent"));
    // A flat is looked up by its record's name, a dot and its own name, so finding the source's
    // text under the clone's name shows that the flat was copied.
    const Engine::FlatValue* name = database.GetFlat(Engine::TweakDBIdOf("Character.CloneTestB.displayName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*static_cast<const Engine::String*>(name->Data()), "Panam Palmer");

    // Counted before the second call, so that a new log line of whatever wording fails the test.
    size_t lines = LogLines().size();
    EXPECT_TRUE(CloneAvatarRecord("Character.Panam", "Character.CloneTestB", "other.ent"));
    EXPECT_EQ(LogLines().size(), lines) << "an existing target is done, without a word";
}

TEST_F(RenderSetTest, TheProcesssModeClonesItsAvatarRecordsAtTheFirstUpdate) {
    Frame(0.016f);
    Engine::TweakDB& database = Engine::TweakDB::Get();
    EXPECT_EQ(database.TemplatePath(Engine::TweakDBIdOf("Character.VantorelAvatarMale")),
              Engine::ResourcePathHash("vantorelrp\\avatar\\avatar_ma.ent"));
    EXPECT_TRUE(database.HasRecord(Engine::TweakDBIdOf("Character.VantorelAvatarFemale")));
    EXPECT_FALSE(database.HasRecord(Engine::TweakDBIdOf("Character.VantorelLookMale"))) << "the mode is parts";
}

TEST_F(RenderSetTest, ProfiledAndMountedPlayersRankByTheirDistanceOthersThreeTimesFarther) {
    // The rank is the squared distance, and a player with neither profile nor mount counts nine
    // times that: 10 * 10 * 9 = 900. Player 1 therefore falls behind player 2 at 29 * 29 = 841,
    // though he stands nearer.
    Announce(1, 10, 0, 0, kCitizen);   // no profile: 900
    Announce(2, 29, 0, 0, kCitizen);   // profile: 841
    Announce(3, 31, 0, 0, kCitizen);   // profile: 961
    Announce(4, 0, 35, 0, kCitizen);   // mounted: 1225
    System().remoteProfiles[2] = 'm';
    System().remoteProfiles[3] = 'f';
    System().mountedRemotes.insert(4);
    Frame(0.016f);
    EXPECT_EQ(Spawned(), (std::vector<std::string>{"2", "1", "3", "4"}));
    std::vector<std::string> spawns = Calls("SpawnRemoteEntity");
    // The search for the bar starts at 2, behind the one that follows the one-digit id, so the cut
    // keeps the id and the record. A longer id would need another start.
    EXPECT_EQ(spawns[0].substr(0, spawns[0].find('|', 2)), "2|146735027262") << "a male profile: the male puppet";
    EXPECT_EQ(spawns[2].substr(0, spawns[2].find('|', 2)), "3|156057476511");
    EXPECT_EQ(spawns[1].substr(0, spawns[1].find('|', 2)), "1|" + std::to_string(kCitizen));
    ASSERT_TRUE(CopyOf(2));
    EXPECT_EQ(CopyOf(2)->record.value, kCitizen) << "mode parts spawns from the crowd record";
    EXPECT_EQ(CopyOf(2)->networkId, "2");
    EXPECT_EQ(Calls("OnRemoteSpawned").size(), 4u);
}

TEST_F(RenderSetTest, SixSpawnsAPassUpToTheFiftiethAndTheFiftyEightKeep) {
    for (uint64_t id = 100; id < 160; ++id) Announce(id, 20, 0, 0, kCitizen);
    Frame(0.016f);
    EXPECT_EQ(Spawned(), (std::vector<std::string>{"100", "101", "102", "103", "104", "105"}));
    // Eleven passes allow 66 spawns, more than the 60 announced, so it is the limit of 50 that
    // stops them: eight passes make 48 and the ninth adds two. Equal distances leave the ids in
    // ascending order.
    for (int pass = 0; pass < 10; ++pass) Pass();
    EXPECT_EQ(System().registry.byNetId.size(), 50u);
    EXPECT_TRUE(System().registry.byNetId.contains(149));
    EXPECT_FALSE(System().registry.byNetId.contains(150));

    // The player walks off: the ranking turns round, ids 100 to 159 now rank by distance.
    for (uint64_t id = 100; id < 160; ++id) System().registry.known.at(id).x = 20.0f + static_cast<float>(id - 100);
    Pass();
    EXPECT_EQ(System().registry.byNetId.size(), 50u) << "indexes 50 to 57 keep what they have";
    // Now the highest id is nearest and the index is 159 - id: 159 leads at 0, 109 stands at 50,
    // 102 at 57 and 101 at 58. Hence only 100 and 101 lose their entities.
    for (uint64_t id = 100; id < 160; ++id) System().registry.known.at(id).x = 20.0f + static_cast<float>(160 - id);
    Pass();
    for (uint64_t id = 100; id < 102; ++id) EXPECT_FALSE(System().registry.byNetId.contains(id)) << id << " at index 58+";
    for (uint64_t id = 102; id < 110; ++id) EXPECT_TRUE(System().registry.byNetId.contains(id)) << id << " at index 50-57";
}

TEST_F(RenderSetTest, TheCarThePlayerSitsInIsNeverDestroyed) {
    for (uint64_t id = 200; id < 260; ++id) Announce(id, 5, 0, 0, kCitizen);
    // Eleven passes at six spawns each fill the 50 places before the car is announced.
    for (int pass = 0; pass < 11; ++pass) Pass();
    // A car far away that the player sits in, known to the registry only by its index.
    Announce(300, 900, 0, 0, kCitizen);
    Engine::Handle<Engine::Entity> car = Engine::AddWorldEntity({7777}, {900, 0, 0, 1});
    // Entered by hand, so the car counts as spawned without a spawn call; at index 60 nothing but
    // the seat can keep it.
    System().registry.byNetId[300] = car->entityId;
    scripts_.SetLocalSeat(car->entityId);
    Pass();
    EXPECT_TRUE(System().registry.byNetId.contains(300)) << "index 60, but the seat";
    System().registry.remoteEntities.insert(car->entityId);
    System().registry.entityByNetId[300] = car->entityId;
    // The other sixty come nearer still, so distance alone would leave the car last.
    for (uint64_t id = 200; id < 260; ++id) System().registry.known.at(id).x = 1;
    Pass();
    EXPECT_TRUE(System().registry.byNetId.contains(300)) << "the seat ranks first";
}

TEST_F(RenderSetTest, AVanishedEntityIsSpawnedAgainAfterGrowingPauses) {
    Announce(5, 3, 0, 0, kCitizen);
    Frame(0.016f);
    Engine::EntityID first = System().registry.byNetId.at(5);
    // The handle keeps the object alive after its removal from the world, so the same entity can
    // be put back under its old id.
    Engine::Handle<Engine::Entity> kept = Engine::FindWorldEntity(first);
    Engine::RemoveWorldEntity(first);
    // One pass short of the six that give the entity up.
    for (int pass = 0; pass < 5; ++pass) Pass();
    EXPECT_EQ(Sync().renderSet.lostEntities.at(5).missedPasses, 5);
    Engine::AddWorldEntity(kept);
    Pass();
    EXPECT_EQ(Sync().renderSet.lostEntities.at(5).missedPasses, 0) << "found again: both counters start over";

    Engine::RemoveWorldEntity(first);
    // The count restarts from zero, so all six misses are needed again. The sixth only takes the
    // player out of the registry; the new entity comes with the pass after it.
    for (int pass = 0; pass < 6; ++pass) Pass();
    EXPECT_TRUE(Logged("Remote entity 5 lost its game entity, spawning it again (1)"));
    EXPECT_FALSE(System().registry.byNetId.contains(5));
    Pass();
    Engine::EntityID second = System().registry.byNetId.at(5);
    EXPECT_NE(second, first);
    Engine::RemoveWorldEntity(second);
    // After one respawn the pause is twice as long: eleven misses are not enough, the twelfth
    // gives up.
    for (int pass = 0; pass < 11; ++pass) Pass();
    EXPECT_FALSE(Logged("Remote entity 5 lost its game entity, spawning it again (2)"));
    Pass();
    EXPECT_TRUE(Logged("Remote entity 5 lost its game entity, spawning it again (2)"));

    // The body is the network id 5 as eight bytes, lowest first.
    Deliver(Testing::Message(Wire::ClientBoundKind::DestroyEntity, std::vector<uint8_t>{5, 0, 0, 0, 0, 0, 0, 0}));
    System().PollMessages();
    Pass();
    EXPECT_FALSE(Sync().renderSet.lostEntities.contains(5)) << "the server destroyed it";
}

TEST_F(RenderSetTest, ASpawnMakesTheNextFrameRunAPass) {
    // Uses up the first pass, so a spawn in the 1 ms frame below can only be due to the
    // announcement.
    Frame(0.016f);
    Announce(6, 1, 1, 0, kCitizen);
    EXPECT_TRUE(Spawned().empty());
    Frame(0.001f);
    EXPECT_EQ(Spawned(), std::vector<std::string>{"6"});
}

TEST_F(RenderSetTest, AFailedSpawnRegistersNothingAndCountsAgainstThePass) {
    for (uint64_t id = 400; id < 410; ++id) Announce(id, 4, 0, 0, kCrowdRecord);  // a record the game lacks
    Frame(0.016f);
    // Ten players wait, yet only six calls are made: a failed attempt takes one of the pass's six
    // places, which keeps a missing record from causing a call for each player.
    EXPECT_EQ(Spawned().size(), 6u);
    EXPECT_TRUE(System().registry.byNetId.empty());
    // The empty id that a failed spawn leaves must not be registered, or entities without an id
    // would pass for remote ones.
    EXPECT_FALSE(System().IsRemoteEntity(Engine::EntityID{0}));
    EXPECT_TRUE(Logged("Spawning remote 400 gave no entity; a later pass tries again"));
    Pass();
    EXPECT_EQ(Spawned().size(), 12u) << "tried again";

    // With the method gone the call itself fails, which is logged differently from a call that
    // gives no entity.
    ASSERT_TRUE(scripts_.Remove("SpawnRemoteEntity"));
    Pass();
    EXPECT_TRUE(Logged("Failed to spawn entity!"));
}

TEST_F(RenderSetTest, TheLocalDoublesKeyIsNeverSpawned) {
    Announce(0xd0b1e00000000001ull, 1, 0, 0, kCitizen);
    Frame(0.016f);
    Pass();
    EXPECT_TRUE(Spawned().empty());
    int warnings = 0;
    // Each matching line adds 1. Two passes have met the key by now, so a warning on each would
    // give 2.
    for (const std::string& line : LogLines()) warnings += line.find("local double's key") != std::string::npos;
    EXPECT_LE(warnings, 1);
}

TEST_F(RenderSetTest, RememberedEquipmentWaitsForTheNewCopy) {
    Announce(7, 2, 0, 0, kCitizen);
    Wire::ByteWriter equip;
    equip.PutU64(7);
    equip.PutU64(12);
    equip.PutU64(555);
    equip.PutU8(1);
    equip.PutU8(0);
    std::vector<uint8_t> bytes = equip.Take();
    // The message arrives before the player has a copy, so it has to be kept. It carries 12 before
    // 555, while the script call expected below has 555 first.
    Deliver(Testing::Message(Wire::ClientBoundKind::EquipItemEntity, bytes));
    System().PollMessages();
    Frame(0.016f);
    ASSERT_TRUE(CopyOf(7));
    EXPECT_EQ(System().pendingEquipment.size(), 1u) << "the copy attaches with the world's step";
    Frame(0.016f);
    EXPECT_TRUE(System().pendingEquipment.empty());
    EXPECT_EQ(Calls("ApplyRemoteEquip").back(), "entity " + std::to_string(CopyOf(7)->entityId.hash) + "|555|12|0");
}

TEST_F(RenderSetTest, ClearedLostEntitiesAtGameStop) {
    // Three missed passes and one respawn, set by hand to save losing a real entity.
    Sync().renderSet.lostEntities[1] = {3, 1};
    System().GameStop();
    EXPECT_TRUE(Sync().renderSet.lostEntities.empty());
}

TEST(AvatarBenchTest, OnlyALineThatBeginsWithTheSwitchTurnsItOn) {
    // The process id in the name keeps test programs running side by side from sharing the file.
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("bench-" + std::to_string(::getpid()) + ".ini");
    struct Case {
        const char* text;
        bool on;
    };
    for (Case c : {Case{"avatarbench=1\n", true}, Case{"x=1\r\navatarbench=1\r\n", true}, Case{" avatarbench=1\n", false},
                   Case{"avatarbench=0\n", false}, Case{"avatarbench = 1\n", false}}) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the next line reads it.
        std::ofstream(file, std::ios::trunc) << c.text;
        EXPECT_EQ(AvatarBenchIn(Win::ToWindowsPath(file)), c.on) << c.text;
    }
    std::filesystem::remove(file);
    EXPECT_FALSE(AvatarBenchIn(Win::ToWindowsPath(file)));
    EXPECT_FALSE(AvatarBench()) << "the test program has no bench line";
    EXPECT_EQ(AvatarMode(), "parts");
    EXPECT_FALSE(AnimLayerOn());
    EXPECT_FALSE(AnimLayerItp());
}

}  // namespace
}  // namespace Vantorel
