// The local player's hooks as the bundle wraps the game's methods: what each reports to the
// plug-in's action tracker in a session and outside one, shots with the weapon in hand and the
// camera, hits on remote copies with the body part they struck, and a copy's health that the
// server owns.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/camera_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/hit_attacks.h"
#include "platform/engine/input_actions.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_events.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/state_machines.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_fixture.h"

namespace SessionFrame {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Object = Handle<IScriptable>;
using ScriptVM::Answer;

const Engine::EntityID kPlayer{0x7};
// 0x51 is 81 in decimal, the number the expected reports show as {"hash":81} and the log line as
// "sent 81".
const Engine::EntityID kCopy{0x51};
const Engine::EntityID kStranger{0x52};

// The tracker's call for an item in a slot, with whether it is a weapon.
std::string ItemCall(const char* method, Engine::TweakDBID slot, Engine::TweakDBID item, bool weapon) {
    // The text is compared character by character with the recorded call, so the keys stand in
    // alphabetical order. The id is the one field that varies; the other four are zero because the
    // tests build each ItemID as {record, 0, 0, 0, 0}.
    return std::string("PlayerActionTracker.") + method + "[" + std::to_string(slot.value) + ",{\"flags\":0,\"id\":" +
           std::to_string(item.value) + ",\"rngSeed\":0,\"structure\":0,\"uniqueCounter\":0}," + (weapon ? "true" : "false") + "]";
}

// The tracker's call for a shot: the record, the camera's position and its forward direction.
std::string ShotCall(Engine::TweakDBID record, const char* start, const char* direction) {
    // `start` and `direction` come in as finished JSON, with keys in the order W, X, Y, Z and
    // whole numbers written with ".0".
    return "PlayerActionTracker.OnLocalShoot[" + std::to_string(record.value) + "," + start + "," + direction + "]";
}

// Each test programs the answers the scripts will get, raises a hook by calling the wrapped method
// on an engine object, and then reads the recorded calls back as text. The hit tests expect
// reports without calling SetActive(true), so they rely on the fixture starting inside a session.
class LocalPlayerHooks : public ScriptFace::BundleScripts {
protected:
    void SetUp() override {
        BundleScripts::SetUp();
        Load();
        CallGlobalVoid("Vantorel.Tests.TestGiveTracker");
        player_ = Object(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}));
    }

    // The answer holds until it is programmed again. Clearing the recording leaves it in place,
    // which is why one call can serve a whole run of cases.
    void SetActive(bool active) { Program("VantorelMP_IsActive", Answer::Value(active)); }

    // Filtering by prefix keeps the scripts' other calls, such as NetworkGameSystem.Log, out of
    // the counts.
    std::vector<std::string> TrackerCalls() { return CallsBeginning("PlayerActionTracker."); }

    // An NPC at the position, in the world.
    static Object Npc(Engine::EntityID id, Engine::Vector4 feet) {
        // The id and position are set before the puppet joins the world. The world's handle and
        // the returned one refer to the same object, so a hook called on the result acts on the
        // puppet that the world knows.
        Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
        npc->entityId = id;
        npc->SetWorldPosition(feet);
        Engine::AddWorldEntity(Handle<Engine::Entity>(npc.Get()));
        return Object(npc);
    }

    // The weapon's shot state entered, as the game enters it for a shot by `shooter`.
    void EnterShot(const Object& shooter) {
        // A failed ASSERT leaves just this helper and not the calling test. In that case the test
        // goes on and fails at its count of tracker calls.
        Object state = Engine::NewState("ShootEvents");
        ASSERT_TRUE(state);
        // The weapon is whatever the right hand holds at this moment, so HoldInRightHand has to
        // come before EnterShot. The shooter is passed separately, which lets a test pair the held
        // weapon with someone else.
        CallMethodVoid(state, "OnEnter", Engine::NewStateContext(), Engine::NewStateScriptInterface(Engine::RightHandWeapon(), shooter));
    }

    // Serves both as the object whose hooks are called and as the shooter or instigator that marks
    // an action as the player's own.
    Object player_;
};

TEST_F(LocalPlayerHooks, EachActionOfThePlayerReachesTheTrackerOnlyInASession) {
    // The weapon record is what sets the pistol apart from the jacket. The jacket gets no record
    // here, and its expected call ends in false where the pistol's ends in true.
    Engine::TweakDB::Get().CreateRecord(Engine::TweakDBIdOf("Items.Preset_Lexington_Default"),
                                        Engine::TypeSystem::Get().GetClass("gamedataWeaponItem_Record"));
    Engine::TweakDBID pistol = Engine::TweakDBIdOf("Items.Preset_Lexington_Default");
    Engine::TweakDBID jacket = Engine::TweakDBIdOf("Items.Jacket_01_basic_01");
    Engine::TweakDBID hand = Engine::TweakDBIdOf("AttachmentSlots.WeaponRight");
    Engine::TweakDBID torso = Engine::TweakDBIdOf("AttachmentSlots.Torso");
    // Each shot's camera: the forward directions it is given are not of length 1.
    auto cameraAt = [](Engine::Vector4 position, Engine::Vector4 forward) {
        // Position and direction stay set until the next call, so each reported shot sets both for
        // itself.
        Engine::SetCameraPosition(position);
        Engine::SetCameraForward(forward);
    };
    // `hook` is just a label for failure messages. The work is in `raise`, whose lambdas capture
    // the ids above by reference and run twice, once for each session state.
    const struct {
        const char* hook;
        std::function<void()> raise;
        std::string reported;  // the tracker's call with its arguments; empty: none
    } cases[] = {
        {"OnAction",
         [&] {
             // The return value is checked in both session states: false for OnAction, true for
             // the two mounting hooks. Recording an action must not change what the game gets
             // back.
             EXPECT_FALSE(CallMethod<bool>(player_, "OnAction", Engine::NewInputAction(Engine::NamePool::Add("Jump"), 1, 1.0f),
                                           Engine::NewActionConsumer()));
         },
         "PlayerActionTracker.RecordPlayerAction[\"Jump\",\"BUTTON_PRESSED\",1.0]"},
        {"OnMountingEvent", [&] { EXPECT_TRUE(CallMethod<bool>(player_, "OnMountingEvent", Object(Engine::MakeHandle<Engine::MountingEvent>()))); },
         "PlayerActionTracker.OnMounting[{\"class\":\"gamemountingMountingEvent\"}]"},
        {"OnUnmountingEvent",
         [&] { EXPECT_TRUE(CallMethod<bool>(player_, "OnUnmountingEvent", Object(Engine::MakeHandle<Engine::UnmountingEvent>()))); },
         "PlayerActionTracker.OnUnmounting[{\"class\":\"gamemountingUnmountingEvent\"}]"},
        {"OnItemEquipped weapon", [&] { CallMethodVoid(player_, "OnItemEquipped", hand, Engine::ItemID{pistol, 0, 0, 0, 0}); },
         ItemCall("OnItemEquipped", hand, pistol, true)},
        {"OnItemUnequipped clothing", [&] { CallMethodVoid(player_, "OnItemUnequipped", torso, Engine::ItemID{jacket, 0, 0, 0, 0}); },
         ItemCall("OnItemUnequipped", torso, jacket, false)},
        {"ShootEvents.OnEnter with a weapon in hand",
         [&] {
             Engine::HoldInRightHand(pistol);
             // The camera's W of 0 is reported as 1.0, and the forward direction is scaled to
             // length 1: (-2, 0, 0) becomes (-1, 0, 0).
             cameraAt({1.5f, -2.25f, 3, 0}, {-2, 0, 0, 0});
             EnterShot(player_);
         },
         ShotCall(pistol, "{\"W\":1.0,\"X\":1.5,\"Y\":-2.25,\"Z\":3.0}", "{\"W\":0.0,\"X\":-1.0,\"Y\":0.0,\"Z\":0.0}")},
        {"ShootEvents.OnEnter with empty hands",
         [&] {
             // Empty hands still make a report, with record 0. The direction is lengthened here,
             // as (0, 0, 0.5) becomes (0, 0, 1).
             Engine::HoldInRightHand(Engine::TweakDBID{0});
             cameraAt({-7, 0.5f, 12, 1}, {0, 0, 0.5f, 0});
             EnterShot(player_);
         },
         ShotCall(Engine::TweakDBID{0}, "{\"W\":1.0,\"X\":-7.0,\"Y\":0.5,\"Z\":12.0}", "{\"W\":0.0,\"X\":0.0,\"Y\":0.0,\"Z\":1.0}")},
        {"ShootEvents.OnEnter of another's weapon",
         [&] {
             // A weapon is in the right hand, but the shooter is the stranger, so the shot must go
             // unreported even in a session. The camera is left alone because no call will carry
             // it.
             Engine::HoldInRightHand(pistol);
             EnterShot(Npc(kStranger, {0, 0, 0, 1}));
         },
         ""},
    };
    for (bool active : {false, true}) {
        SetActive(active);
        for (const auto& c : cases) {
            // Cleared before each raise, so the count below covers this one action.
            Recording().Clear();
            c.raise();
            std::vector<std::string> calls = TrackerCalls();
            if (!active || c.reported.empty()) {
                EXPECT_EQ(calls, std::vector<std::string>{}) << c.hook;
                continue;
            }
            // An assertion and not an expectation, because calls[0] would be read from an empty
            // vector if nothing was reported.
            ASSERT_EQ(calls.size(), 1u) << c.hook;
            EXPECT_EQ(calls[0], c.reported);
        }
    }
    EXPECT_EQ(Errors(), "");
}

// The copy stands at (10, 20, 3); the body part follows the hit's height above its feet.
TEST_F(LocalPlayerHooks, APlayersHitOnACopyReportsTheBodyPartByItsHeight) {
    Object copy = Npc(kCopy, {10, 20, 3, 1});
    // The number after the position is the body part: 1.5 above the feet gives 1, 1.0 and 1.2 give
    // 0, and 0.7 gives 2. The last flag is true for Melee and StrongMelee and false for Ranged and
    // Direct.
    const struct {
        const char* what;
        Object instigator;
        Engine::AttackType type;
        float height;
        bool copyKnown;
        bool vehicle;
        const char* reported;  // null: nothing
    } cases[] = {
        {"head shot", player_, Engine::AttackType::Ranged, 1.5f, true, false,
         "PlayerActionTracker.OnRemotePuppetDamaged[{\"hash\":81},1.0,{\"W\":1.0,\"X\":10.0,\"Y\":20.0,\"Z\":4.5},1,false]"},
        {"body punch", player_, Engine::AttackType::Melee, 1.0f, true, false,
         "PlayerActionTracker.OnRemotePuppetDamaged[{\"hash\":81},1.0,{\"W\":1.0,\"X\":10.0,\"Y\":20.0,\"Z\":4.0},0,true]"},
        {"leg strike", player_, Engine::AttackType::StrongMelee, 0.7f, true, false,
         "PlayerActionTracker.OnRemotePuppetDamaged[{\"hash\":81},1.0,{\"W\":1.0,\"X\":10.0,\"Y\":20.0,\"Z\":3.7},2,true]"},
        {"direct", player_, Engine::AttackType::Direct, 1.2f, true, false,
         "PlayerActionTracker.OnRemotePuppetDamaged[{\"hash\":81},1.0,{\"W\":1.0,\"X\":10.0,\"Y\":20.0,\"Z\":4.2},0,false]"},
        {"explosion", player_, Engine::AttackType::Explosion, 1.0f, true, false, nullptr},
        {"car", player_, Engine::AttackType::Ranged, 1.0f, true, true, nullptr},
        {"not a copy", player_, Engine::AttackType::Ranged, 1.0f, false, false, nullptr},
        {"another's shot", Npc(kStranger, {0, 0, 0, 1}), Engine::AttackType::Ranged, 1.0f, true, false, nullptr},
        {"no attacker", Object(), Engine::AttackType::Ranged, 1.0f, true, false, nullptr},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        // The same puppet is struck in every case; this answer alone decides whether the scripts
        // take it for a copy.
        Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(c.copyKnown));
        // The hit's position is absolute, so the height is added to the feet's Z of 3. The head
        // shot at 1.5 is therefore reported at Z 4.5.
        Object hit = Engine::NewHitEvent({c.instigator, c.type, {10, 20, 3 + c.height, 1}, c.vehicle});
        EXPECT_TRUE(CallMethod<bool>(copy, "OnHit", hit)) << c.what;
        std::vector<std::string> expected;
        // A null pointer must not reach std::string's constructor, so an unreported case leaves
        // the expected list empty.
        if (c.reported) expected.push_back(c.reported);
        EXPECT_EQ(TrackerCalls(), expected) << c.what;
    }
    SetActive(false);
    Recording().Clear();
    Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(true));
    // This hit has a known copy, the player as attacker and a ranged type, so the ended session is
    // the one reason for silence.
    EXPECT_TRUE(CallMethod<bool>(copy, "OnHit", Engine::NewHitEvent({player_, Engine::AttackType::Ranged, {10, 20, 4, 1}, false})));
    EXPECT_EQ(TrackerCalls(), std::vector<std::string>{}) << "outside a session";
    EXPECT_EQ(Errors(), "");
}

// The log takes the first 40 hits; every hit still reaches the tracker.
TEST_F(LocalPlayerHooks, OnlyTheFirstFortyHitsAreLogged) {
    Object copy = Npc(kCopy, {0, 0, 0, 1});
    Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(true));
    // 45 goes five past the log's limit, so a cap that also stopped the reports would show in the
    // first count.
    for (int i = 0; i < 45; ++i) {
        CallMethod<bool>(copy, "OnHit", Engine::NewHitEvent({player_, Engine::AttackType::QuickMelee, {0, 0, 1.6f, 1}, false}));
    }
    EXPECT_EQ(CallsOf("PlayerActionTracker.OnRemotePuppetDamaged").size(), 45u);
    std::vector<std::string> logged;
    // Other log lines may be recorded too, so those starting with "[hit]" are picked out before
    // counting.
    for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.Log")) {
        if (line.get<std::string>().starts_with("[hit]")) logged.push_back(line);
    }
    ASSERT_EQ(logged.size(), 40u);
    EXPECT_EQ(logged[0], "[hit] sent 81 part 1 melee type QuickMelee");
    EXPECT_EQ(Errors(), "");
}

// The game takes the damage off the full pool; on a copy the server's last per cent comes back.
TEST_F(LocalPlayerHooks, DamageOnACopyIsTakenBackToTheServersHealth) {
    Object guard = Object(Engine::FindScriptableSystem(Engine::CName("Vantorel.Network.Managers.VantorelCopyGuard")));
    ASSERT_TRUE(guard);
    // Each case has its own id, so neither a health pool nor a server percentage carries over from
    // the case before. Damage of 30 off a full pool leaves 70; for the copy the health then goes
    // back up to 80.
    const struct {
        const char* what;
        Engine::EntityID id;
        bool copyKnown;
        bool active;
        float after;
    } cases[] = {
        {"copy", {0x61}, true, true, 80},
        {"world NPC", {0x62}, false, true, 70},
        {"copy outside a session", {0x63}, true, false, 70},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(c.copyKnown));
        // The server's percentage is set in all three cases. The 70s therefore show that a stored
        // percentage has no effect on a world NPC or outside a session.
        CallMethodVoid(guard, "SetNetworkPercent", c.id, 80.0f);
        Object puppet = Npc(c.id, {0, 0, 0, 1});
        EXPECT_TRUE(CallMethod<bool>(puppet, "OnDamageReceived", Engine::NewDamageReceivedEvent(30))) << c.what;
        EXPECT_FLOAT_EQ(Engine::StatPoolPercent(c.id, Engine::StatPool::Health), c.after) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
