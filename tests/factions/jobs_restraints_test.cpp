// Handcuffs and the wanted level on the local player: the effects, the heat stage, the notes,
// and the tick that puts back what the game took while either holds.
#include "tests/factions/jobs_fixture.h"

namespace Factions {
namespace {

// Packets go in as the server would send them, and the effects and the heat are then read back
// from the game's side.
class JobsRestraints : public JobsSuite {
protected:
    static constexpr const char* kEffects[] = {"GameplayRestriction.NoCombat", "GameplayRestriction.NoJump", "BaseStatusEffect.Encumbered"};
    // Counts the apply calls made so far, not the effects present, so an unchanged count proves
    // that nothing was applied again.
    size_t Applied() { return Bundle().EngineCallsOf("ApplyStatusEffect").size(); }
};

TEST_F(JobsRestraints, CuffsPutTheEffectsOnOnceAndTakeThemOff) {
    Packet("CUFF|1");
    for (const char* effect : kEffects) EXPECT_TRUE(HasEffect(effect)) << effect;
    EXPECT_EQ(MessageText(), "Вы в наручниках");
    EXPECT_FLOAT_EQ(Message()->duration, 4.0f);
    // Taken after the first CUFF|1, so the repeated packet and the ticks within the next 4.2 s
    // must add nothing to it.
    size_t applied = Applied();
    Packet("CUFF|1");
    Wait(4.2);
    EXPECT_EQ(Applied(), applied) << "effects that are there are not applied again";
    Packet("CUFF|0");
    for (const char* effect : kEffects) EXPECT_FALSE(HasEffect(effect)) << effect;
}

TEST_F(JobsRestraints, TheTickPutsBackAnEffectTheGameTookWhileCuffedOnly) {
    Packet("CUFF|1");
    // Takes the effect away without telling the jobs system, as the game itself might; the tick
    // alone can notice the loss.
    Bundle().CallGlobalVoid("Vantorel.Tests.Factions.Jobs.TestJobsDropEffect", Engine::String("GameplayRestriction.NoJump"));
    ASSERT_FALSE(HasEffect("GameplayRestriction.NoJump"));
    Wait(2.2);
    EXPECT_TRUE(HasEffect("GameplayRestriction.NoJump"));
    Packet("CUFF|0");
    // The same wait that was long enough for a tick to restore the effect above, so a tick still
    // running would show here.
    Wait(2.2);
    EXPECT_FALSE(HasEffect("GameplayRestriction.NoJump")) << "the tick stopped";
}

TEST_F(JobsRestraints, TheWantedLevelSetsTheHeatAndTellsTheChange) {
    Packet("WANTED|3|угон");
    EXPECT_EQ(Heat(), 3);
    EXPECT_EQ(Probe<Engine::String>("TestJobsHeatReason"), Engine::String("VantorelRP"));
    EXPECT_EQ(MessageText(), "РОЗЫСК NCPD 3*: угон");
    EXPECT_FLOAT_EQ(Message()->duration, 6.0f);
    Defaults();
    // The same level with another reason: the note depends on the level changing, not on the text.
    Packet("WANTED|3|другая причина");
    EXPECT_EQ(MessageText(), "РОЗЫСК NCPD 3*: угон") << "the level did not change: no new note";
    Packet("WANTED|9|всё");
    EXPECT_EQ(Heat(), 5) << "the stage stops at 5";
    // Level 0 comes with an empty reason field and lifts the search, which has a note of its own.
    Packet("WANTED|0|");
    EXPECT_EQ(Heat(), 0);
    EXPECT_EQ(MessageText(), "Розыск снят");
}

TEST_F(JobsRestraints, WhileWantedTheTickRestoresTheHeatAndStopsAfter) {
    Packet("WANTED|2|драка");
    Bundle().CallGlobalVoid("Vantorel.Tests.Factions.Jobs.TestJobsSetGameHeat", int32_t{0});
    Wait(2.2);
    EXPECT_EQ(Heat(), 2);
    Packet("WANTED|0|");
    // 4 differs both from the former level 2 and from 0, so a leftover tick would be caught
    // whether it restored the old stage or cleared it.
    Bundle().CallGlobalVoid("Vantorel.Tests.Factions.Jobs.TestJobsSetGameHeat", int32_t{4});
    Wait(4.2);
    EXPECT_EQ(Heat(), 4) << "no tick touches the heat once the player is no longer wanted";
}

}  // namespace
}  // namespace Factions
