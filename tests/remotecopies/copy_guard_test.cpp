// The copy guard as the plug-in calls it for each rendered copy: what it takes out of the game's
// hands once per copy, how a living copy that falls into ragdoll gets up or is replaced, and a
// downed copy kept lying.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/workspots.h"
#include "tests/remotecopies/copies_fixture.h"

namespace RemoteCopies {
namespace {

using ScriptVM::Answer;

// The names are arrays because GameEnum takes them as template arguments, and a string literal
// cannot be passed there directly.
inline constexpr char kHighLevelState[] = "gamedataNPCHighLevelState";
inline constexpr char kAttitude[] = "EAIAttitude";
using HighLevelState = SessionFrame::GameEnum<kHighLevelState>;
using Attitude = SessionFrame::GameEnum<kAttitude>;
// These must equal the values of the game's enums, since the tests compare the plain number a
// script call returns.
constexpr int32_t kRelaxed = 0;
constexpr int32_t kCombat = 2;
constexpr int32_t kNeutral = 1;

// The guard's log prints ids in decimal, so 0x51 appears as 81 in the expected lines.
const Engine::EntityID kGuardedCopy{0x51};
const Engine::EntityID kOtherCopy{0x52};

// The tests play the plug-in's part: they call Guard or KeepDown on a copy as often as a case
// needs, and run frames in between so that queued events take effect.
class CopyGuard : public CopyScripts {
protected:
    void SetUp() override {
        CopyScripts::SetUp();
        // The answer holds for every copy until a test programs another, as the ragdoll test does
        // with "17" to make a replacement possible.
        Program("TestNetIdOf", Answer::Value(std::string("")));
    }

    Object Guard() {
        Object guard = CallStatic<Object>("Vantorel.Network.Managers.VantorelCopyGuard", "Get", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        EXPECT_TRUE(guard);
        return guard;
    }

    // With allowPose false the guard takes the copy out of a workspot; true is for a copy that an
    // emote or a seat holds there.
    void GuardCopy(const Object& copy, bool allowPose = false) { CallMethodVoid(Guard(), "Guard", copy, allowPose); }

    Object Part(const Object& copy, const char* getter) {
        Object part = CallMethod<Object>(copy, getter);
        // A missing component is reported with its getter's name, which tells more than the
        // failure of the call made on it afterwards.
        EXPECT_TRUE(part) << getter;
        return part;
    }

    // Pushed over as a hit or a blast would: its ragdoll on, forced down at the next frame.
    void Fall(const Object& copy) {
        // Guarding switches the ragdoll component off, so it has to be on again before the force
        // event can bring a guarded copy down.
        CallMethodVoid(Part(copy, "GetRagdollComponent"), "Toggle", true);
        CallMethodVoid(copy, "QueueEvent", Make("RagdollForceEvent"));
        RunFrames(1, 0.02);
        // A failed assertion leaves this helper but not the calling test, which goes on with a
        // copy that is still standing.
        ASSERT_TRUE(CallMethod<bool>(copy, "IsRagdolling"));
    }

    // Attitude has a direction: this is how the first regards the second, so a test that wants
    // both sides neutral asks twice with the arguments swapped.
    int32_t AttitudeOf(const Object& from, const Object& to) {
        Object theirs = Part(to, "GetAttitudeAgent");
        return CallMethod<Attitude>(Part(from, "GetAttitudeAgent"), "GetAttitudeTowards", theirs).value;
    }

    std::vector<std::string> GuardLogs() {
        std::vector<std::string> lines;
        for (const std::string& line : Logs()) {
            if (line.starts_with("[guard] ")) lines.push_back(line);
        }
        return lines;
    }

    // Calls are kept in order and with repeats, so two replacements of the same id give two
    // entries.
    std::vector<std::string> Respawned() {
        std::vector<std::string> ids;
        for (const auto& call : CallsOf("NetworkGameSystem.RespawnRemote")) ids.push_back(call.arguments[0].get<std::string>());
        return ids;
    }
};

// The copy is first put into each state the guard has to undo: in a workspot, in combat, with the
// player as a threat and with a reaction pending. Without that, the checks after guarding would
// pass on a fresh NPC as well.
TEST_F(CopyGuard, ACopyIsTakenOutOfTheGamesHandsOnce) {
    Object copy = Copy(kGuardedCopy);
    Engine::EnterWorkspot(kGuardedCopy);
    CallMethodVoid(copy, "ChangeHighLevelState", HighLevelState{kCombat});
    CallMethodVoid(Part(copy, "GetTargetTrackerComponent"), "AddThreat", kPlayer);
    CallMethodVoid(Part(copy, "GetStimReactionComponent"), "SetDesiredReactionData", Make("AIReactionData"));
    ASSERT_NE(AttitudeOf(copy, player_), kNeutral);

    GuardCopy(copy);
    // The second call must change nothing. The single preset swap event and the single log line
    // below depend on the guard remembering this copy.
    GuardCopy(copy);
    // Some of the guard's work goes through queued events, which are handled when a frame runs.
    RunFrames(1, 0.02);

    EXPECT_TRUE(Engine::HasGodMode(kGuardedCopy, Engine::GodMode::Immortal));
    EXPECT_EQ(Engine::NamePool::Text(CallMethod<Engine::CName>(copy, "GetReactionPresetMapping")), "NoReaction");
    EXPECT_EQ(AttitudeOf(copy, player_), kNeutral);
    EXPECT_EQ(AttitudeOf(player_, copy), kNeutral);
    EXPECT_FALSE(CallMethod<bool>(Part(copy, "GetSensesComponent"), "IsEnabled"));
    EXPECT_EQ(CallMethod<HighLevelState>(copy, "GetHighLevelStateFromBlackboard").value, kRelaxed);
    EXPECT_FALSE(CallMethod<bool>(Part(copy, "GetTargetTrackerComponent"), "HasThreats"));
    EXPECT_FALSE(CallMethod<Object>(Part(copy, "GetStimReactionComponent"), "GetDesiredReactionData"));
    EXPECT_FALSE(Engine::IsInWorkspot(kGuardedCopy));
    EXPECT_FALSE(CallMethod<bool>(Part(copy, "GetRagdollComponent"), "IsEnabled")) << "a standing copy cannot fall";
    std::vector<nlohmann::json> queued = EngineCallsOf("QueueEvent");
    EXPECT_EQ(std::count_if(queued.begin(), queued.end(), [](const nlohmann::json& args) { return args[0]["class"] == "ReactionPresetSwapEvent"; }), 1)
        << "one preset swap for the copy: " << nlohmann::json(queued).dump();
    EXPECT_EQ(GuardLogs(), std::vector<std::string>{"[guard] 81 made neutral to the player"});

    // A dead copy leaves the guard: the guard's god mode goes, and the game may kill it.
    CallMethodVoid(Guard(), "ReleaseForDeath", copy);
    EXPECT_FALSE(Engine::HasGodMode(kGuardedCopy, Engine::GodMode::Immortal));
    EXPECT_EQ(Errors(), "");
}

// Two exceptions to the guard's treatment: an allowed pose keeps the workspot but still gets the
// god mode, and a copy that is dead when first guarded gets no god mode.
TEST_F(CopyGuard, APosedCopyKeepsItsWorkspotAndADeadOneIsLeftAlone) {
    Object posed = Copy(kGuardedCopy);
    Engine::EnterWorkspot(kGuardedCopy);
    GuardCopy(posed, true);
    EXPECT_TRUE(Engine::IsInWorkspot(kGuardedCopy)) << "an emote or a seat holds it";
    EXPECT_TRUE(Engine::HasGodMode(kGuardedCopy, Engine::GodMode::Immortal));

    Object dead = Copy(kOtherCopy);
    CallMethodVoid(dead, "Kill", Object(), false, false);
    ASSERT_TRUE(CallMethod<bool>(dead, "IsDead"));
    GuardCopy(dead);
    EXPECT_FALSE(Engine::HasGodMode(kOtherCopy, Engine::GodMode::Immortal));
    EXPECT_EQ(Errors(), "");
}

// The first fall is answered by switching the ragdoll off. A copy found down again is replaced if
// it has a network id and the last replacement is at least 3 s back; otherwise it is stood up
// again.
TEST_F(CopyGuard, ALivingCopyInRagdollGetsUpOrIsReplacedButNotTwiceWithinThreeSeconds) {
    Object copy = Copy(kGuardedCopy);
    GuardCopy(copy);
    Fall(copy);
    GuardCopy(copy);
    RunFrames(1, 0.02);
    EXPECT_FALSE(CallMethod<bool>(copy, "IsRagdolling")) << "the disable event stands it up";
    EXPECT_EQ(GuardLogs().back(), "[guard] a living copy fell into ragdoll: ragdoll off");

    // Still down at a later check: without a network id it is only stood up again.
    Fall(copy);
    GuardCopy(copy);
    // Fall runs a frame of its own, so the guard sees a new fall here and not the one it has just
    // dealt with.
    Fall(copy);
    GuardCopy(copy);
    EXPECT_TRUE(Respawned().empty()) << "no network id to respawn";
    RunFrames(1, 0.02);
    EXPECT_FALSE(CallMethod<bool>(copy, "IsRagdolling"));

    Program("TestNetIdOf", Answer::Value(std::string("17")));
    Fall(copy);
    GuardCopy(copy);
    EXPECT_EQ(Respawned(), std::vector<std::string>{"17"}) << "seen before and still in ragdoll";
    EXPECT_EQ(GuardLogs().back(), "[guard] living copy 17 still in ragdoll: replaced by a fresh one");

    // The programmed id applies to this copy too, which is why its later replacement is also
    // recorded as "17". The 3 s therefore hold across copies, not for each one separately.
    Object other = Copy(kOtherCopy);
    GuardCopy(other);
    Fall(other);
    GuardCopy(other);
    // No frame has run since the call before, so the copy is still down and counts as seen before.
    // What holds the replacement back is the time since the last one.
    GuardCopy(other);
    EXPECT_EQ(Respawned().size(), 1u) << "within 3 s of the last replacement it is stood up instead";
    RunFrames(1, 0.02);
    EXPECT_FALSE(CallMethod<bool>(other, "IsRagdolling"));
    // 150 frames of 0.02 s make 3 s. The frame before them and those inside the two falls bring
    // the time since the first replacement to 3.06 s, just past the limit.
    RunFrames(150, 0.02);
    Fall(other);
    GuardCopy(other);
    EXPECT_EQ(Respawned(), (std::vector<std::string>{"17", "17"})) << "3 s later a replacement is allowed again";
    EXPECT_EQ(Errors(), "");
}

// KeepDown is the opposite of Guard: a copy that has been made unable to fall is brought down on
// purpose and stays there.
TEST_F(CopyGuard, ADownedCopyLeavesItsWorkspotAndFallsOnce) {
    Object copy = Copy(kGuardedCopy);
    GuardCopy(copy);
    // The copy enters the workspot after it was guarded, so it is KeepDown that has to take it
    // out.
    Engine::EnterWorkspot(kGuardedCopy);
    CallMethodVoid(Guard(), "KeepDown", copy);
    RunFrames(1, 0.02);
    EXPECT_TRUE(CallMethod<bool>(copy, "IsRagdolling"));
    EXPECT_FALSE(Engine::IsInWorkspot(kGuardedCopy));
    std::vector<std::string> reasons;
    for (const auto& call : CallsOf("TestRagdollForced")) reasons.push_back(call.arguments[0].get<std::string>());
    EXPECT_EQ(reasons, (std::vector<std::string>{"VantorelDowned"})) << "the game's own force-ragdoll event carries the reason";
    // The plug-in may call this again while the copy lies there. It is already in ragdoll, so no
    // second request is logged.
    CallMethodVoid(Guard(), "KeepDown", copy);
    EXPECT_EQ(GuardLogs(), (std::vector<std::string>{"[guard] 81 made neutral to the player", "[guard] 81 is down: ragdoll requested"}))
        << "a copy already lying is not asked again";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies
