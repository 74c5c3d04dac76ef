// The local double in look mode as the third-person camera makes and ticks it: its spawn, the
// look it takes or gives up on, when it shows and hides the player's own meshes, what the
// plug-in's drive gets, the stance and the hand it mirrors, and its removal.
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/blackboards.h"
#include "platform/engine/body_switches.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/rotations.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "tests/thirdperson/double_fixture.h"

namespace ThirdPerson {
namespace {

using ScriptVM::Answer;

// Seconds in one frame; Walk turns speeds in metres a second into steps with it.
constexpr float kFrame = 1.0f / 60;
constexpr const char* kPistol = "Items.Preset_Lexington_Default";

// Adds to the suite what these tests share: a pistol record to put in the player's hand, a double
// that is already shown, a walking player and the last drive call. Tests that need other answers
// from the plug-in program them before they spawn.
class ThirdPersonDouble : public DoubleSuite {
protected:
    void SetUp() override {
        DoubleSuite::SetUp();
        Engine::TweakDB& records = Engine::TweakDB::Get();
        // The database is a singleton that may still hold the record from an earlier test, so it
        // is created only when missing.
        if (!records.RecordType(Engine::TweakDBIdOf(kPistol))) {
            records.CreateRecord(Engine::TweakDBIdOf(kPistol), Engine::TypeSystem::Get().GetClass("gamedataWeaponItem_Record"));
        }
    }

    // A double that takes its look at once and is built: shown from its seventh frame.
    Object ShownDouble() {
        Program("NetworkGameSystem.ApplyLook", Answer::Value(1));
        Program("NetworkGameSystem.LookBuilt", Answer::Value(true));
        Object shown = Spawn();
        // The look is taken on the first tick, but the double stays hidden through its sixth, so
        // seven are needed.
        for (int frame = 0; frame < 7; ++frame) Tick(shown);
        // An EXPECT, because GoogleTest's ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(Ask(shown, "IsShown"));
        return shown;
    }

    bool OwnMeshesHidden() {
        // The hidden state is asked of the scripts for the player and not of a double, so it can
        // still be read after the double is removed.
        return Bundle().CallStatic<bool>("Vantorel.Camera.VantorelOwnMeshes", "AnyHidden", player_);
    }

    // The player walks at (vx, vy) m/s for `seconds`, the double ticking each frame.
    void Walk(const Object& double_, float vx, float vy, float seconds) {
        // Rounded because the float division may land just beside a whole number: 0.5 s has to be
        // 30 frames, never 31.
        for (int frame = 0; frame < std::lround(seconds / kFrame); ++frame) {
            Engine::Vector4 at = Player().WorldPosition();
            // The player moves before the tick, so the last drive call can be compared with where
            // he stands when Walk returns.
            Player().SetWorldPosition({at.X + vx * kFrame, at.Y + vy * kFrame, at.Z, 1});
            Tick(double_);
        }
    }

    nlohmann::json LastDrive() {
        std::vector<ScriptVM::RecordedCall> drives = CallsOf("NetworkGameSystem.DriveDouble");
        // Without a drive call this is a null json, whose size is 0, so checking the size first
        // catches a missing call before its arguments are read.
        return drives.empty() ? nlohmann::json() : drives.back().arguments;
    }
};

TEST_F(ThirdPersonDouble, ItIsSpawnedWhereThePlayerStandsFromTheLookRecordOfThePlayersGender) {
    // The gender picks the ending of the record and the layers its stem: no layer gives Look, the
    // plug-in's layer gives Layer, and the ITP layer on top of it gives Itp. The knob at 0
    // overrules both, which is why the last row is back at VantorelLookMale with both layers on.
    const struct {
        const char* what;
        bool male;
        bool layerOn;
        bool itpOn;
        float doubleLayer;  // the knob; below 0 absent
        const char* record;
    } cases[] = {
        {"a man", true, false, false, -1, "Character.VantorelLookMale"},
        {"a woman", false, false, false, -1, "Character.VantorelLookFemale"},
        {"the plug-in's layer", true, true, false, -1, "Character.VantorelLayerMale"},
        {"the layer and the ITP layer", false, true, true, -1, "Character.VantorelItpFemale"},
        {"the layer switched off for the double", true, true, true, 0, "Character.VantorelLookMale"},
    };
    Player().SetWorldPosition({3, -4, 0.5f, 1});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::PlayerCustomization customization;
        customization.state = Engine::MakeCustomizationState({});
        customization.male = c.male;
        Engine::SetPlayerCustomization(customization);
        Program("NetworkGameSystem.AnimLayerOn", Answer::Value(c.layerOn));
        Program("NetworkGameSystem.AnimLayerItp", Answer::Value(c.itpOn));
        if (c.doubleLayer >= 0) SetKnob("double_layer", c.doubleLayer);
        // Cleared for each row, so the log check below sees this spawn's single line and not those
        // of earlier rows.
        Bundle().Recording().Clear();
        Object made = Spawn();
        ASSERT_TRUE(made);
        Engine::Entity* body = EntityOf(made);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->record, Engine::TweakDBIdOf(c.record));
        EXPECT_EQ(body->WorldPosition().X, 3);
        EXPECT_EQ(body->WorldPosition().Y, -4);
        EXPECT_EQ(Logs("[tpp] "), std::vector<std::string>{"[tpp] double spawned"});
        EXPECT_TRUE(Ask(made, "IsLookMode"));
        // Without this the double_layer knob set by one row would still hold for the rows after
        // it.
        ScriptFace::ClearKnobs();
    }
    for (const char* mode : {"plain", "npc"}) {
        Program("NetworkGameSystem.AvatarMode", Answer::Value(mode));
        EXPECT_FALSE(Spawn()) << mode << ": no double, the camera shows the player's own body";
    }
}

TEST_F(ThirdPersonDouble, UntilItTakesItsLookItIsHiddenAndIsolatedAnd300RefusalsGiveItUp) {
    // No answer is programmed for ApplyLook here, and the test counts every try as a refusal.
    Object refused = Spawn();
    Tick(refused);
    Engine::Entity* body = EntityOf(refused);
    ASSERT_NE(body, nullptr);
    // Hiding goes through an event, so an engine frame has to run before the body's shown flag is
    // read.
    Engine::BeginFrame(kFrame);
    EXPECT_FALSE(body->shown) << "hidden by a visibility event";
    // Compared for equality and not as a mask: exactly these parts are switched off, and a further
    // one would fail as well.
    EXPECT_EQ(static_cast<Engine::Puppet*>(body)->switchedOff, Engine::kBodyCollision | Engine::kBodyAICollider | Engine::kBodyHitShapes |
                                                                  Engine::kBodyTargeting | Engine::kBodyRepellers |
                                                                  Engine::kBodyColliders | Engine::kBodyNamePlate);
    // One tick has already run, so frames 2 to 299 bring the count to 299, one short of the limit.
    for (int frame = 2; frame < 300; ++frame) Tick(refused);
    EXPECT_FALSE(Ask(refused, "GaveUp")) << "299 refusals";
    Tick(refused);
    EXPECT_TRUE(Ask(refused, "GaveUp")) << "300 refusals";
    // One try for each tick: 300 ticks, 300 calls. The ten ticks further down must leave this
    // number as it is.
    EXPECT_EQ(CallsOf("NetworkGameSystem.ApplyLook").size(), 300u);
    EXPECT_EQ(CallsOf("NetworkGameSystem.ApplyLook")[0].arguments.at(1), "L:1:m:own") << "the player's own look";
    for (int frame = 0; frame < 10; ++frame) Tick(refused);
    EXPECT_EQ(CallsOf("NetworkGameSystem.ApplyLook").size(), 300u) << "no more tries once given up";
    EXPECT_FALSE(Ask(refused, "IsShown"));
    EXPECT_FALSE(OwnMeshesHidden());
    EXPECT_EQ(Logs("[tpp] double refused"), std::vector<std::string>{"[tpp] double refused its look 300 times, given up"});
}

TEST_F(ThirdPersonDouble, ABodyThatNeverComesGivesUpAfterAsManyFramesAsRefusals) {
    Object absent = Spawn();
    Engine::Entity* body = EntityOf(absent);
    ASSERT_NE(body, nullptr);
    // Only the body leaves the world; the script object stays and is ticked on, so it counts
    // frames in which it finds no body.
    Engine::RemoveWorldEntity(body->entityId);
    for (int frame = 1; frame < 300; ++frame) Tick(absent);
    EXPECT_FALSE(Ask(absent, "GaveUp")) << "299 frames without a body";
    Tick(absent);
    EXPECT_TRUE(Ask(absent, "GaveUp")) << "300 frames without a body: third person goes off";
    // The look is never asked for without a body, so these frames are counted apart from refusals,
    // though the limit is the same.
    EXPECT_TRUE(CallsOf("NetworkGameSystem.ApplyLook").empty());
}

TEST_F(ThirdPersonDouble, ItShowsOnceDressedAndBuiltPastItsSixthFrameOrPastIts240thAndThenHidesTheOwnMeshes) {
    // Nineteen refusals and then a 2: an answer of 0 is a refusal, while both 1 and 2 count as
    // taken.
    std::vector<nlohmann::json> takenAt20(19, 0);
    takenAt20.push_back(2);
    // Three ways to the first shown frame. A built look waits only for the sixth frame to pass,
    // giving 7; one that is never built waits for the 240th to pass, giving 241; one taken at the
    // 20th try is already past the sixth frame and shows in that same frame, 20.
    const struct {
        const char* what;
        Answer look;
        bool built;
        int shownAt;  // the frame, from 1
    } cases[] = {
        {"taken at once, built", Answer::Value(1), true, 7},
        {"taken at once, never built", Answer::Value(1), false, 241},
        {"taken at the 20th try, built", Answer::Sequence(takenAt20), true, 20},
    };
    Engine::HoldInRightHand(Engine::TweakDBIdOf(kPistol));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program("NetworkGameSystem.ApplyLook", c.look);
        Program("NetworkGameSystem.LookBuilt", Answer::Value(c.built));
        Object made = Spawn();
        int shownAt = 0;
        // Stops at the first shown frame. The bound of 250 lies past the latest expected one, 241,
        // and shownAt stays 0 if the double never shows.
        for (int frame = 1; frame <= 250 && !shownAt; ++frame) {
            Tick(made);
            // This holds for the showing frame too: the player's own meshes are hidden only on the
            // tick after it, so they are not gone before the double is there.
            EXPECT_EQ(OwnMeshesHidden(), false) << "frame " << frame;
            if (Ask(made, "IsShown")) shownAt = frame;
        }
        EXPECT_EQ(shownAt, c.shownAt);
        Tick(made);
        EXPECT_TRUE(Player().meshesHidden);
        EXPECT_TRUE(static_cast<Engine::Entity*>(Engine::RightHandWeapon().Get())->meshesHidden) << "the weapon too";
        Engine::BeginFrame(kFrame);
        EXPECT_TRUE(EntityOf(made)->shown);
        // Also brings the player's own meshes back; otherwise the next row would fail at its first
        // frame.
        Bundle().CallMethodVoid(made, "Remove");
    }
}

TEST_F(ThirdPersonDouble, RemoveReleasesTheDriveDeletesTheBodyAndShowsTheOwnMeshesAgain) {
    Engine::HoldInRightHand(Engine::TweakDBIdOf(kPistol));
    Object shown = ShownDouble();
    // One tick more than ShownDouble runs, because the own meshes are hidden on the tick after the
    // double shows.
    Tick(shown);
    ASSERT_TRUE(OwnMeshesHidden());
    // Read while the body is still there, since it is needed after Remove to check that the world
    // no longer has it.
    Engine::EntityID id = EntityOf(shown)->entityId;
    Bundle().Recording().Clear();
    Bundle().CallMethodVoid(shown, "Remove");
    EXPECT_EQ(CallsOf("NetworkGameSystem.ReleaseDouble").size(), 1u);
    EXPECT_FALSE(Engine::FindWorldEntity(id));
    EXPECT_FALSE(OwnMeshesHidden());
    EXPECT_FALSE(Player().meshesHidden);
    EXPECT_FALSE(Ask(shown, "IsShown"));

    // The camera's guard shows what a double left hidden.
    Bundle().CallStaticVoid("Vantorel.Camera.VantorelOwnMeshes", "Hide", player_);
    EXPECT_TRUE(OwnMeshesHidden());
    Bundle().CallStaticVoid("Vantorel.Camera.VantorelOwnMeshes", "ShowAll", player_);
    EXPECT_FALSE(OwnMeshesHidden());
    EXPECT_FALSE(static_cast<Engine::Entity*>(Engine::RightHandWeapon().Get())->meshesHidden);
}

TEST_F(ThirdPersonDouble, TheDriveGetsThePlayersPositionAndTheYawSpeedStyleAndActionOfTheStep) {
    // At yaw 0 forward is +Y, and the yaw grows to the left, so a course of (-1.5, 0) is 90
    // degrees. With empty hands the body turns to that course and walks forward, action 3; with a
    // weapon it keeps yaw 0 and steps, 8 to the left and 9 to the right. Walking backwards does
    // not turn the body: the yaw stays 0 and the action is 6. The style rises with the pace: 2
    // walking, 3 running, 4 sprinting.
    const struct {
        const char* what;
        float vx, vy;
        bool armed;
        int32_t locomotion, detailed;  // the player's states: sprinting is 2, 4
        float yaw;
        int32_t style, action;
    } cases[] = {
        {"standing", 0, 0, false, 0, 1, 0, 0, 0},
        {"walking forward", 0, 1.5f, false, 0, 1, 0, 2, 3},
        {"running forward", 0, 3.5f, false, 0, 1, 0, 3, 3},
        {"sprinting forward", 0, 5, false, 2, 4, 0, 4, 3},
        {"walking backwards, empty hands", 0, -1.5f, false, 0, 1, 0, 2, 6},
        {"walking left, empty hands: the body faces the course", -1.5f, 0, false, 0, 1, 90, 2, 3},
        {"stepping left with a weapon", -1.5f, 0, true, 0, 1, 0, 2, 8},
        {"stepping right with a weapon", 1.5f, 0, true, 0, 1, 0, 2, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player().SetWorldPosition({0, 0, 0, 1});
        Engine::HoldInRightHand(c.armed ? Engine::TweakDBIdOf(kPistol) : Engine::TweakDBID{0});
        SetPlayerStates(c.locomotion, c.detailed);
        Object made = Spawn();
        // A full second of walking gives the averaged speed time to settle before it is compared.
        Walk(made, c.vx, c.vy, 1.0f);
        nlohmann::json drive = LastDrive();
        // The arguments read below are the position at 1, the yaw at 2, the speed at 3, the style
        // at 4 and the action at 5.
        ASSERT_EQ(drive.size(), 6u);
        Engine::Vector4 at = Player().WorldPosition();
        EXPECT_NEAR(drive[1]["X"].get<float>(), at.X, 1e-4);
        EXPECT_NEAR(drive[1]["Y"].get<float>(), at.Y, 1e-4);
        EXPECT_NEAR(drive[2].get<float>(), c.yaw, 0.5);
        // The tolerance grows with the speed: 2 percent of 5 m/s allows about 0.1, while standing
        // allows only 0.0001.
        EXPECT_NEAR(drive[3].get<float>(), std::hypot(c.vx, c.vy), 0.02 * std::hypot(c.vx, c.vy) + 1e-4) << "the speed averaged";
        EXPECT_EQ(drive[4], c.style);
        EXPECT_EQ(drive[5], c.action);
        Bundle().CallMethodVoid(made, "Remove");
    }
}

TEST_F(ThirdPersonDouble, StandingWithEmptyHandsTheBodyTurnsOnlyWhenTheLookIsMoreThanTheTurnStepAway) {
    Object made = Spawn();
    // The first tick settles the body at yaw 0, from which the rows below turn it.
    Tick(made);
    const struct {
        float look;
        float yaw;
    } turns[] = {{30, 0}, {39, 0}, {41, 41}, {60, 41}, {-10, -10}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.look);
        Player().SetWorldOrientation(Engine::ToQuaternion({0, 0, turn.look}));
        Tick(made);
        EXPECT_NEAR(LastDrive()[2].get<float>(), turn.yaw, 0.01);
    }
}

TEST_F(ThirdPersonDouble, ThePoseViewLeavesTheDoubleToThePoseAndAHeldDoubleWaitsWhereItStands) {
    Object posing = Spawn(true);
    EXPECT_TRUE(Ask(posing, "PoseView"));
    Walk(posing, 0, 1.5f, 0.5f);
    EXPECT_TRUE(CallsOf("NetworkGameSystem.DriveDouble").empty());
    Bundle().CallMethodVoid(posing, "Remove");

    // The walk above left the player 0.75 m north; back at the origin, the held double's place can
    // be checked as 0.
    Player().SetWorldPosition({0, 0, 0, 1});
    Object held = Spawn();
    // Gives the double its place before the hold; the hold then keeps it there.
    Tick(held);
    Bundle().CallMethodVoid(held, "Hold", true);
    // The player goes to 0.75 while the drive still gets Y 0, speed 0 and action 0: a held double
    // is still driven, but to stand.
    Walk(held, 0, 1.5f, 0.5f);
    nlohmann::json drive = LastDrive();
    EXPECT_EQ(drive[1]["Y"], 0) << "where it stood";
    EXPECT_EQ(drive[3], 0);
    EXPECT_EQ(drive[5], 0);
    Bundle().CallMethodVoid(held, "Hold", false);
    // Takes the player on to 1.5, and the drive has to be there with him and not at the place of
    // the hold.
    Walk(held, 0, 1.5f, 0.5f);
    EXPECT_NEAR(LastDrive()[1]["Y"].get<float>(), Player().WorldPosition().Y, 1e-4) << "after the player again";
}

TEST_F(ThirdPersonDouble, EmptyHandedSideStepsSwitchTheStrafeWrapperOnWhileSteppingAndForASecondAfter) {
    // With this knob on, a step to the left with empty hands keeps its side step, action 8; the
    // drive test, which does not set it, gets a turned body walking forward.
    SetKnob("copydrive_strafe", 1);
    Object made = Spawn();
    auto strafe = [&] {
        Engine::AnimationControllerComponent* controller = Engine::FindAnimationController(*EntityOf(made));
        auto found = controller->wrapperWeights.find(Engine::CName("VantorelStrafe").hash);
        // A wrapper whose weight was never set has no entry and counts as off.
        return found == controller->wrapperWeights.end() ? 0.0f : found->second;
    };
    Walk(made, -1.0f, 0, 0.5f);
    EXPECT_EQ(LastDrive()[5], 8) << "stepping left";
    EXPECT_EQ(strafe(), 1);
    // Walking at speed 0 just lets time pass, here 54 frames; the 18 below bring the pause to 1.2
    // s, so the two checks lie either side of the one second.
    Walk(made, 0, 0, 0.9f);
    EXPECT_EQ(strafe(), 1) << "0.9 s after";
    Walk(made, 0, 0, 0.3f);
    EXPECT_EQ(strafe(), 0) << "1.2 s after";
}

TEST_F(ThirdPersonDouble, OnceShownItCrouchesAsThePlayerDoesAndHoldsThePlayersWeaponOrTheBenchsItem) {
    Object shown = ShownDouble();
    Engine::EntityID id = EntityOf(shown)->entityId;
    // Read from the double's own blackboard by its entity id, not from the player's, so it shows
    // what was passed on to the double.
    auto stance = [&] { return Engine::LocalBlackboard(id, Engine::CName(Engine::kPuppetState))->GetInt(Engine::CName("Stance")); };
    Tick(shown);
    EXPECT_EQ(stance(), 2) << "standing";
    SetPlayerStates(1, 3);
    Tick(shown);
    EXPECT_EQ(stance(), 1) << "crouching";
    SetPlayerStates(0, 1);
    Tick(shown);
    EXPECT_EQ(stance(), 2);

    const std::string none = Engine::TweakDBIdText(Engine::TweakDBID{0});
    const std::string pistol = Engine::TweakDBIdText(Engine::TweakDBIdOf(kPistol));
    const std::string katana = Engine::TweakDBIdText(Engine::TweakDBIdOf("Items.Preset_Katana_Default"));
    // The rows run on one double in this order: the katana wins while the pistol is still in hand,
    // and the last row shows that the double goes back to the pistol afterwards.
    const struct {
        const char* what;
        const char* bench;
        bool pistolInHand;
        std::string wanted;
    } hands[] = {
        {"empty hands", "", false, "want " + none},
        {"the player's pistol", "", true, "want " + pistol},
        {"the bench's katana before the pistol", "Items.Preset_Katana_Default", true, "want " + katana},
        {"the player's again", "", true, "want " + pistol},
    };
    for (const auto& hand : hands) {
        SCOPED_TRACE(hand.what);
        Bundle().CallGlobalVoid("Vantorel.Tests.Double.TestBenchHold", Engine::String(hand.bench));
        Engine::HoldInRightHand(hand.pistolInHand ? Engine::TweakDBIdOf(kPistol) : Engine::TweakDBID{0});
        // Keeps the wishes of earlier rows out of the count below.
        Bundle().Recording().Clear();
        // 24 frames are 0.4 s, time for exactly two wishes at one every 0.2 s, which is the count
        // expected below.
        for (int frame = 0; frame < 24; ++frame) Tick(shown);
        std::vector<std::string> wants;
        for (const std::string& note : Notes()) {
            if (note.starts_with("want ")) wants.push_back(note);
        }
        EXPECT_EQ(wants, std::vector<std::string>(2, hand.wanted)) << "every 0.2 s";
    }
}

}  // namespace
}  // namespace ThirdPerson
