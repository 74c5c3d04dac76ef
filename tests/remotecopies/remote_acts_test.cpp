// The remote acts and aim as the bundle plays them: the local player's actions announced to the
// server, a copy's actions as phased animation features on the engine's clock, the anim-layer
// strike, and the look-at that turns a copy's head toward its owner's aim.
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/blackboards.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/game_world.h"
#include "platform/engine/item_records.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/rotations.h"
#include "platform/engine/state_machines.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/copies_fixture.h"
#include "tests/scriptface/bundle_fixture.h"

namespace RemoteCopies {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Object = Handle<IScriptable>;
using ScriptVM::Answer;

// The copy the actions are played on, and the local player whose actions LocalActs watches.
const Engine::EntityID kCopy{0x4400001};
const Engine::EntityID kPlayer{0x7};

// A weapon as its item record describes it. The tests tell melee from ranged behaviour by these
// records: a blade swings and blocks, a pistol aims and reloads.
struct Weapon {
    const char* record;
    const char* itemType;
    std::vector<std::string> tags;
};

const Weapon kKatana{"Items.Preset_Katana_Default", "Wea_Katana", {"MeleeWeapon"}};
const Weapon kKnife{"Items.Preset_Knife_Default", "Wea_Knife", {"MeleeWeapon"}};
const Weapon kFists{"Items.Fists", "Wea_Fists", {}};
const Weapon kPistol{"Items.Preset_Pistol_Default", "Wea_Handgun", {"RangedWeapon"}};

// One applied animation feature: the name it went under and its values.
struct Applied {
    std::string name;
    nlohmann::json fields;
    // Engine time in seconds at which the call was made, on the same clock as CurrentEngineTime,
    // so differences between calls give the length of a phase.
    double t;
};

// Plays acts on a copy and reads them back as a timeline. What the copy holds and whether its hand
// is settled are programmed answers, so a test changes weapons at once without the steps of a real
// hand. Act and Aim go in through the probe scripts, Wait moves the engine's clock, and Features
// filters the recorded engine calls by feature name in the order they were made. Clearing those
// calls restarts the timeline but not what the scripts remember of the copy, such as how many
// swings it has made.
class RemoteActs : public ScriptFace::BundleScripts {
protected:
    void SetUp() override {
        BundleScripts::SetUp();
        // Set before Load, so that the probe scripts behind Act and Aim are loaded with the
        // bundle.
        moreProbes_ = {"tests/remotecopies/probes"};
        Load(false);
        Engine::ForgetItemRecords();
        for (const Weapon& weapon : {kKatana, kKnife, kFists, kPistol}) {
            Engine::DescribeItemRecord(Engine::TweakDBIdOf(weapon.record), {weapon.itemType, weapon.tags});
        }
        // Each test starts with the katana in a settled hand. A test about another weapon calls
        // Hold first.
        Hold(kKatana);
        SetSettled(true);
        Program("TestPlaying", Answer::Value(true));
    }
    void TearDown() override {
        Engine::ForgetItemRecords();
        BundleScripts::TearDown();
    }

    void Hold(const Weapon& weapon) { Program("TestHeld", Answer::Value(Engine::TweakDBIdOf(weapon.record).value)); }
    void SetSettled(bool settled) { Program("TestHandSettled", Answer::Value(settled)); }
    void SetActive(bool active) { Program("VantorelMP_IsActive", Answer::Value(active)); }

    // A copy in the world, attached, facing along +Y.
    Object Copy() { return SpawnAnimatedNpc(kCopy); }

    void Act(const Object& copy, const std::string& act) { CallGlobalVoid("Vantorel.Tests.Acts.TestAct", copy, Engine::String(act)); }
    void Aim(const Object& copy, float pitch, float yaw) { CallGlobalVoid("Vantorel.Tests.Acts.TestAim", copy, pitch, yaw); }
    // Engine time in frames of 10 ms.
    void Wait(double seconds) { RunFrames(static_cast<int>(std::lround(seconds / 0.01)), 0.01); }

    std::vector<Applied> Features(const std::string& name) {
        std::vector<Applied> found;
        // The first argument of the call is the name of the feature and the second the feature
        // with its fields. The name has to match exactly.
        for (const nlohmann::json& call : engineCalls_) {
            if (call["function"] != "ApplyFeature" || call["args"][0] != name) continue;
            found.push_back({name, call["args"][1].value("fields", nlohmann::json::object()), call["t"].get<double>()});
        }
        return found;
    }
    // The swing clips as (clip, phase) in the order applied.
    std::vector<std::pair<std::string, int>> Clips() {
        std::vector<std::pair<std::string, int>> clips;
        for (const Applied& applied : Features("ActionAnimation")) {
            clips.emplace_back(applied.fields["animationName"].get<std::string>(), applied.fields["state"].get<int>());
        }
        return clips;
    }
    std::vector<int> UpperBodies() {
        std::vector<int> states;
        for (const Applied& applied : Features("upperBodyState")) states.push_back(applied.fields["upperBodyState"].get<int>());
        return states;
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> lines;
        for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.SendCharacterPacket")) lines.push_back(line.get<std::string>());
        return lines;
    }
};

TEST_F(RemoteActs, TheFirstFiveBladeSwingsPlayLightClipsTwoThreeFourOneTwoEachCuttingTheLastRecovery) {
    Object copy = Copy();
    const char* clips[] = {"Combo01MeleeAttackLight02", "Combo01MeleeAttackLight03", "Combo01MeleeAttackLight04",
                           "Combo01MeleeAttackLight01", "Combo01MeleeAttackLight02"};
    std::vector<std::pair<std::string, int>> expected;
    // Each swing runs 0.8 s. Its startup and hit end after 0.615 s and its recovery would last
    // until 1.674 s, so the next swing falls into the recovery and the cut swing never gets a
    // phase 0.
    for (const char* clip : clips) {
        Act(copy, "melee");
        Wait(0.8);  // past startup 0.413 s and hit 0.202 s: into the recovery of 1.059 s
        for (int phase : {1, 2, 3}) expected.emplace_back(clip, phase);
    }
    // Together with the 0.8 s of the last swing this makes 2.3 s, past the 1.674 s of a full
    // swing, so only the last clip comes to its phase 0.
    Wait(1.5);
    expected.emplace_back(clips[4], 0);
    EXPECT_EQ(Clips(), expected);
    std::vector<Applied> recoveries;
    for (const Applied& applied : Features("ActionAnimation")) {
        if (applied.fields["state"] == 3) recoveries.push_back(applied);
    }
    // Guards the access to the first element below, which would be undefined on an empty list.
    ASSERT_FALSE(recoveries.empty());
    EXPECT_NEAR(recoveries[0].fields["stateDuration"].get<double>(), 1.059, 1e-4);
    std::vector<float> holds;
    for (const auto& call : CallsOf("NetworkGameSystem.HoldCopyAction")) holds.push_back(call.arguments[1].get<float>());
    EXPECT_EQ(holds.size(), 5u);
    // The hold spans startup and hit plus 0.25 s, 0.865 s in all, and so ends well before the
    // recovery does.
    for (float hold : holds) EXPECT_NEAR(hold, 0.413 + 0.202 + 0.25, 1e-4);
    EXPECT_EQ(UpperBodies().back(), 6) << "at rest after the last recovery";
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, FistsPlayTheirOwnClipsWithTheirOwnTiming) {
    Hold(kFists);
    Object copy = Copy();
    const struct {
        const char* act;
        const char* clip;
        double startup;
        int variation;
        const char* recovery;
        double recover;
    } swings[] = {
        {"melee", "Combo01MeleeAttackLight03", 0.167, 0, "CloseCombo01MeleeAttackLight03RecoverHit", 0.7},
        {"melee", "CloseCombo01MeleeAttackLight02", 0.233, 0, "CloseCombo01MeleeAttackLight03RecoverHit", 0.7},
        {"melee", "CloseCombo01MeleeAttackLight03", 0.2, 0, "CloseCombo01MeleeAttackLight03RecoverHit", 0.7},
        {"melee", "Combo01MeleeAttackLight02", 0.267, 0, "CloseCombo01MeleeAttackLight03RecoverHit", 0.7},
        {"meleeh", "SingleMeleeAttackStrong01", 0.4, 2, "SingleMeleeAttackStrong01RecoverHit", 0.867},
    };
    // The copy is shared and the clip depends on the swings it has already made, so the rows only
    // fit in this order. Moving or dropping one changes the clips expected of those after it.
    for (const auto& s : swings) {
        ClearEngineCalls();
        Act(copy, s.act);
        // Longer than the longest swing of the table, the strong one with 0.4 + 0.2 + 0.867 =
        // 1.467 s, so each swing reaches its rest.
        Wait(2.0);
        std::vector<Applied> applied = Features("ActionAnimation");
        // Four features make a full swing: startup, hit, recovery and rest. The check also guards
        // the indexed access below.
        ASSERT_EQ(applied.size(), 4u) << s.clip;
        EXPECT_EQ(applied[0].fields["animationName"], s.clip);
        EXPECT_NEAR(applied[0].fields["stateDuration"].get<double>(), s.startup, 1e-4) << s.clip;
        EXPECT_EQ(applied[0].fields["animVariation"], s.variation) << s.clip;
        EXPECT_NEAR(applied[1].fields["stateDuration"].get<double>(), 0.2, 1e-4) << s.clip << ": the hit";
        EXPECT_EQ(applied[2].fields["animationName"], s.recovery);
        EXPECT_EQ(applied[2].fields["state"], 3) << s.clip;
        EXPECT_NEAR(applied[2].fields["stateDuration"].get<double>(), s.recover, 1e-4) << s.clip;
        // A phase can only change on a frame, so the tolerance is one frame of 10 ms and a little
        // for rounding.
        EXPECT_NEAR(applied[1].t - applied[0].t, s.startup, 0.011) << s.clip;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, APunchDuringAHandChangeIsRetriedEvery150MsAtMostSixTimes) {
    Object copy = Copy();
    SetSettled(false);
    // Taken before the act, so that the delay measured below includes the first try that failed.
    double start = Engine::CurrentEngineTime().Seconds();
    Act(copy, "melee");
    // The tries at 0.15 and 0.30 s still find the hand changing. It settles at 0.32 s, and nothing
    // happens until the next try is due at 0.45 s.
    Wait(0.32);  // two retries
    EXPECT_TRUE(Clips().empty()) << "the hand still changes";
    SetSettled(true);
    Wait(0.2);
    std::vector<Applied> applied = Features("ActionAnimation");
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied[0].fields["animationName"], "Combo01MeleeAttackLight02");
    EXPECT_NEAR(applied[0].t - start, 0.45, 0.011) << "the third try";

    // Lets the punch that did succeed run out, its 1.674 s included, so that none of its phases
    // can appear after the clearing.
    Wait(2.0);
    ClearEngineCalls();
    SetSettled(false);
    Act(copy, "melee");
    // Six retries take 0.9 s, and the extra 0.1 s covers the up to 10 ms each may lose to the
    // frame grid. Settling the hand earlier would let the last try succeed.
    Wait(6 * 0.15 + 0.1);  // each retry waits for the next frame after its 0.15 s
    SetSettled(true);
    // With the hand settled again, a seventh try would now play a clip and fail the check.
    Wait(1.0);
    EXPECT_TRUE(Clips().empty()) << "given up after six tries";
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, AReloadRunsItsThreePhasesThenRests) {
    Hold(kPistol);
    Object copy = Copy();
    Act(copy, "reload");
    Wait(2.5);
    // Each row holds the phase, its duration and its start. The starts add up the durations before
    // them: 0.333, then 0.333 + 0.533 = 0.866, then 0.866 + 1.067 = 1.933 s.
    std::vector<std::tuple<int, double, double>> expected = {{1, 0.333, 0}, {2, 0.533, 0.333}, {3, 1.067, 0.866}, {0, 0, 1.933}};
    std::vector<Applied> phases = Features("ReloadAction");
    ASSERT_EQ(phases.size(), expected.size());
    double start = phases[0].t;
    for (size_t i = 0; i < phases.size(); ++i) {
        auto [phase, duration, at] = expected[i];
        EXPECT_EQ(phases[i].fields["state"], phase) << i;
        EXPECT_NEAR(phases[i].fields["stateDuration"].get<double>(), duration, 1e-4) << i;
        // The tolerance is two frames here, since the wait for the next frame can add up over
        // several phases.
        EXPECT_NEAR(phases[i].t - start, at, 0.021) << i;
    }
    // The upper body changes only twice, to 8 when the reload starts and back to 6 at its end, not
    // with each phase.
    EXPECT_EQ(UpperBodies(), (std::vector<int>{8, 6}));

    // The same act on the same copy, now with a blade in hand. What is held is asked for when the
    // act is played.
    Hold(kKatana);
    ClearEngineCalls();
    Act(copy, "reload");
    Wait(2.5);
    EXPECT_TRUE(Features("ReloadAction").empty()) << "a blade has nothing to reload";
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, AimZeroWithoutAPosedAimChangesNothingAndAfterOneItLowersTheWeapon) {
    Hold(kPistol);
    Object copy = Copy();
    Act(copy, "aim0");
    // Long enough for a delayed lowering to show, whose own phase takes only 0.2 s.
    Wait(1.0);
    EXPECT_TRUE(Features("ShootAction").empty());
    EXPECT_TRUE(UpperBodies().empty());

    Act(copy, "aim1");
    Wait(0.5);
    Act(copy, "aim0");
    Wait(0.5);
    std::vector<std::pair<int, double>> phases;
    for (const Applied& applied : Features("ShootAction")) {
        phases.emplace_back(applied.fields["state"].get<int>(), applied.fields["stateDuration"].get<double>());
    }
    // Raising takes 0.15 s. The aim itself carries the duration -1 and stays until aim0 arrives,
    // then lowering takes 0.2 s and the rest state closes the action.
    std::vector<std::pair<int, double>> expected = {{1, 0.15}, {2, -1}, {3, 0.2}, {0, 0}};
    ASSERT_EQ(phases.size(), expected.size());
    for (size_t i = 0; i < phases.size(); ++i) {
        EXPECT_EQ(phases[i].first, expected[i].first) << i;
        EXPECT_NEAR(phases[i].second, expected[i].second, 1e-4) << i;
    }
    // One change to the aiming pose 9 and one back to 6. The first aim0 left no trace, so nothing
    // stands before them.
    EXPECT_EQ(UpperBodies(), (std::vector<int>{9, 6}));
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, WithTheCombatKnobArmingAndDisarmingSwitchTheHighLevelState) {
    Hold(kPistol);
    Object copy = Copy();
    auto highLevel = [&] {
        std::vector<std::string> states;
        // The value is compared as its JSON text, so a number other than the expected one shows up
        // readably in a failure.
        for (const Applied& applied : Features("highLevelState")) states.push_back(applied.fields["highLevelState"].dump());
        return states;
    };
    Act(copy, "aim1");
    Wait(0.5);
    Act(copy, "aim0");
    Wait(0.5);
    EXPECT_TRUE(highLevel().empty()) << "the knob is off";
    // Turned on only now, so the same pair of acts is seen without the knob and then with it.
    SetKnob("copy_aim_combat", 1);
    Act(copy, "aim1");
    // Follows the aim without a wait, so the copy is already in combat when the reload starts. A
    // second switch to combat would add another entry to the list.
    Act(copy, "reload");  // armed already: no change
    Wait(2.5);
    Act(copy, "aim0");
    Wait(0.5);
    EXPECT_EQ(highLevel(), (std::vector<std::string>{"2", "0"})) << "combat, then relaxed";
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, TheAnimLayerStrikesWithTheWeaponsClassAndTheClipIndex) {
    SetKnob("anim_layer_strike", 1);
    // Both native answers have to be true for the layer to take the strike over: the layer is
    // there, and it accepts the strike.
    Program("NetworkGameSystem.AnimLayerItp", Answer::Value(true));
    Program("NetworkGameSystem.LayerStrike", Answer::Value(true));
    Object copy = Copy();
    const struct {
        const Weapon* weapon;
        const char* act;
        int weaponClass;
        int index;  // of the copy's second swing, its swings counted over the cases
    } cases[] = {
        {&kKatana, "melee", 1, 2},
        {&kKatana, "meleeh", 1, 4},
        {&kKnife, "melee", 2, 2},
        {&kFists, "meleeh", 0, 4},
    };
    // Each case makes two swings, so the second ones are the copy's 2nd, 4th, 6th and 8th. The
    // indices depend on that count, and so on the order of the rows.
    for (const auto& c : cases) {
        Hold(*c.weapon);
        Recording().Clear();
        ClearEngineCalls();
        Act(copy, "melee");
        Act(copy, c.act);
        // Gives a strike played by the graph time to show its clip before the check that there is
        // none.
        Wait(1.2);
        auto strikes = CallsOf("NetworkGameSystem.LayerStrike");
        ASSERT_EQ(strikes.size(), 2u) << c.act;
        // The class comes from the weapon held: 1 for the katana, 2 for the knife and 0 for the
        // fists.
        EXPECT_EQ(strikes[1].arguments[1], c.weaponClass) << c.act;
        EXPECT_EQ(strikes[1].arguments[2], c.index) << c.act;
        EXPECT_TRUE(Clips().empty()) << "the layer plays it, not the graph";
        EXPECT_TRUE(CallsOf("NetworkGameSystem.HoldCopyAction").empty());
    }
    Hold(kPistol);
    Recording().Clear();
    Act(copy, "melee");
    EXPECT_TRUE(CallsOf("NetworkGameSystem.LayerStrike").empty()) << "a pistol has no strike";
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, ASlideBendsTheCopyForThreeSecondsAtMostAndABlockRaisesABlade) {
    Object copy = Copy();
    auto weights = [&] {
        std::vector<double> found;
        for (const auto& call : EngineCallsOf("SetAnimWrapperWeight")) {
            // Other wrappers may be set on the copy as well, and only the weight of the slide is
            // of interest here.
            if (call[0] == "VantorelSlide") found.push_back(call[1].get<double>());
        }
        return found;
    };
    auto pauses = [&] {
        std::vector<float> found;
        // The second argument is the length of the pause: 3 s when a slide starts and 0.15 s when
        // it ends, so the layer does not stay paused for the full time after an early end.
        for (const auto& call : CallsOf("NetworkGameSystem.LayerPause")) found.push_back(call.arguments[1].get<float>());
        return found;
    };
    const struct {
        const char* what;
        std::vector<const char*> acts;
        double wait;
        std::vector<double> weights;
        std::vector<float> pauses;
    } cases[] = {
        {"a slide ends by itself", {"slide1"}, 3.1, {1, 0}, {3.0f, 0.15f}},
        {"a slide ended by its owner", {"slide1", "slide0"}, 3.1, {1, 0}, {3.0f, 0.15f}},
        {"a slide not yet over", {"slide1"}, 2.0, {1}, {3.0f}},
    };
    for (const auto& c : cases) {
        // A slide lasts at most 3 s, so whatever the case before left running is over by now and
        // its end is cleared with the rest.
        Wait(4.0);
        Recording().Clear();
        ClearEngineCalls();
        for (const char* act : c.acts) Act(copy, act);
        // For the slide ended by its owner, 3.1 s also passes the moment its own timer runs out.
        // If that timer still acted, a second 0 would stand in the weights.
        Wait(c.wait);
        EXPECT_EQ(weights(), c.weights) << c.what;
        EXPECT_EQ(pauses(), c.pauses) << c.what;
    }
    Act(copy, "slide1");  // two seconds after the last: its timer is stale
    // The clock is now 3.5 s after the first slide began and 1.5 s after the second. The first
    // one's 3 s have passed and the second one's have not, so any 0 here could only come from the
    // stale timer.
    Wait(1.5);
    EXPECT_EQ(weights(), (std::vector<double>{1, 1})) << "the first slide's end did not cut the second";

    // The second slide is still running. Only the upper body is compared from here on, which
    // starts with a clean list.
    ClearEngineCalls();
    Act(copy, "block1");
    Act(copy, "block0");
    Hold(kPistol);
    Act(copy, "block1");
    // Raising the blade gives 4 and lowering it 6. The block with the pistol would have added a
    // third entry.
    EXPECT_EQ(UpperBodies(), (std::vector<int>{4, 6})) << "a pistol does not block";
    EXPECT_EQ(Errors(), "");
}

// The look offsets the probe noted, as "yaw pitch".
std::vector<std::string> Looks(const std::vector<std::string>& notes) {
    std::vector<std::string> looks;
    for (const std::string& note : notes) {
        // Keeps the whole note, so yaw, pitch and distance are compared together as one text.
        if (note.starts_with("look ")) looks.push_back(note);
    }
    return looks;
}

TEST_F(RemoteActs, TheHeadHoldsAtTheYawLimitAndKeepsItsSidePast150Degrees) {
    Object copy = Copy();
    const struct {
        const char* what;
        float pitch, yaw;
        const char* look;
    } steps[] = {
        {"100 left: held at the limit", 0, 100, "look yaw 70.0 pitch 0.0 at 10.0"},
        {"160 left: still left", 0, 160, "look yaw 70.0 pitch 0.0 at 10.0"},
        {"190 left, which is 170 right: kept left", 0, 190, "look yaw 70.0 pitch 0.0 at 10.0"},
        {"within the limit", 10, 30, "look yaw 30.0 pitch 10.0 at 10.0"},
        {"100 right", 0, -100, "look yaw -70.0 pitch 0.0 at 10.0"},
        {"170 left from the right limit: kept right", 0, 170, "look yaw -70.0 pitch 0.0 at 10.0"},
        {"the pitch within its limit", 60, 0, "look yaw 0.0 pitch 40.0 at 10.0"},
    };
    // The order of the steps matters, because the head keeps the side it is on. A yaw of 190 to
    // the left is the same direction as 170 to the right, yet the head stays at 70 since it was
    // there before. After the step to -100 it rests at -70, and so 170 to the left leaves it on
    // the right.
    for (const auto& s : steps) {
        Recording().Clear();
        Aim(copy, s.pitch, s.yaw);
        EXPECT_EQ(Looks(Notes()), std::vector<std::string>{s.look}) << s.what;
    }
    // The engine calls were not cleared between the steps, so the single event covers all seven
    // aims: the look-at is made once and only its target moves.
    auto queued = EngineCallsOf("QueueEvent");
    ASSERT_EQ(queued.size(), 1u) << "one look-at while the aiming state stays";
    const nlohmann::json& look = queued[0][0]["fields"];
    EXPECT_EQ(queued[0][0]["class"], "LookAtAddEvent");
    EXPECT_EQ(look["style"], "Fast");
    EXPECT_EQ(look["bodyPart"], "Eyes");
    EXPECT_EQ(look["softLimitDegrees"], 360.0);
    EXPECT_EQ(look["hardLimitDegrees"], 270.0);
    EXPECT_EQ(look["backLimitDegrees"], 210.0);
    ASSERT_EQ(look["additionalParts"].size(), 2u);
    EXPECT_EQ(look["additionalParts"][0]["partName"], "Head");
    // The weight is a 32-bit float in the event and a double here, so 0.1 is only met within a
    // tolerance.
    EXPECT_NEAR(look["additionalParts"][0]["weight"].get<double>(), 0.1, 1e-6);
    EXPECT_EQ(look["additionalParts"][0]["suppress"], 1.0);
    EXPECT_EQ(look["additionalParts"][1]["partName"], "Chest");
    EXPECT_NEAR(look["additionalParts"][1]["weight"].get<double>(), 0.2, 1e-6);
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, AnAimingCopyLooksAlongTheRawAimThroughANewLookAt) {
    Hold(kPistol);
    Object copy = Copy();
    // Creates the look-at with the limits of a free head, which the aiming copy then has to
    // replace.
    Aim(copy, 0, 100);
    Act(copy, "aim1");
    // Cleared after the act, so the events below are those of the next aim alone.
    Recording().Clear();
    ClearEngineCalls();
    Aim(copy, 60, 120);
    // A free head would stop at yaw 70 and pitch 40. While the copy aims, both values pass through
    // unchanged.
    EXPECT_EQ(Looks(Notes()), std::vector<std::string>{"look yaw 120.0 pitch 60.0 at 10.0"});
    auto queued = EngineCallsOf("QueueEvent");
    // Adding the new look-at before removing the old one leaves no moment in which the head has no
    // target.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0][0]["class"], "LookAtAddEvent") << "the new one first";
    EXPECT_EQ(queued[0][0]["fields"]["hardLimitDegrees"], 0.0) << "no limits while aiming";
    EXPECT_EQ(queued[1][0]["class"], "LookAtRemoveEvent");
    EXPECT_EQ(Errors(), "");
}

TEST_F(RemoteActs, AFreeHeadFollowsTheBodysTurningAndItsLookAtIsRestartedOnceAfterTwoSeconds) {
    Object copy = Copy();
    Aim(copy, 0, 100);
    Recording().Clear();
    ClearEngineCalls();
    Engine::EulerAngles turned{};
    turned.Yaw = 90;
    // The body now faces 90 degrees to the left. The aim at 100 was held at 70 before and is now
    // only 10 degrees off the body's front, so it is reached in full without a new Aim.
    static_cast<Engine::Entity*>(copy.Get())->SetWorldOrientation(Engine::ToQuaternion(turned));
    CallNetVoid("OnFrameTick", 0.125f);
    EXPECT_EQ(Looks(Notes()), std::vector<std::string>{"look yaw 100.0 pitch 0.0 at 10.0"}) << "within the limit of the turned body";
    EXPECT_TRUE(EngineCallsOf("QueueEvent").empty()) << "the same look-at";
    // 32 ticks of 0.125 s make 4 s, enough for a second renewal if one came every two seconds.
    for (int i = 0; i < 32; ++i) CallNetVoid("OnFrameTick", 0.125f);
    std::vector<std::string> queued;
    for (const auto& call : EngineCallsOf("QueueEvent")) queued.push_back(call[0]["class"].get<std::string>());
    EXPECT_EQ(queued, (std::vector<std::string>{"LookAtAddEvent", "LookAtRemoveEvent"})) << "renewed once in 4 s";

    // Half a second of ticks follows, four times what produced a look above.
    SetKnob("copy_look", 0);
    Recording().Clear();
    for (int i = 0; i < 4; ++i) CallNetVoid("OnFrameTick", 0.125f);
    EXPECT_TRUE(Looks(Notes()).empty()) << "the knob is off";
    EXPECT_EQ(Errors(), "");
}

// Game enumeration values of the player state machine.
constexpr int kUpperDefault = 0, kUpperAim = 1, kUpperReload = 2;
constexpr int kMeleeDefault = 0, kMeleeCombo = 1, kMeleeStrong = 3, kMeleeBlock = 4;
constexpr int kStand = 1, kSlide = 5, kClimb = 8, kVault = 9;

// Turns to the other end of the same bundle: here the local player acts and the scripts watch.
// Tests write the player's state into the blackboard with State or enter a state object with
// EnterState, then Tick lets the watch compare and send. The packets sent are the result.
class LocalActs : public RemoteActs {
protected:
    void SetUp() override {
        RemoteActs::SetUp();
        SetActive(true);
        player_ = Object(Engine::SpawnLocalPlayer(kPlayer, {1, 2, 3, 1}).Get());
        // The watch reports changes, so it needs a starting point. This state and the tick after
        // it make standing the known one before a test changes anything.
        State("LocomotionDetailed", kStand);
        Tick();
    }
    void Tick() { CallNetVoid("OnFrameTick", 0.016f); }
    void State(const char* name, int value) {
        // Writes the value the watch reads and nothing more. The scripts of a state run only
        // through EnterState.
        Engine::LocalBlackboard(kPlayer, Engine::CName(Engine::kPlayerStateMachine))->SetInt(Engine::CName(name), value);
    }
    void EnterState(const char* className) {
        Object state = Engine::NewState(className);
        ASSERT_TRUE(state) << className;
        Object face = Engine::NewStateScriptInterface(player_, player_);
        // Climbing and vaulting read the obstacle in front of the player when they start, an
        // attack does not. The comparison goes through std::string, since two char pointers would
        // compare their addresses and not the text.
        if (className != std::string("MeleeAttackGenericEvents")) {
            CallGlobalVoid("Vantorel.Tests.Acts.TestObstacle", face, Engine::Vector4{1, 3, 4.5f, 1}, 5.0f, Engine::Vector4{1, 3.5f, 4, 1},
                           Engine::Vector4{1, 4, 2, 1}, Engine::Vector4{0, 1, 0, 0});
        }
        // Calls the event as the state machine does on entering, with a fresh context and the
        // interface that carries the obstacle.
        CallMethodVoid(state, "OnEnter", Engine::NewStateContext(), face);
    }
    Object player_;
};

TEST_F(LocalActs, TheWatchAnnouncesEachChangeOfTheOwnActions) {
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> sent;
    } steps[] = {
        {"aiming", [&] { State("UpperBody", kUpperAim); }, {"ACT|aim1"}},
        {"still aiming", [] {}, {}},
        {"aim ends", [&] { State("UpperBody", kUpperDefault); }, {"ACT|aim0"}},
        {"reloading", [&] { State("UpperBody", kUpperReload); }, {"ACT|reload"}},
        {"a light attack", [&] { State("MeleeWeapon", kMeleeCombo); EnterState("MeleeAttackGenericEvents"); }, {"ACT|melee"}},
        {"the next of the series", [&] { EnterState("MeleeAttackGenericEvents"); }, {"ACT|melee"}},
        {"a strong attack", [&] { State("MeleeWeapon", kMeleeStrong); EnterState("MeleeAttackGenericEvents"); }, {"ACT|meleeh"}},
        {"blocking", [&] { State("MeleeWeapon", kMeleeBlock); }, {"ACT|block1"}},
        {"block ends", [&] { State("MeleeWeapon", kMeleeDefault); }, {"ACT|block0"}},
        {"sliding", [&] { State("LocomotionDetailed", kSlide); }, {"ACT|slide1"}},
        {"slide ends", [&] { State("LocomotionDetailed", kStand); }, {"ACT|slide0"}},
    };
    // The steps form one sequence, each change being measured against the state the step before
    // left. The second attack of the series leaves the blackboard as it was and is still
    // announced, so an attack is told by entering its state and not by the value alone.
    for (const auto& s : steps) {
        // Cleared before the change and not before the tick, so a packet sent from within OnEnter
        // counts as well.
        Recording().Clear();
        s.change();
        Tick();
        EXPECT_EQ(Sent(), s.sent) << s.what;
    }
    // The aim would be a change after the reload state and would be announced, were it not for the
    // answer that no character is played.
    Program("TestPlaying", Answer::Value(false));
    Recording().Clear();
    State("UpperBody", kUpperAim);
    Tick();
    EXPECT_TRUE(Sent().empty()) << "no character played";
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalActs, AClimbIsAnnouncedWithItsTenValuesAndItsEndOnce) {
    State("LocomotionDetailed", kClimb);
    EnterState("ClimbEvents");
    // Cleared after the state was entered, so the packet found below must come from the tick.
    Recording().Clear();
    Tick();
    // From the player at 1, 2, 3 to the top 0.5 m on along its forward (+Y); depth clamped to 4.
    const std::string climb = "1|1.00|2.00|3.00|1.00|3.50|4.50|1.50|4.00|0";
    EXPECT_EQ(Sent(), std::vector<std::string>{"TRV|" + climb});
    // The same ten values go to the native side too, there without the leading TRV.
    EXPECT_EQ(FirstArguments("NetworkGameSystem.OwnTraversal"), std::vector<nlohmann::json>{climb});
    Recording().Clear();
    Tick();
    EXPECT_TRUE(Sent().empty()) << "still climbing";
    State("LocomotionDetailed", kStand);
    Tick();
    // The second tick finds the player still standing and must not repeat the end.
    Tick();
    EXPECT_EQ(Sent(), std::vector<std::string>{"TRV|0"});

    Recording().Clear();
    // The start of a vault uses the same obstacle, but aims for other points of it. The far end at
    // y 3.5 plus 0.5 m gives 4.00. The height stays at the player's 3.00, since the point behind
    // lies lower, at 2.
    State("LocomotionDetailed", kVault);
    EnterState("VaultEvents");
    Tick();
    // To the obstacle's end 0.5 m on along the input direction, at the height of the player
    // (above the point behind it).
    EXPECT_EQ(Sent(), std::vector<std::string>{"TRV|2|1.00|2.00|3.00|1.00|4.00|3.00|1.50|4.00|0"});
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies
