// The game's methods that the bundle keeps from remote copies, in a session and outside one: status
// effects, hit reactions, stims and crowd reactions, scanning; and the pause menu and time
// dilation, which a session's world does without.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/hit_attacks.h"
#include "tests/remotecopies/copies_fixture.h"

namespace RemoteCopies {
namespace {

using ScriptVM::Answer;

// One NPC serves all situations. Whether it counts as a remote copy is decided by the answer
// programmed for IsRemoteEntity, not by how it was spawned.
class CopyHooks : public CopyScripts {
protected:
    void SetUp() override {
        CopyScripts::SetUp();
        npc_ = Copy(Engine::EntityID{0x61});
    }

    // The classes of the events queued to the UI system or an entity since the last clear.
    std::vector<std::string> QueuedEvents() {
        std::vector<std::string> classes;
        // An event without a class is listed as its whole JSON text, so it still shows up in a
        // failed comparison.
        for (const nlohmann::json& args : EngineCallsOf("QueueEvent")) classes.push_back(args[0].value("class", args[0].dump()));
        return classes;
    }

    Object npc_;
};

// Each hook calls one of the game's methods and reports from its side effects whether the game's
// own code ran. The same hooks are then run in each situation, so the session flag and the remote
// answer are all that changes.
TEST_F(CopyHooks, TheGameHandlesACopyOnlyOutsideASessionAndAnyOtherNpcAlways) {
    Object hit = Engine::NewHitEvent({.target = npc_});
    Object reactions = CallMethod<Object>(npc_, "GetStimReactionComponent");
    ASSERT_TRUE(reactions);
    // Whether the game's method ran, from what it left behind.
    struct Hook {
        const char* name;
        std::function<bool()> gameRan;
    };
    std::vector<Hook> hooks = {
        {"DamageSystem.ProcessStatusEffects",
         [&] {
             // A new damage system starts counting at zero, so one processed hit means that the
             // game's method ran.
             Object damage = Make("DamageSystem");
             CallMethodVoid(damage, "ProcessStatusEffects", hit);
             return CallMethod<int32_t>(damage, "GetStatusEffectHitsProcessed") == 1;
         }},
        {"HitReactionComponent.EvaluateHit",
         [&] {
             Object flinch = CallMethod<Object>(npc_, "GetHitReactionComponent");
             // This component belongs to the shared NPC and keeps its count from one situation to
             // the next, so the check is for one more than before and not for a fixed number.
             int32_t before = CallMethod<int32_t>(flinch, "GetHitReactionsPlayed");
             CallMethodVoid(flinch, "EvaluateHit", hit);
             return CallMethod<int32_t>(flinch, "GetHitReactionsPlayed") == before + 1;
         }},
        {"GameObject.ShouldShowScanner", [&] { return CallMethod<bool>(npc_, "ShouldShowScanner"); }},
        {"NPCPuppet.CompileScannerChunks", [&] { return CallMethod<bool>(npc_, "CompileScannerChunks"); }},
    };
    for (const auto& [handler, eventClass] : std::vector<std::pair<const char*, const char*>>{
             {"OnEventReceived", "MenuModeEvent"},
             {"OnAIEvent", "AIEvent"},
             {"OnStimThresholdEvent", "StimThresholdEvent"},
             {"OnDelayStimEvent", "DelayStimEvent"},
             {"OnDetectedEvent", "DetectedEvent"},
             {"OnCrowdReaction", "CrowdReactionEvent"},
         }) {
        // The handler and event names are captured by value because the hooks run after this loop,
        // when the list they come from no longer exists. Everything else outlives the hooks and
        // can be captured by reference.
        hooks.push_back({handler, [&, handler, eventClass] {
                             // Cleared first, since data left by the previous handler would look
                             // as if this one had run.
                             CallMethodVoid(reactions, "SetDesiredReactionData", Object());
                             bool handled = CallMethod<bool>(reactions, handler, Make(eventClass));
                             bool wants = static_cast<bool>(CallMethod<Object>(reactions, "GetDesiredReactionData"));
                             EXPECT_EQ(handled, wants) << handler << ": the handler's answer is whether it ran";
                             return wants;
                         }});
    }
    // The game's method is held back when both flags are true. The other two rows turn off one
    // flag each, which shows that neither a session nor a remote entity is enough by itself.
    const struct {
        const char* situation;
        bool active;
        bool remote;
        bool gameRuns;
    } situations[] = {
        {"a copy outside a session", false, true, true},
        {"a copy in a session", true, true, false},
        {"another NPC in a session", true, false, true},
    };
    for (const auto& s : situations) {
        SetActive(s.active);
        Program("NetworkGameSystem.IsRemoteEntity", Answer::Value(s.remote));
        for (const Hook& hook : hooks) {
            EXPECT_EQ(hook.gameRan(), s.gameRuns) << hook.name << " for " << s.situation;
        }
    }
    EXPECT_EQ(Errors(), "");
}

// The pass outside a session comes first and shows what the game does unhindered. It also ends its
// own dilation, so the pass in a session begins with the player at normal time.
TEST_F(CopyHooks, ASessionNeverPausesNorSlowsTheGameButEndsADilation) {
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "in a session" : "outside a session");
        SetActive(active);
        Object background = Controller("PauseMenuBackgroundGameController");
        // Whatever was queued while the controller was made must not count as part of opening the
        // menu.
        ClearEngineCalls();
        EXPECT_TRUE(CallMethod<bool>(background, "OnInitialize"));
        std::vector<std::string> opened = QueuedEvents();
        ClearEngineCalls();
        EXPECT_TRUE(CallMethod<bool>(background, "OnUninitialize"));
        std::vector<std::string> closed = QueuedEvents();
        // The menu mode event goes out either way, so the rest of the interface still learns that
        // the menu opened or closed; it is the pause request that a session drops, on both
        // occasions.
        std::vector<std::string> expected = active ? std::vector<std::string>{"MenuModeEvent"}
                                                   : std::vector<std::string>{"MenuModeEvent", "PauseGameRequest"};
        EXPECT_EQ(opened, expected);
        EXPECT_EQ(closed, expected);

        // In a session the start is refused: the call returns false and the player's profile stays
        // empty.
        EXPECT_EQ(CallStatic<bool>("TimeDilationHelper", "SetTimeDilationWithProfile", player_, std::string("kerenzikov"), true), !active);
        EXPECT_EQ(CallMethod<std::string>(player_, "GetTimeDilationProfile"), active ? "" : "kerenzikov");
        // Ending is let through in both cases and returns true even when no dilation was running,
        // so one that began before a session can still be ended inside it.
        EXPECT_TRUE(CallStatic<bool>("TimeDilationHelper", "SetTimeDilationWithProfile", player_, std::string("kerenzikov"), false));
        EXPECT_EQ(CallMethod<std::string>(player_, "GetTimeDilationProfile"), "");
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies
