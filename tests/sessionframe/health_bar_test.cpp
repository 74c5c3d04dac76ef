// The game's health bar in a session: the server's RP level in place of the game's level and
// experience, no RAM bar, and a bar that never hides itself; outside a session the game's own.
#include <string>
#include <vector>

#include "platform/engine/hit_attacks.h"
#include "tests/sessionframe/health_bar_fixture.h"

namespace SessionFrame {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Object = Handle<IScriptable>;

constexpr const char* kRpLevel = "Vantorel.Strip.VantorelRpLevel";

class HealthBar : public HealthBarScripts {
protected:
    // Loads the scripts but spawns no player, because some tests must first set the session state
    // or send a level while there is no bar.
    void SetUp() override {
        HealthBarScripts::SetUp();
        Load();
    }

    // Hands one packet text to the level system. The result says whether the system took the
    // packet, not whether the bar changed.
    bool Level(const std::string& text) { return CallMethod<bool>(System(kRpLevel), "OnPacket", Engine::String(text)); }

    // Level, next level, experience text and label, the bar's and the spacer's shares, and the
    // level-up arrow's and frame's opacity.
    std::string Shown() {
        // Cuts the text after two decimals instead of rounding: 5/40 = 0.125 reads "0.12" and its
        // spacer's 0.875 reads "0.87", which is why the two need not add up to 1.00 in the
        // expected lines.
        auto share = [this](const char* name) { return std::to_string(Widget(name)->sizeCoefficient).substr(0, 4); };
        auto opacity = [this](const char* name) { return std::to_string(Widget(name)->opacity).substr(0, 3); };
        return TextOf("level") + " " + TextOf("next_level") + " " + TextOf("exp_text") + " " + TextOf("exp_label") + " " +
               share("exp_bar") + "/" + share("exp_spacer") + " " + opacity("level_up_arrow") + "/" + opacity("level_up_frame");
    }

    // Keeps just the level lines of the log, in the order they were written, so other messages of
    // the scripts don't disturb the comparison.
    std::vector<std::string> StripLog() {
        std::vector<std::string> lines;
        for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.Log")) {
            if (line.get<std::string>().starts_with("[strip] level")) lines.push_back(line);
        }
        return lines;
    }

    // The opacity of the full bar after each of a few frames: it changes while the bar pulses.
    std::vector<float> FullBarOpacities() {
        std::vector<float> seen;
        for (int i = 0; i < 4; ++i) {
            RunFrames(1, 0.1);
            seen.push_back(Widget("full_bar")->opacity);
        }
        return seen;
    }
};

TEST_F(HealthBar, TheServersLevelTextShowsItsLevelPointsAndShares) {
    SpawnPlayer();
    // Level and needed points are raised to at least 1 and points to at least 0, so "0|-5|0" shows
    // 1 and 0/1. Words count as 0 and end at the same limits. With 500/100 the text keeps both
    // numbers while the share stops at 1.00, and a field after the third is ignored.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"LEVEL|0|-5|0", "1 1 0/1 ОЧКИ 0.00/1.00 0.0/0.0"},
        {"LEVEL|7|30|120", "7 7 30/120 ОЧКИ 0.25/0.75 0.0/0.0"},
        {"LEVEL|3|500|100", "3 3 500/100 ОЧКИ 1.00/0.00 0.0/0.0"},
        {"LEVEL|x|y|z", "1 1 0/1 ОЧКИ 0.00/1.00 0.0/0.0"},
        {"LEVEL|12|5|40|more", "12 12 5/40 ОЧКИ 0.12/0.87 0.0/0.0"},
    };
    for (const auto& c : cases) {
        // The cases run on one bar without a new spawn, so each text must overwrite what the one
        // before it left.
        EXPECT_TRUE(Level(c.text)) << c.text;
        EXPECT_EQ(Shown(), c.shown) << c.text;
    }
    // The log has one line per text and holds the numbers after the limits were applied, as in
    // "level 1 points 0/1" for "0|-5|0".
    EXPECT_EQ(StripLog(), (std::vector<std::string>{"[strip] level 1 points 0/1", "[strip] level 7 points 30/120",
                                                    "[strip] level 3 points 500/100", "[strip] level 1 points 0/1",
                                                    "[strip] level 12 points 5/40"}));
    EXPECT_EQ(Errors(), "");
}

// Taken, but nothing changes: too few fields, other kinds; a 10 kB number is read as far as it goes.
TEST_F(HealthBar, MalformedLevelTextsChangeNothingAndRaiseNoError) {
    SpawnPlayer();
    // Starts from values that differ from the bar's lowest ones, so a malformed text that reset
    // the bar would be noticed.
    ASSERT_TRUE(Level("LEVEL|4|10|100"));
    const std::string before = Shown();
    // What counts for being taken is the full kind before the first separator: "LEVELS" begins
    // with "LEVEL" and is still refused. "LEVEL|5|1" is taken but lacks its third number, so the
    // bar keeps its old values.
    const struct {
        std::string text;
        bool taken;
    } cases[] = {
        {"LEVEL|", true}, {"LEVEL|5", true}, {"LEVEL|5|1", true}, {"LEVELS|5|1|2", false}, {"MONEY|5|1", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Level(c.text), c.taken) << c.text;
        EXPECT_EQ(Shown(), before) << c.text;
    }
    EXPECT_TRUE(Level("LEVEL|" + std::string(10240, '9') + "|1|2"));
    // A number too large for 32 bits stops at the highest signed value. Were it to wrap, the level
    // could turn negative.
    EXPECT_EQ(TextOf("level"), "2147483647");
    // The letters read as 0 points, and the run of separators leaves the third field empty, which
    // gives the lowest need of 1. Hence 0/1, with the level 2 still read.
    EXPECT_TRUE(Level("LEVEL|2|" + std::string(10240, 'a') + "|" + std::string(10240, '|')));
    EXPECT_EQ(Shown(), "2 2 0/1 ОЧКИ 0.00/1.00 0.0/0.0");
    EXPECT_EQ(Errors(), "");
}

TEST_F(HealthBar, ALevelBeforeTheBarShowsOnceTheBarComesUp) {
    // There is no bar yet to show this, so the system has to keep the values until one comes up.
    EXPECT_TRUE(Level("LEVEL|9|4|16"));
    SpawnPlayer();
    EXPECT_EQ(Shown(), "9 9 4/16 ОЧКИ 0.25/0.75 0.0/0.0");
    EXPECT_FALSE(Widget("ram")->visible) << "the RAM bar is cut";
    EXPECT_EQ(Errors(), "");
}

TEST_F(HealthBar, TheGamesLevelUpNeverChangesTheNumberInASession) {
    SpawnPlayer();
    Object bar = Bar();
    ASSERT_TRUE(Level("LEVEL|7|30|120"));
    const std::string rp = Shown();
    // The game's handlers still run and answer true in a session, but must leave the server's
    // numbers alone.
    EXPECT_TRUE(CallMethod<bool>(bar, "OnCharacterLevelUpdated", int32_t{50}));
    EXPECT_TRUE(CallMethod<bool>(bar, "OnCharacterLevelCurrentXPUpdated", int32_t{900}));
    EXPECT_EQ(Shown(), rp);

    // The same bar stays up, so the handlers have to ask for the session state at the call and not
    // once when the bar is created.
    SetActive(false);
    EXPECT_TRUE(CallMethod<bool>(bar, "OnCharacterLevelUpdated", int32_t{50}));
    EXPECT_TRUE(CallMethod<bool>(bar, "OnCharacterLevelCurrentXPUpdated", int32_t{900}));
    EXPECT_EQ(TextOf("level"), "50") << "the game's own outside a session";
    EXPECT_EQ(TextOf("exp_text"), "900/1000");
    EXPECT_EQ(Errors(), "");
}

TEST_F(HealthBar, TheRamBarStaysHiddenInASessionOnly) {
    for (bool active : {true, false}) {
        // Set before the spawn, since the RAM bar's state is already checked when the bar has just
        // come up.
        SetActive(active);
        SpawnPlayer();
        EXPECT_EQ(Widget("ram")->visible, !active);
        // Both updates below pass through the bar's own handlers, so the RAM bar is checked after
        // each in case one of them turns it back on.
        EXPECT_TRUE(CallMethod<bool>(Bar(), "OnQuickhacksMemoryPercentUpdate", 60.0f));
        EXPECT_EQ(Widget("ram")->visible, !active);
        CallMethod<bool>(Bar(), "OnUpdateHealthBarVisibility");
        EXPECT_EQ(Widget("ram")->visible, !active);
    }
    EXPECT_EQ(Errors(), "");
}

// In a session the bar is always shown, with its alarms off; outside one a full bar hides itself.
TEST_F(HealthBar, TheBarNeverHidesItselfInASession) {
    SetActive(false);
    SpawnPlayer();
    // State and cyberdeck widget are set by hand so that the update has something to undo. Outside
    // a session the state stays "Critical"; the same set-up in a session below must be reset.
    Root().state = Engine::CName("Critical");
    Widget("quickhacks")->visible = true;
    EXPECT_FALSE(CallMethod<bool>(Bar(), "OnUpdateHealthBarVisibility"));
    EXPECT_FALSE(Root().visible) << "full health";
    // The damage takes the player off full health, which is what makes the game's own bar show
    // itself and start its effect.
    EXPECT_TRUE(CallMethod<bool>(player_, "OnDamageReceived", Engine::NewDamageReceivedEvent(40)));
    EXPECT_TRUE(CallMethod<bool>(Bar(), "OnUpdateHealthBarVisibility"));
    EXPECT_TRUE(Root().visible);
    EXPECT_EQ(Root().state, Engine::CName("Critical"));
    EXPECT_EQ(Widget("full_bar")->enabledEffects, std::vector<Engine::CName>{Engine::CName("ScanlineWipe_0")});
    std::vector<float> pulsing = FullBarOpacities();
    EXPECT_NE(pulsing.front(), pulsing.back()) << "the game's pulse plays on";

    SetActive(true);
    // A new spawn brings a bar at full health, the case in which the bar hid itself above.
    SpawnPlayer();
    Root().state = Engine::CName("Critical");
    Widget("quickhacks")->visible = true;
    EXPECT_TRUE(CallMethod<bool>(Bar(), "OnUpdateHealthBarVisibility"));
    EXPECT_TRUE(Root().visible) << "full health, still shown";
    EXPECT_EQ(Root().state, Engine::CName("Default"));
    EXPECT_FALSE(Widget("quickhacks")->visible) << "no cyberdeck";
    EXPECT_TRUE(Widget("full_bar")->enabledEffects.empty());
    // The opacity must hold still over the frames as well: an empty effect list alone would not
    // show that a running animation had stopped.
    std::vector<float> still = FullBarOpacities();
    EXPECT_EQ(still.front(), still.back()) << "the pulse and the memory jump stopped";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
