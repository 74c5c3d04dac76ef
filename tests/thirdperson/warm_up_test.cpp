// The warm-up double: once per session in look mode, made hidden and isolated when the player
// stands free, given the look in the background and removed when built or after 15 s.
#include <string>
#include <vector>

#include "platform/engine/body_switches.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/thirdperson/double_fixture.h"

namespace ThirdPerson {
namespace {

using ScriptVM::Answer;

// Drives the script-side warm-up object through simulated frames and checks when its double
// appears in the world and when it goes. The fixture programs the answers of the network system.
// Every tick steps the engine before the script's own Tick runs, and the tests then look for the
// double among the world's entities. The first test covers its removal, the second the conditions
// that rule it out or put it off.
constexpr float kWarmUpTick = 0.1f;

class WarmUp : public DoubleSuite {
protected:
    // A new object starts with its session unspent, so a table row can spawn a double although the
    // row before has used up its own.
    Object Make() { return Bundle().CallGlobal<Object>("Vantorel.Tests.Double.TestWarmUp"); }

    // The world steps first, so the script sees the player's motion up to this frame.
    void Tick(const Object& warmUp) {
        Engine::BeginFrame(kWarmUpTick);
        Engine::StepWorld(kWarmUpTick);
        Bundle().CallMethodVoid(warmUp, "Tick", player_, kWarmUpTick);
    }

    // The warm-up doubles in the world: spawned from the look record.
    static std::vector<Engine::Entity*> Doubles() {
        // Matching goes by record alone, so a hidden double counts as well.
        std::vector<Engine::Entity*> found;
        for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
            if (entity->record == Engine::TweakDBIdOf("Character.VantorelLookMale")) found.push_back(entity.Get());
        }
        return found;
    }
};

TEST_F(WarmUp, ItIsRemovedAsSoonAsItIsBuiltOrAfterFifteenSeconds) {
    const struct {
        const char* what;
        Answer look;
        Answer built;
        // In the first row three tries for the look and two checks fill five ticks of 0.1 s, hence
        // 0.50 s; the 15 s limit is 150 ticks. The last row answers "built" throughout, yet must
        // time out, because that answer means nothing until the look is taken.
        int removedAt;  // ticks after the one that spawned it
        std::string log;
    } cases[] = {
        {"the look taken at the third try, built at the second check", Answer::Sequence({0, 0, 1}), Answer::Sequence({false, true}), 5,
         "[tpp] warm-up double removed, built after 0.50 s"},
        {"never built", Answer::Value(1), Answer::Value(false), 150, "[tpp] warm-up double removed, not built after 15.00 s"},
        {"the look never taken", Answer::Value(0), Answer::Value(true), 150, "[tpp] warm-up double removed, not built after 15.00 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program("NetworkGameSystem.ApplyLook", c.look);
        Program("NetworkGameSystem.LookBuilt", c.built);
        Bundle().Recording().Clear();
        Object warmUp = Make();
        Tick(warmUp);
        ASSERT_EQ(Doubles().size(), 1u);
        Engine::Entity* warming = Doubles()[0];
        int removedAt = 0;
        // The 50 ticks past the limit let a late removal show its real tick; with no removal,
        // removedAt stays 0 and the comparison fails.
        for (int tick = 1; tick <= 200 && !removedAt; ++tick) {
            Tick(warmUp);
            if (Doubles().empty()) removedAt = tick;
            if (tick == 2) {
                EXPECT_FALSE(warming->shown) << "hidden";
                // Masking demands all the hit shape bits and leaves other switched-off parts open.
                EXPECT_EQ(static_cast<Engine::Puppet*>(warming)->switchedOff & Engine::kBodyHitShapes, Engine::kBodyHitShapes) << "isolated";
            }
        }
        EXPECT_EQ(removedAt, c.removedAt);
        EXPECT_TRUE(Bundle().CallMethod<bool>(warmUp, "Done"));
        std::vector<std::string> logs = Logs("[tpp] warm-up double removed");
        EXPECT_EQ(logs, std::vector<std::string>{c.log});
        for (int tick = 0; tick < 5; ++tick) Tick(warmUp);
        EXPECT_TRUE(Doubles().empty()) << "once per session";
    }
}

TEST_F(WarmUp, NoneIsMadeOutsideLookModeWithTheKnobOffWhileThePlayerIsNotStandingFreeOrNoCharacterIsPlayed) {
    const struct {
        const char* what;
        const char* mode;
        float knob;  // "tpp_warm"; below 0 absent
        bool done;
    } cases[] = {
        {"parts mode", "parts", -1, true},
        {"the knob off", "look", 0.4f, true},
        {"the knob on", "look", 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program("NetworkGameSystem.AvatarMode", Answer::Value(c.mode));
        if (c.knob >= 0) SetKnob("tpp_warm", c.knob);
        Object warmUp = Make();
        Tick(warmUp);
        // Mode and knob settle the matter at the first tick: Done without a double. With a double
        // out, it is not done yet.
        EXPECT_EQ(Bundle().CallMethod<bool>(warmUp, "Done"), c.done);
        EXPECT_EQ(Doubles().size(), c.done ? 0u : 1u);
        Engine::ClearWorldEntities();
        // Tick hands player_ to the script, so it must refer to the player of the emptied world.
        player_ = Object(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}));
        ScriptFace::ClearKnobs();
    }

    Program("NetworkGameSystem.AvatarMode", Answer::Value("look"));
    Object warmUp = Make();
    Engine::StepWorld(kWarmUpTick);  // the player's motion is measured from here
    for (int tick = 0; tick < 10; ++tick) {
        Engine::Vector4 at = Player().WorldPosition();
        Player().SetWorldPosition({at.X + 0.5f, at.Y, at.Z, 1});
        Tick(warmUp);
    }
    EXPECT_TRUE(Doubles().empty()) << "walking at 5 m/s";
    // The player no longer moves, so the state alone has to hold the double back.
    SetPlayerStates(0, 14);
    Tick(warmUp);
    Tick(warmUp);
    EXPECT_TRUE(Doubles().empty()) << "falling";
    SetPlayerStates(0, 1);
    Bundle().CallGlobalVoid("Vantorel.Tests.Double.TestCharacterPlayed", false);
    Tick(warmUp);
    EXPECT_TRUE(Doubles().empty()) << "no character played: the look to load is not known yet";
    Bundle().CallGlobalVoid("Vantorel.Tests.Double.TestCharacterPlayed", true);
    // The same object spawns now, so the earlier refusals were waits and did not use up the
    // session.
    Tick(warmUp);
    EXPECT_EQ(Doubles().size(), 1u) << "standing";
}

}  // namespace
}  // namespace ThirdPerson
