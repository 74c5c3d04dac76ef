// The own web map's script side: when the map key opens it, what it tells the page while open,
// how it gives way to the game's map, and the route it hands to the GPS on closing.
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine_time.h"
#include "platform/engine/game_menus.h"
#include "platform/engine/game_world.h"
#include "platform/engine/world.h"
#include "tests/worldmap/worldmap_fixture.h"

namespace WorldMap {
namespace {

using testing::ElementsAre;

constexpr Engine::EntityID kMapPlayer{0x8};
// The whole log line, compared exactly. The tests find such lines by their "[ownmap]" start.
constexpr char kNoAnswer[] = "[ownmap] page did not answer in 2 s, opening the native map";

// The web page is played by the test: programmed answers say whether it is ready or focused, Web
// sends its events to the scripts, and the recorded calls show what the scripts told the page and
// the server. Timed behaviour is reached by moving the engine's clock.
class OwnMap : public MapSuite {
protected:
    void SetUp() override {
        MapSuite::SetUp();
        // A map left open by the last test is closed without a route.
        Fresh(1.0f, true, false);
        Engine::ClearWorldEntities();
        // The coordinates have two decimals so that the rounding to one shows in what the page is
        // told: 12.34 becomes 12.3 and -56.78 becomes -56.8. The height of 7 is what routes
        // without a height use.
        hero_ = Engine::SpawnLocalPlayer(kMapPlayer, {12.34f, -56.78f, 7.0f, 1}, 30);
        player_ = Object(hero_);
    }
    void TearDown() override {
        // The handle is let go before the base fixture tears down.
        hero_ = {};
        MapSuite::TearDown();
    }

    // No own map, no pins, no calls; the knob (below 0: unset) and the page as given.
    void Fresh(float knob, bool ready, bool focused) {
        Run("TestOwnMapForget");
        Run("TestForgetMaps");
        Bundle().Forget();
        Bundle().Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
        Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(focused));
        Bundle().Program("VantorelUI_IsReady", ScriptVM::Answer::Value(ready));
        if (knob >= 0)
            Bundle().SetKnob("own_map", knob);
    }
    bool TryOpen() { return Probe<bool>("TestOwnMapTryOpen"); }
    bool IsOpen() { return Probe<bool>("TestOwnMapIsOpen"); }
    void Web(const std::string& event, const std::string& payload = "") {
        Run("TestOwnMapWeb", Engine::String(event), Engine::String(payload));
    }
    // Opens the own map and lets the page answer.
    void OpenReady() {
        ASSERT_TRUE(TryOpen());
        ASSERT_TRUE(IsOpen());
        Web("map:ready");
    }
    // "event payload" of each page event the scripts emitted.
    std::vector<std::string> Emits(const std::string& event) {
        std::vector<std::string> out;
        // Holds the calls since the recording was last cleared, so a test that opens the map twice
        // clears it in between to see the second opening alone.
        for (const ScriptVM::RecordedCall& call : Bundle().CallsOf("VantorelUI_Emit")) {
            if (call.arguments[0] == event)
                out.push_back(call.arguments[1].get<std::string>());
        }
        return out;
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> lines;
        for (const nlohmann::json& line :
             Bundle().FirstArguments("NetworkGameSystem.SendCharacterPacket"))
            lines.push_back(line.get<std::string>());
        return lines;
    }
    // The engine's clock moves on in steps of 10 ms until `seconds` passed since `from`.
    double Now() { return Engine::CurrentEngineTime().Seconds(); }
    // The time is measured from a fixed start, not from the last call, so a chain of calls does
    // not drift. The small tolerance matters because summed steps of 0.01 may end a hair short of
    // the target, and one more frame would then run. If the time has already passed, no frame
    // runs.
    void Until(double from, double seconds) {
        while (Now() - from < seconds - 1e-6)
            Frames(1, 0.01);
    }
    std::string GameMapOpen() { return Probe<bool>("TestMapIsOpen") ? "game map" : "no game map"; }
    std::string OurPins() { return Text("TestOurPins"); }
    // "x,y,z|walls" of the pin when it is an active default-interaction pin of the default
    // definition; its whole text otherwise.
    std::string PointPin(const std::string& id) {
        std::string text = Text("TestPinTextOf", std::stoi(id));
        const std::string variant =
            std::to_string(
                Probe<int32_t>("TestVariant", Engine::String("DefaultInteractionVariant"))) +
            "|";
        const std::string tail = "|active|Mappins.DefaultStaticMappin";
        // On a mismatch the full text goes back, so the failed comparison shows which part
        // differed. Otherwise the variant in front and the state and definition behind are cut
        // off, leaving for instance "100.0,200.0,6.0|walls".
        if (!text.starts_with(variant) || !text.ends_with(tail))
            return text;
        return text.substr(variant.size(), text.size() - variant.size() - tail.size());
    }

    Engine::Handle<Engine::PlayerPuppet> hero_;
};

TEST_F(OwnMap, TryOpenHandlesTheKeyOnlyWithTheKnobAReadyPageAndALivingPlayer) {
    struct Case {
        const char* name;
        float knob;  // below 0: unset
        bool ready;
        bool focused;
        bool player;
        bool dead;
        bool handled;
        bool opens;
    };
    // Handled and opened are separate results. With the page focused elsewhere the key is taken
    // but nothing opens; in the other refusals the key is not taken, which leaves it to the game's
    // map.
    const Case cases[] = {
        {"all fine", 1.0f, true, false, true, false, true, true},
        {"knob unset", -1.0f, true, false, true, false, false, false},
        {"knob at 0.5", 0.5f, true, false, true, false, false, false},
        {"page not ready", 1.0f, false, false, true, false, false, false},
        {"page focused elsewhere", 1.0f, true, true, true, false, true, false},
        {"no player", 1.0f, true, false, false, false, false, false},
        {"dead player", 1.0f, true, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.knob, c.ready, c.focused);
        // The last case's player is removed entirely, along with the test's handle, so that "no
        // player" really has none.
        Engine::ClearWorldEntities();
        Engine::RemoveLocalPlayer();
        hero_ = {};
        if (c.player) {
            hero_ = Engine::SpawnLocalPlayer(kMapPlayer, {0, 0, 0, 1});
            hero_->dead = c.dead;
        }
        player_ = Object(hero_);
        EXPECT_EQ(TryOpen(), c.handled);
        EXPECT_EQ(IsOpen(), c.opens);
        EXPECT_EQ(Emits("map:open").size(), c.opens ? 1u : 0u);
        // Opening asks for the focus once and tells the server once; a refusal does neither.
        EXPECT_EQ(Bundle().FirstArguments("VantorelUI_SetFocus"),
                  c.opens ? std::vector<nlohmann::json>{true} : std::vector<nlohmann::json>{});
        EXPECT_EQ(Sent(),
                  c.opens ? std::vector<std::string>{"CMD|/map_open"} : std::vector<std::string>{});
    }
    // The last case left the knob on and the page ready and unfocused, with just the dead player
    // in the way. Reviving the player is enough to open.
    hero_->dead = false;
    ASSERT_TRUE(TryOpen());
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(TryOpen()) << "already open";
    EXPECT_EQ(Emits("map:open").size(), 1u) << "not opened twice";
}

TEST_F(OwnMap, TheMapKeyOpensTheOwnMapOrTheGamesMapWithItsFrame) {
    struct Case {
        const char* name;
        bool own;    // the own map opens, not the game's
        float knob;  // below 0: unset
        bool ready;
    };
    const Case cases[] = {
        {"knob unset", false, -1.0f, true},
        {"knob off", false, 0.0f, true},
        {"page not ready", false, 1.0f, false},
        {"own map", true, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.knob, c.ready, false);
        ASSERT_TRUE(Places("PLACES~1|bar||0|10|0|Бар"));
        // The key press must be accepted whichever map opens, and exactly one of the two may be
        // open afterwards.
        ASSERT_TRUE(Engine::PressGameKey(0x4D));
        EXPECT_EQ(IsOpen(), c.own);
        EXPECT_EQ(GameMapOpen(), c.own ? "no game map" : "game map");
        if (!c.own) {
            EXPECT_THAT(VisibleTexts(Object(Probe<Object>("TestFrame"))),
                        testing::Contains("Все места"))
                << "the frame is drawn";
        }
    }
}

TEST_F(OwnMap, OpeningTellsThePageWhereThePlayerIsAndTheSavedRouteWhileTheGameStillTracksIt) {
    ASSERT_TRUE(TryOpen());
    ASSERT_EQ(Emits("map:open").size(), 1u);
    nlohmann::json opened = nlohmann::json::parse(Emits("map:open")[0]);
    // Without a saved route the field is present and null.
    EXPECT_EQ(opened["route"], nullptr);
    EXPECT_EQ(opened["me"]["x"], 12.3);
    EXPECT_EQ(opened["me"]["y"], -56.8);
    EXPECT_EQ(opened["me"]["z"], 7.0);

    Web("map:ready");
    // The fields are x, y, z, place id and name. The name holds one backslash, which the page's
    // JSON has to escape; x comes back below rounded from 300.26 to 300.3.
    Web("map:route", "300.26|-400|20|0|Точка \\ 300, -400");
    Run("TestOwnMapClose", true);
    // The tracked pin is looked at only after 0.8 s of frames, not straight after the close.
    Frames(8, 0.1);
    ASSERT_NE(Text("TestTracked"), "none") << "the point's route is tracked";

    Bundle().Recording().Clear();
    ASSERT_TRUE(TryOpen());
    ASSERT_EQ(Emits("map:open").size(), 1u);
    opened = nlohmann::json::parse(Emits("map:open")[0]);
    EXPECT_EQ(opened["route"],
              nlohmann::json::parse(
                  R"({"key":"saved","name":"Точка \\ 300, -400","x":300.3,"y":-400.0})"));

    // The game dropped the route meanwhile: the page is not offered it again.
    Run("TestOwnMapClose", true);
    Run("TestResetRoute");
    Bundle().Recording().Clear();
    // This works because the map was closed above: on an open map TryOpen returns true but emits
    // no second "map:open".
    ASSERT_TRUE(TryOpen());
    ASSERT_EQ(Emits("map:open").size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(Emits("map:open")[0])["route"], nullptr);
}

TEST_F(OwnMap, WhileOpenThePageHearsThePlayersPositionEvery220Milliseconds) {
    double opened = Now();
    OpenReady();
    // A ready page without the focus gets the map closed after the first second, and this test
    // runs longer than that.
    Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(true));
    struct Step {
        double at;
        size_t count;
    };
    // Ticks fall at 0.22, 0.44, 0.66, 0.88, 1.10 and 1.32 s, with the next at 1.54. So 0.20 s has
    // none, 0.42 s still one, 0.48 s two and 1.50 s six.
    for (const Step& step :
         {Step{0.20, 0}, Step{0.25, 1}, Step{0.42, 1}, Step{0.48, 2}, Step{1.50, 6}}) {
        Until(opened, step.at);
        EXPECT_EQ(Emits("map:me").size(), step.count) << step.at << " s";
    }
    ASSERT_FALSE(Emits("map:me").empty());
    // The last two numbers are the facing as a unit vector. The player was spawned with a heading
    // of 30 degrees, and (-sin 30, cos 30) is (-0.500, 0.866).
    EXPECT_EQ(Emits("map:me").back(), R"({"x":12.3,"y":-56.8,"z":7.0,"fx":-0.500,"fy":0.866})");
    nlohmann::json me = nlohmann::json::parse(Emits("map:me").back());
    EXPECT_NEAR(std::hypot(me["fx"].get<double>(), me["fy"].get<double>()), 1.0, 0.002);

    Run("TestOwnMapClose", true);
    size_t sent = Emits("map:me").size();
    // Up to 2.5 s five more ticks would have been due, the first at 1.54 s.
    Until(opened, 2.5);
    EXPECT_EQ(Emits("map:me").size(), sent) << "closed, the ticks stop";
}

TEST_F(OwnMap, APageThatDoesNotAnswerBy1point9SecondsGivesWayToTheGamesMap) {
    struct Case {
        const char* name;
        double answerAt;  // below 0: never
        bool focused;     // the page took the focus
        bool fallsBack;
    };
    // A page that never answered is not closed for the lost focus, only by the answer check.
    const Case cases[] = {{"no answer", -1, true, true},
                          {"no answer, no focus", -1, false, true},
                          {"answer at 1.8 s", 1.8, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("TestOwnMapForget");
        Run("TestForgetMaps");
        Bundle().Recording().Clear();
        // The page has to be unfocused while the map opens, as TryOpen opens nothing over a
        // focused page. The case's own focus is set right after.
        Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(false));
        double opened = Now();
        ASSERT_TRUE(TryOpen());
        Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(c.focused));
        // Picked so that there is a route to lose: without it, the check for no pins after the
        // fallback would prove nothing.
        Web("map:route", "10|20|0|0|Точка");
        if (c.answerAt >= 0) {
            Until(opened, c.answerAt);
            Web("map:ready");
        }
        // The fallback is caught between two moments: the map is still open at 1.95 s with nothing
        // logged, and has given way by 2.1 s.
        Until(opened, 1.95);
        EXPECT_TRUE(IsOpen());
        EXPECT_TRUE(Logs("[ownmap]").empty());
        Until(opened, 2.1);
        EXPECT_EQ(IsOpen(), !c.fallsBack);
        EXPECT_EQ(GameMapOpen(), c.fallsBack ? "game map" : "no game map");
        EXPECT_EQ(Logs("[ownmap]"),
                  c.fallsBack ? std::vector<std::string>{kNoAnswer} : std::vector<std::string>{});
        EXPECT_EQ(Emits("map:close"),
                  c.fallsBack ? std::vector<std::string>{"{}"} : std::vector<std::string>{});
        if (c.fallsBack) {
            EXPECT_EQ(OurPins(), "") << "the picked route is dropped";
            EXPECT_EQ(Sent().back(), "CMD|/map_close");
        }
    }
}

TEST_F(OwnMap, AReadyPageThatLostTheFocusClosesTheMapOnlyAfterTheFirstSecond) {
    double opened = Now();
    OpenReady();  // the page never takes the focus
    // By now four ticks, the last at 0.88 s, have found the page unfocused and left the map open.
    // The next one, at 1.10 s, closes it.
    Until(opened, 0.95);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(Emits("map:close").empty());
    Until(opened, 1.2);
    EXPECT_FALSE(IsOpen());
    EXPECT_THAT(Emits("map:close"), ElementsAre("{}"));
    EXPECT_EQ(Bundle().FirstArguments("VantorelUI_SetFocus"),
              (std::vector<nlohmann::json>{true, false}));
    EXPECT_THAT(Sent(), ElementsAre("CMD|/map_open", "CMD|/map_close"));
}

TEST_F(OwnMap, APlayerWhoDiesOrLeavesClosesTheMapAtTheNextTick) {
    double opened = Now();
    OpenReady();
    // With the focus held, the lost focus cannot be what closes the map.
    Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(true));
    hero_->dead = true;
    // Just past the first tick at 0.22 s. That tick closes the map instead of sending a position,
    // so no "map:me" is seen.
    Until(opened, 0.25);
    EXPECT_FALSE(IsOpen());
    EXPECT_THAT(Emits("map:close"), ElementsAre("{}"));
    EXPECT_TRUE(Emits("map:me").empty());
}

TEST_F(OwnMap, ARoutePayloadThatIsNoRouteIsIgnored) {
    const char* const payloads[] = {
        "1|2|3|0",         // 4 fields
        "1|2|3|1.5|Name",  // place id not a plain integer
        "1|2|3|x|Name",    // place id not a number
        "1|2|3||Name",     // no place id
        "nan|2|3|0|Name",  // x not finite
        "1|inf|3|0|Name",  // y not finite
        "1|2|nan|0|Name",  // z neither empty nor finite
        "|2|3|0|Name",     // no x
    };
    for (const char* payload : payloads) {
        SCOPED_TRACE(payload);
        Run("TestOwnMapForget");
        Run("TestForgetMaps");
        Bundle().Recording().Clear();
        OpenReady();
        // A sound route goes first. The bad payload must then neither replace nor clear it, so the
        // pin made at the close still has these coordinates, with the height raised from 5 to 6.
        Web("map:route", "100|200|5|0|Точка");
        Web("map:route", payload);
        Run("TestOwnMapClose", false);
        std::string pins = OurPins();
        ASSERT_FALSE(pins.empty());
        EXPECT_EQ(PointPin(pins), "100.0,200.0,6.0|walls") << "the last sound route stays";
    }
}

TEST_F(OwnMap, QuotesAroundTheRoutePayloadAreStripped) {
    OpenReady();
    // The quotes would otherwise end up in the first and last fields, and x would not be a number.
    // The third field is empty, so the height is the player's 7 plus the 1 added to every point
    // pin.
    Web("map:route", "\"100|200||0|Точка\"");
    Run("TestOwnMapClose", false);
    std::string pins = OurPins();
    ASSERT_FALSE(pins.empty());
    EXPECT_EQ(PointPin(pins), "100.0,200.0,8.0|walls") << "no height: the player's 7 m";
}

TEST_F(OwnMap, ClosingWithAKnownPlaceRoutesToThePlace) {
    ASSERT_TRUE(Places("PLACES~1|police|police|100|200|10|Участок"));
    OpenReady();
    Web("map:route", "100|200|10|1|Участок");
    // The page announces its own close here, so the scripts give back the focus and tell the
    // server but send no "map:close" in return.
    Web("map:close");
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(Emits("map:close").empty()) << "the page closed itself";
    EXPECT_EQ(Bundle().FirstArguments("VantorelUI_SetFocus"),
              (std::vector<nlohmann::json>{true, false}));
    EXPECT_THAT(Sent(), ElementsAre("CMD|/map_open", "CMD|/map_close"));
    Frames(8, 0.1);
    // The place's existing pin is tracked, by its id, instead of a new point pin.
    EXPECT_EQ(Text("TestTracked"), std::to_string(Probe<int32_t>("TestPinOfPlace", 1)));
    EXPECT_THAT(Logs("route to "), ElementsAre("route to Участок"));
}

TEST_F(OwnMap, ClosingWithAPointMakesAnAlwaysShownPinAboveItAfterRemovingTheLastOne) {
    struct Case {
        const char* payload;
        const char* spot;
    };
    // z empty: the player's height (7 m); a place id the places do not know: a point as well.
    const Case cases[] = {{"300|400|20|0|Точка 300, 400", "300.0,400.0,21.0"},
                          {"-50.5|60||9|Гараж", "-50.5,60.0,8.0"}};
    std::string last;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        // Only the recording is cleared between the cases. The first case's pin stays, so that the
        // second close has one to remove.
        Bundle().Recording().Clear();
        OpenReady();
        Web("map:route", c.payload);
        Web("map:close");
        std::string pins = OurPins();
        // A comma would mean two ids, the older pin still there. This also makes the std::stoi
        // calls below sound.
        ASSERT_EQ(pins.find(','), std::string::npos)
            << "only the newest point pin is left: " << pins;
        ASSERT_FALSE(pins.empty());
        EXPECT_NE(pins, last);
        // Pins stand 1 m above the spot: 20 becomes 21, and the player's 7 becomes 8.
        EXPECT_EQ(PointPin(pins), std::string(c.spot) + "|walls");
        EXPECT_EQ(Text("TestPointPinLook", std::stoi(pins)), "always 255,106,61 1.00");
        Frames(8, 0.1);
        EXPECT_EQ(Text("TestTracked"), pins) << "the GPS follows the point";
        last = pins;
    }
}

TEST_F(OwnMap, UnroutingOnThePageResetsTheGamesRouteAtTheClose) {
    ASSERT_TRUE(Places("PLACES~1|police|police|100|200|10|Участок"));
    // The route is set in the game and not on the page, so unrouting has to work on a route this
    // map did not make.
    Run("TestTrack", Probe<int32_t>("TestPinOfPlace", 1));
    OpenReady();
    Web("map:unroute");
    // The page's wish is only kept for now; the game's route stays until the map closes.
    EXPECT_NE(Text("TestTracked"), "none") << "not before the close";
    Web("map:close");
    EXPECT_EQ(Text("TestTracked"), "none");
}

TEST_F(OwnMap, AClosedMapTakesNoPageEventButTheAnswer) {
    Web("map:route", "100|200|5|0|Точка");
    Web("map:close");
    // Closing a map that is not open must not tell the server that it closed.
    EXPECT_TRUE(Sent().empty());
    double opened = Now();
    ASSERT_TRUE(TryOpen());
    Run("TestOwnMapClose", false);
    // Had the route sent before the opening been kept, this close would have made a pin from it.
    EXPECT_EQ(OurPins(), "") << "the closed map's route was never taken";
    // Goes past the 2.1 s by which an unanswered page gives way. The check from the opening falls
    // due in that time and must do nothing, as its map is already closed.
    Until(opened, 2.2);
    EXPECT_TRUE(Logs("[ownmap]").empty()) << "a closed map's answer check is stale";
}

}  // namespace
}  // namespace WorldMap
