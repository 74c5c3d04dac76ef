// Street objects knocked down by cars: the driver reports the breaks near the car with its speed,
// and breaks from elsewhere are tried here, newest first and a bounded number a tick, until the
// object breaks, refuses, stands too far or was tried too long.
#include <string>
#include <vector>

#include "tests/sharedworld/world_vehicles_fixture.h"

namespace SharedWorld {
namespace {

// Scripts the answers of the plug-in's calls with Program, runs ticks and compares what the
// scripts did. Outgoing breaks go from WorldDestructionPoll to the /wd lines in Sent; incoming WD
// lines wait in a queue that a tick passes on to WorldDestructionApply, whose answer decides
// whether a break stays queued. The recording is cleared before some ticks so that the counts
// cover those ticks alone.
class WorldBreaks : public WorldVehicles {
protected:
    // The player drives the server car "70" standing at (5, 0, 0).
    void Driving() {
        Engine::Handle<Engine::Entity> car = SpawnCar("70");
        CarLine("70", 2, "owned");
        Seat(car, "seat_front_left");
    }

    std::vector<std::string> AppliedIds() {
        std::vector<std::string> ids;
        for (const ScriptVM::RecordedCall& call : CallsOf("NetworkGameSystem.WorldDestructionApply")) ids.push_back(call.arguments[0]);
        return ids;
    }
};

TEST_F(WorldBreaks, TheDriverReportsBreaksNearTheCar) {
    Driving();
    // lamp2 lies 12.5 from the car and is left out, while lamp1 at 5 and bin at about 11 are sent.
    // The empty answer ends the reading, hence four polls for three reports.
    Program("NetworkGameSystem.WorldDestructionPoll",
            ScriptVM::Answer::Sequence({"lamp1|pole|10|0|0", "lamp2|pole|5|12.5|0", "bin|lid|5|-11|1", ""}));
    Recording().Clear();
    Ticks(1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"/wd lamp1 pole 10.00 0.00 0.00 1.0", "/wd bin lid 5.00 -11.00 1.00 1.0"}));
    EXPECT_TRUE(HasLog("[wd] broke pole of lamp1 at 10.00 0.00 0.00, sent"));
    EXPECT_EQ(CallsOf("NetworkGameSystem.WorldDestructionPoll").size(), 4u);
}

TEST_F(WorldBreaks, OnFootNothingIsReportedAndAtMost16ReportsAreReadATick) {
    // The same report comes back on each poll, so only the limit of 16 ends the reading.
    Program("NetworkGameSystem.WorldDestructionPoll", ScriptVM::Answer::Value("lamp1|pole|0|-50|0"));
    Ticks(1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CallsOf("NetworkGameSystem.WorldDestructionPoll").size(), 16u);
}

TEST_F(WorldBreaks, QueuedBreaksAreTriedNewestFirstAndAtMost24ATick) {
    for (int i = 0; i < 30; ++i) Line("WD|o" + std::to_string(i) + "|c|0|-40|0|7.5");
    Ticks(1);
    std::vector<std::string> expected;
    for (int i = 29; i >= 6; --i) expected.push_back("o" + std::to_string(i));
    EXPECT_EQ(AppliedIds(), expected);
    Recording().Clear();
    Ticks(1);
    // o29 is still queued, so it comes first again: the second tick starts from the newest break,
    // not from o5 where the first one stopped.
    EXPECT_EQ(AppliedIds().front(), "o29");
}

TEST_F(WorldBreaks, ABreakEndsWhenAppliedRefusedFarOrTriedTooLong) {
    struct Case {
        std::string line;
        int answer;  // of the engine's apply
        size_t tries;  // until the break is given up
        const char* log;  // "" for none
    };
    // Answer 1 ends the break with a log line, 2 and -1 end it silently, and 0 keeps it for the
    // next tick until 481 tries are used up. The far one is dropped before the engine is asked.
    const std::vector<Case> cases = {
        {"WD|near|c|0|-40|0|7.5", 1, 1, "[wd] c of near broken here after 1 tries"},
        {"WD|two|c|0|-40|0|7.5", 2, 1, ""},
        {"WD|gone|c|0|-40|0|7.5", -1, 1, ""},
        {"WD|far|c|0|420|0|7.5", 1, 0, ""},
        {"WD|late|c|0|-40|0|7.5", 0, 481, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Program("NetworkGameSystem.WorldDestructionApply", ScriptVM::Answer::Value(c.answer));
        Recording().Clear();
        Line(c.line);
        // Three ticks beyond the expected tries, so that a break still in the queue would show up
        // as extra calls.
        Ticks(static_cast<int>(c.tries) + 3);
        EXPECT_EQ(AppliedIds().size(), c.tries);
        EXPECT_EQ(HasLog("broken here"), *c.log != 0);
        if (*c.log) {
            EXPECT_TRUE(HasLog(c.log));
        }
    }
}

TEST_F(WorldBreaks, AnUnreadableSpeedIsFiveAndShortLinesAreIgnored) {
    Line("WD|a|c|0|-40|0|fast");
    // One field short: the speed is missing, not just unreadable, so the line is dropped and only
    // a reaches the engine.
    Line("WD|b|c|0|-40|0");
    Ticks(1);
    std::vector<ScriptVM::RecordedCall> calls = CallsOf("NetworkGameSystem.WorldDestructionApply");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments[0], "a");
    EXPECT_FLOAT_EQ(calls[0].arguments[2].get<float>(), 5.0f);
}

TEST_F(WorldBreaks, WithoutWorldDestructionTheQueueIsEmptied) {
    SetKnob("world_destruction", 0);
    Line("WD|a|c|0|-40|0|7");
    Program("NetworkGameSystem.WorldDestructionPoll", ScriptVM::Answer::Value("lamp1|pole|0|-50|0"));
    Ticks(1);
    // With the knob back on, a break that was merely held back would be tried now; none is, so the
    // tick before threw it away.
    SetKnob("world_destruction", 1);
    Ticks(1);
    EXPECT_TRUE(CallsOf("NetworkGameSystem.WorldDestructionApply").empty());
}

}  // namespace
}  // namespace SharedWorld
