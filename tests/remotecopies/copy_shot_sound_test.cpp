// A copy's shot sound as the bundle plays it on the copy's weapon: the gun of the weapon record's
// sound set and its event, and the loop of an automatic gun that stops 0.22 s after its last shot.
#include <string>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/item_records.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/name_pool.h"
#include "tests/scriptface/bundle_fixture.h"

namespace RemoteCopies {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Object = Handle<IScriptable>;

// Fires copies' shots through the loaded script bundle and reads back what the engine recorded. A
// test makes a weapon whose record names a sound set, hands it with a copy to Shot, lets frames
// pass where a delayed stop matters, and compares EventsOn with the expected order. The engine's
// list of played sounds grows until it is cleared, so a test clears it before a new round of
// shots.
class CopyShotSound : public ScriptFace::BundleScripts {
protected:
    void SetUp() override {
        BundleScripts::SetUp();
        Load();
        Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {0, 0, 0, 1});
        // Starts the list empty, so that nothing played while the bundle loads or the player
        // spawns can count as a shot.
        Engine::ClearPlayedSounds();
    }
    void TearDown() override {
        Engine::ForgetItemRecords();
        BundleScripts::TearDown();
    }

    static Object Copy(uint64_t id) {
        Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
        npc->entityId = Engine::EntityID{id};
        return Object(npc);
    }

    // A weapon of a record with the sound set and tags; each call a new weapon object.
    static Object Weapon(const std::string& record, const char* audio, std::vector<std::string> tags = {}) {
        Engine::TweakDBID id = Engine::TweakDBIdOf(record);
        Engine::DescribeItemRecord(id, {"Wea_Rifle", std::move(tags), audio});
        // The weapon object is taken from the right hand, so the item has to be held before it is
        // asked for.
        Engine::HoldInRightHand(id);
        return Engine::RightHandWeapon();
    }

    void Shot(const Object& copy, const Object& weapon) {
        Object sounds = CallStatic<Object>("Vantorel.Network.Managers.VantorelCopyShotSound", "Get", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own comparison.
        ASSERT_TRUE(sounds);
        CallMethodVoid(sounds, "Shot", copy, weapon);
    }

    // The events played on the weapon, oldest first; any other object's events as "elsewhere".
    static std::vector<std::string> EventsOn(const Object& weapon) {
        std::vector<std::string> events;
        for (const Engine::PlayedSound& sound : Engine::PlayedSounds()) {
            // Sounds on other objects keep their place in the list, so one comparison checks the
            // order as well as that nothing extra was played.
            events.push_back(sound.object == weapon.Get() ? Engine::NamePool::Text(sound.event) : "elsewhere");
        }
        return events;
    }

    std::vector<std::string> ShotLogs() {
        std::vector<std::string> lines;
        for (const auto& call : CallsOf("NetworkGameSystem.Log")) {
            std::string line = call.arguments[0].get<std::string>();
            if (line.starts_with("[shot] ")) lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(CopyShotSound, EachSoundSetPlaysItsGunsEventOnTheWeapon) {
    const struct {
        const char* audio;
        std::vector<std::string> tags;
        const char* event;
    } cases[] = {
        {"wea_set_lexington", {}, "w_gun_npc_lexington_fire_voice_01"},
        {"wea_set_chao", {}, "w_gun_npc_chao_fire_single_voice_01"},
        {"wea_set_shingen_dex", {}, "w_gun_npc_shingen_fire_single_voice_01"},
        {"wea_set_kenshin", {}, "w_gun_npc_kenshin_fire_burst_voice_01"},
        {"wea_set_nue_prototype_suppressor", {}, "w_gun_npc_nue_fire_voice_01"},
        {"wea_set_omaha_panam_preset", {}, "w_gun_npc_omaha_fire_voice_01"},
        {"wea_set_unheard_pistol", {"Handgun"}, "w_gun_npc_unity_fire_voice_01"},
        {"wea_set_unheard_revolver", {"Revolver"}, "w_gun_npc_unity_fire_voice_01"},
        {"wea_set_unheard_rifle", {"Rifle"}, "w_gun_npc_copperhead_fire_voice_01"},
    };
    // Each case fires from a copy of its own, 0x101 to 0x109, and no frame runs in between, so a
    // delayed stop cannot slip into a later case.
    uint64_t copyId = 0x100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.audio);
        Engine::ClearPlayedSounds();
        Object weapon = Weapon(std::string("Items.Shot_") + c.audio, c.audio, c.tags);
        Shot(Copy(++copyId), weapon);
        EXPECT_EQ(EventsOn(weapon), std::vector<std::string>{c.event});
    }
    std::vector<std::string> logs = ShotLogs();
    // Nine shots are fired and six are logged, so index 5 is the sixth case of the table.
    ASSERT_EQ(logs.size(), 6u) << "only the first shots are logged";
    EXPECT_EQ(logs[0], "[shot] sound set wea_set_lexington, event w_gun_npc_lexington_fire_voice_01");
    EXPECT_EQ(logs[5], "[shot] sound set wea_set_omaha_panam_preset, event w_gun_npc_omaha_fire_voice_01");
    EXPECT_EQ(Errors(), "");
}

TEST_F(CopyShotSound, AnAutomaticGunLoopsUntilAFifthOfASecondAfterItsLastShot) {
    Object copy = Copy(0x51);
    Object weapon = Weapon("Items.Shot_Copperhead", "wea_set_copperhead");
    const std::string start = "w_gun_npc_copperhead_fire_voice_01";
    // The shots come at 0, 0.1 and 0.2 s and the loop leaves the clock at 0.3 s. Stops of the
    // first two would be due at 0.22 and 0.32 s, so the check at 0.4 s would show either of them.
    for (int shot = 0; shot < 3; ++shot) {
        Shot(copy, weapon);
        RunFrames(2, 0.05);
    }
    // The third shot came at 0.2 s; its stop is due at 0.42 s, the earlier shots' stops are void.
    RunFrames(2, 0.05);
    EXPECT_EQ(EventsOn(weapon), std::vector<std::string>{start}) << "one start, no stop before 0.42 s";
    RunFrames(1, 0.05);
    // The frame before this ends at 0.45 s, the first one past 0.42 s. The extra parentheses keep
    // the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(EventsOn(weapon), (std::vector<std::string>{start, start + "_stop"}));
    RunFrames(20, 0.05);
    EXPECT_EQ(EventsOn(weapon).size(), 2u) << "the loop stops once";

    Engine::ClearPlayedSounds();
    // Both shots fall in the same moment, and the ten frames after them cover 0.5 s, well past the
    // 0.22 s. Three events are expected in all: a start on each weapon and one stop, on the
    // second.
    Shot(copy, weapon);
    Object other = Weapon("Items.Shot_Copperhead", "wea_set_copperhead");
    Shot(copy, other);
    RunFrames(10, 0.05);
    EXPECT_EQ(EventsOn(weapon), (std::vector<std::string>{start, "elsewhere", "elsewhere"}))
        << "a new weapon starts its own loop, which the last shot's stop ends";
    EXPECT_EQ(EventsOn(other), (std::vector<std::string>{"elsewhere", start, start + "_stop"}));
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies
