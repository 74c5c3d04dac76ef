// The bench's lines: the knob that lets it listen, lines too short or with arguments that are no
// numbers, and the systems around it that its commands reach.
#include <string>
#include <vector>

#include "tests/scriptface/bundle_machine.h"
#include "tests/thirdperson/bench_fixture.h"

namespace ThirdPerson {
namespace {

using Lines = std::vector<std::string>;

class BenchLines : public BenchScripts {};

TEST_F(BenchLines, WithoutTheKnobEveryLineIsIgnored) {
    const struct {
        const char* what;
        bool set;
        float knob;
        bool listens;
    } cases[] = {
        {"absent", false, 0, false},
        {"below one half", true, 0.49f, false},
        {"one half", true, 0.5f, true},
    };
    for (const auto& c : cases) {
        // The fixture's set-up has turned the knob on, so without this the "absent" case would
        // still listen.
        ScriptFace::ClearKnobs();
        if (c.set) SetKnob("test_bench", c.knob);
        PlayerAt({0, 0, 0, 1});
        Recording().Clear();
        Bench("tpp");
        // One metre a second for two seconds, so a bench that listens ends at Y 2.0 and a deaf one
        // stays at 0.
        Bench("walk|1|0|2");
        // 50 frames of 0.05 s make 2.5 s, enough for the two-second walk to finish before the
        // position is read.
        Frames(50, 0.05);
        EXPECT_EQ(!Reached().empty(), c.listens) << c.what;
        EXPECT_EQ(!BenchLogs().empty(), c.listens) << c.what;
        EXPECT_NEAR(PlayerPosition().Y, c.listens ? 2.0 : 0.0, 1e-3) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchLines, AShortLineOrAMissingTargetIsLoggedAndDoesNothing) {
    const struct {
        const char* line;  // after "TEST|"
        const char* logged;
    } cases[] = {
        {"", "no command in the line"},
        {"face", "no entity for "},
        {"face|404", "no entity for 404"},
        {"shot", "shot: no double"},
        {"wrap|VantorelStrafe|1", "wrap: no double"},
        {"car", "car: no server car within 20 m"},
        {"hunt|5", "hunt: the player sits in no car"},
        {"aim", "aim: the player sits in no car"},
        {"exit|1", "exit: the player sits in no car"},
        {"cam|1", "cam: the player sits in no car"},
        {"door", "door: no door key"},
        {"act", "act: no action"},
        {"ui|nowhere", "ui: no screen nowhere"},
        {"dance", "unknown command dance"},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        Bench(c.line);
        // A move would show in the position only after some frames, so a few are run before
        // checking that nothing happened.
        Frames(3, 0.05);
        const std::string line = std::string("TEST|") + c.line;
        // The whole log is compared: the echoed line, then one reason. A second complaint, or one
        // repeated on each frame, would fail here.
        EXPECT_EQ(BenchLogs(), (Lines{line, c.logged})) << line;
        EXPECT_EQ(Reached(), Lines{}) << line;
        EXPECT_EQ(CallsOf("NetworkGameSystem.SendCharacterPacket").size(), 0u) << line;
        // An exact comparison will do, since a player who was not moved still stands at the 0 he
        // was placed at.
        EXPECT_EQ(PlayerPosition().Y, 0.0f) << line;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchLines, AnArgumentThatIsNoFiniteNumberReadsZero) {
    // The heading of 30 shows which commands build on it: "turn|-45" gives 30 - 45 = -15, while
    // "turn|twenty" adds 0 and stays at 30.
    PlayerAt({0, 0, 0, 1}, 30);
    const struct {
        const char* line;
        const char* noted;
    } cases[] = {
        {"tp|abc|nan|inf", "teleport 0.00 0.00 0.00 yaw 30.00"},
        {"tp|1.5|-2|x", "teleport 1.50 -2.00 0.00 yaw 30.00"},
        {"tp|1.5", "teleport 1.50 0.00 0.00 yaw 30.00"},
        {"turn|twenty", "teleport 0.00 0.00 0.00 yaw 30.00"},
        {"turn|-45", "teleport 0.00 0.00 0.00 yaw -15.00"},
        {"view|nan", "pose view on 30.00"},
        {"seat|yes", "seat pose off"},
    };
    // The player is placed once for all cases. A teleport is noted here without carrying him:
    // after "tp|1.5" the next case, "turn|twenty", still starts from 0.00 0.00 0.00.
    for (const auto& c : cases) ExpectReached(c.line, {c.noted});
    EXPECT_EQ(Errors(), "");
}

TEST_F(BenchLines, EachScreenAndSystemIsReachedThroughItsEntryPoint) {
    // The answers are used up in order, so the two equal "lua" lines below must stay in this
    // order: the first is taken, the second is not.
    Program("VantorelLua_Command", ScriptVM::Answer::Sequence({true, false}));
    const struct {
        const char* line;
        Lines reached;
        Lines logged;
    } cases[] = {
        {"ui|inv", {"own inventory"}, {}},
        {"ui|optics", {"optics toggle"}, {}},
        {"ui|map", {"optics map"}, {}},
        {"ui|emotes", {"emote menu"}, {}},
        {"tpp", {"camera toggle"}, {}},
        {"seat|1", {"seat pose on"}, {}},
        {"seat|0", {"seat pose off"}, {}},
        {"act|reload", {"announce reload"}, {}},
        {"door|123|1", {"door 123 open", "door2 123 open"}, {}},
        {"lua|/hello there", {}, {"lua: taken"}},
        {"lua|/hello there", {}, {"lua: not taken"}},
    };
    for (const auto& c : cases) {
        ExpectReached(c.line, c.reached);
        // The bench echoes the line before it acts, so the echo heads the expected log even for a
        // command that logs nothing more.
        Lines logged{std::string("TEST|") + c.line};
        logged.insert(logged.end(), c.logged.begin(), c.logged.end());
        EXPECT_EQ(BenchLogs(), logged) << c.line;
    }
    // ExpectReached clears the record before each line, so one call is left here although the
    // command was called twice. The text arrives whole, with its slash and its space.
    EXPECT_EQ(FirstArguments("VantorelLua_Command"), std::vector<nlohmann::json>{"/hello there"}) << "the last line's command";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ThirdPerson
