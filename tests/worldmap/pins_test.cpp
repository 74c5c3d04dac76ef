// The modules' own map pins: the quest definition swapped, tints and small pins on every update,
// the markers the map screens keep, and the quest tracker kept off the HUD.
#include <string>
#include <vector>

#include "platform/engine/player_hud.h"
#include "tests/worldmap/worldmap_fixture.h"

namespace WorldMap {
namespace {

// Pins come in two kinds here: the modules' own, registered through TestPin, and the game's, made
// through TestForeignPin. Both helpers return the pin's id, which the other probes take to find
// its icon, its profile or its marker.
class Pins : public MapSuite {
protected:
    int32_t Pin(const std::string& definition, const std::string& variant, bool always = false) {
        return Probe<int32_t>("TestPin", Engine::String(definition), VariantNumber(variant), 1.0f, 2.0f, 3.0f, always);
    }
    // The place is fixed at 7, 8 because the tests that use these pins tell them apart by variant
    // and by custom data, not by position.
    int32_t Foreign(const std::string& variant, bool custom = false) {
        return Probe<int32_t>("TestForeignPin", VariantNumber(variant), 7.0f, 8.0f, custom);
    }
    // Zero counts as a name the scripts do not know. The check does not stop the test, since a
    // helper that returns a value cannot use ASSERT, so a misspelt variant fails here by name and
    // the pin is still made with 0.
    int32_t VariantNumber(const std::string& variant) {
        int32_t number = Probe<int32_t>("TestVariant", Engine::String(variant));
        EXPECT_NE(number, 0) << variant;
        return number;
    }
    // The definition is the last field of the pin's text. A text without a bar, such as "missing",
    // comes back whole, because rfind then gives npos and npos + 1 wraps to 0.
    std::string Definition(int32_t pin) {
        std::string text = Text("TestPinTextOf", pin);
        return text.substr(text.rfind('|') + 1);
    }
    std::string MinimapIcon(int32_t pin) { return Text("TestMinimapIcon", Probe<Object>("TestMinimap"), pin); }
    bool OnMinimap(int32_t pin) { return MinimapIcon(pin) != "none"; }
    bool InWorld(int32_t pin) {
        // The commas at both ends of the list and of the id keep pin 5 from being found inside 15
        // or 51.
        std::string ids = "," + Text("TestWorldMarkerIds") + ",";
        return ids.find("," + std::to_string(pin) + ",") != std::string::npos;
    }
};

TEST_F(Pins, AQuestDefinitionIsRegisteredAsADropPointAndEveryPinIsActive) {
    int32_t quest = Pin("Mappins.QuestStaticMappinDefinition", "ServicePointBarVariant");
    int32_t plain = Pin("Mappins.DefaultStaticMappin", "ServicePointBarVariant");
    EXPECT_EQ(Definition(quest), "Mappins.DropPointStaticMappin");
    EXPECT_EQ(Definition(plain), "Mappins.DefaultStaticMappin");
    EXPECT_NE(Text("TestPinTextOf", quest).find("|active|"), std::string::npos);
    EXPECT_EQ(Logs("[map] pin ").size(), 2u);
}

TEST_F(Pins, SetColorTintsByThreeChannelsAndAnyOtherTextRemovesTheTint) {
    int32_t pin = Pin("Mappins.DefaultStaticMappin", "ServicePointBarVariant");
    struct Case {
        const char* rgb;
        const char* icon;
    };
    // The rows run in order on one pin, so each starts from the tint the last one left. A channel
    // that is no number counts as 255, and 300 and -5 are clamped to 255 and 0. Fewer or more than
    // three channels give plain white, and "10,20,30" stands before two of those rows so that the
    // removal shows. The number after the channels is the scale.
    const Case cases[] = {
        {"255,70,60", "255,70,60 1.00"},
        {"0,128,7", "0,128,7 1.00"},
        {"x,70,y", "255,70,255 1.00"},
        {"300,-5,12", "255,0,12 1.00"},
        {"1,2", "255,255,255 1.00"},
        {"10,20,30", "10,20,30 1.00"},
        {"", "255,255,255 1.00"},
        {"10,20,30", "10,20,30 1.00"},
        {"1,2,3,4", "255,255,255 1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        Run("TestSetColor", pin, Engine::String(c.rgb));
        EXPECT_EQ(MinimapIcon(pin), c.icon);
    }
}

TEST_F(Pins, SmallPinsAreScaledOnEveryUpdateBecauseTheGameStylesResetThem) {
    int32_t pin = Pin("Mappins.DefaultStaticMappin", "ServicePointBarVariant");
    Run("TestSetSmall", pin);
    Object minimap = Probe<Object>("TestMinimap");
    EXPECT_EQ(Text("TestMinimapIcon", minimap, pin), "255,255,255 0.35");
    // The same minimap object is updated, so a scale applied just once, when the pin was marked
    // small, would be lost here.
    Run("TestMinimapUpdate", minimap);
    EXPECT_EQ(Text("TestMinimapIcon", minimap, pin), "255,255,255 0.35") << "a new controller is styled again";
    Run("TestOpenMap");
    Frames(1, 0.02);
    EXPECT_EQ(Text("TestMapIcon", pin), "255,255,255 0.35");
}

TEST_F(Pins, TheMinimapAndTheWorldMapKeepOnlyTheMarkersOfTheSession) {
    struct Case {
        const char* name;
        int32_t pin;
        bool kept;
    };
    int32_t ours = Pin("Mappins.DefaultStaticMappin", "DefaultQuestVariant");
    // Every pin of the table exists before the map opens. The first and third rows share
    // DefaultQuestVariant and differ only in who made the pin, so a filter that went by variant
    // alone would fail one of them.
    const Case cases[] = {
        {"our own, even of a quest variant", ours, true},
        {"a shop of the game", Foreign("ServicePointJunkVariant"), false},
        {"a quest of the game", Foreign("DefaultQuestVariant"), false},
        {"a pin with custom data", Foreign("DefaultInteractionVariant", true), true},
        {"a metro station", Foreign("Zzz17_NCARTVariant"), true},
        {"the player's custom position", Foreign("CustomPositionVariant"), true},
        {"a remote player", Foreign("CPO_RemotePlayerVariant"), true},
        {"a police call of the factions", Foreign("Zzz04_PreventionVehicleVariant"), true},
        {"a medic call", Foreign("ServicePointMedsVariant"), true},
        {"a gang watch", Foreign("GangWatchVariant"), true},
        {"a job spot", Foreign("FixerVariant"), true},
    };
    Run("TestOpenMap");
    Frames(1, 0.02);
    std::string onMap = "," + Text("TestMapControlled") + ",";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OnMinimap(c.pin), c.kept);
        // The minimap and the world map are held to the same expectation, so a rule changed for
        // one screen has to be changed for the other.
        EXPECT_EQ(onMap.find("," + std::to_string(c.pin) + ",") != std::string::npos, c.kept);
    }
}

TEST_F(Pins, AnAlwaysShownPinPassesTheFiltersAndGetsTheMinimapAlwaysProfile) {
    int32_t always = Pin("Mappins.DefaultStaticMappin", "ServicePointBarVariant", true);
    // The two pins differ in the last argument alone, so whatever sets them apart below comes from
    // the always flag.
    int32_t plain = Pin("Mappins.DefaultStaticMappin", "ServicePointBarVariant");
    EXPECT_TRUE(OnMinimap(always));
    Run("TestOpenMap");
    Frames(1, 0.02);
    EXPECT_EQ(Text("TestMapShown"), std::to_string(always) + "," + std::to_string(plain));
    // At the first zoom both pins are shown. The change to 8 drops the plain one, which proves
    // that a zoom filter is at work and that the flag passes it.
    Run("TestZoomTo", 8.0f);
    EXPECT_EQ(Text("TestMapShown"), std::to_string(always)) << "always shown whatever the zoom";
    EXPECT_EQ(Text("TestMinimapProfile", always), "MappinUISpawnProfile.Always|MinimapMappinUIProfile.Default");
}

TEST_F(Pins, InWorldMarkersOfQuestStyleVariantsAreOffUnlessTheyAreOurs) {
    int32_t questOfGame = Foreign("DefaultQuestVariant");
    int32_t callOfGame = Foreign("PhoneCallVariant");
    int32_t barOfGame = Foreign("ServicePointBarVariant");
    // This one is ours, so it has to keep its marker in the world, while the two pins of the game
    // above lose theirs.
    int32_t ourQuest = Pin("Mappins.DefaultStaticMappin", "ExclamationMarkVariant");
    EXPECT_FALSE(InWorld(questOfGame));
    EXPECT_FALSE(InWorld(callOfGame));
    EXPECT_TRUE(InWorld(barOfGame)) << "not of a quest style";
    EXPECT_TRUE(InWorld(ourQuest));
}

TEST_F(Pins, AnUnpinnedPinLeavesTheRegistry) {
    int32_t pin = Pin("Mappins.DefaultStaticMappin", "DefaultQuestVariant");
    Run("TestUnpin", pin);
    EXPECT_EQ(Text("TestPinTextOf", pin), "missing");
    // The list can be compared with an empty text because SetUp left no pins and this test made
    // just the one.
    EXPECT_EQ(Text("TestMinimapIds", Probe<Object>("TestMinimap")), "");
}

// Ids 16 apart share a slot of the registry's small table, and the chain they make runs on into the
// slot of the last pin (id 52 past the first); the game's own pins take the ids in between.
// Whichever pin of the chain goes, the others keep their tints.
TEST_F(Pins, PinsSharingASlotKeepTheirTintsWhileOthersOfTheChainAreUnpinned) {
    // The first four ids leave the same remainder when divided by 16. 52 leaves 4 more, so the
    // last pin's own slot lies four past the shared one, where the run of colliding pins reaches
    // it.
    const int offsets[] = {0, 16, 32, 48, 52};
    std::vector<int32_t> pins;
    std::vector<std::string> tints;
    for (int offset : offsets) {
        // Uses up ids until the next one is the wanted one. With a first id of 100 and offset 16,
        // the loop stops once a foreign pin gets 115, and our pin then gets 116. The condition
        // itself makes the pins, so the loop body is empty.
        if (!pins.empty())
            while (Foreign("ServicePointBarVariant") + 1 < pins.front() + offset) {}
        pins.push_back(Pin("Mappins.DefaultStaticMappin", "ServicePointBarVariant"));
        tints.push_back(std::to_string(10 + offset) + ",1,2 1.00");
        Run("TestSetColor", pins.back(), Engine::String(std::to_string(10 + offset) + ",1,2"));
    }
    // The spacing holds only if own and foreign pins draw ids from one counter that goes up by
    // one. Without it the pins would not collide and the test would prove nothing.
    ASSERT_EQ(pins.back() - pins.front(), 52);
    // The head of the chain goes first, then a pin from its middle, then the one between those two
    // gaps. All five are checked after each removal, so a survivor that can no longer be found
    // fails at the step that lost it.
    for (size_t gone : {0u, 2u, 1u}) {
        Run("TestUnpin", pins[gone]);
        tints[gone] = "none";
        Object minimap = Probe<Object>("TestMinimap");
        for (size_t i = 0; i < pins.size(); ++i)
            EXPECT_EQ(Text("TestMinimapIcon", minimap, pins[i]), tints[i]) << "pin " << i << " after pin " << gone << " went";
    }
}

TEST_F(Pins, TheQuestTrackerIsHiddenWhenTheHudStarts) {
    // Nothing is triggered here: the tracker must already be hidden by what ran before the test
    // body. Visibility is read from its root widget.
    Object tracker = Engine::PlayerQuestTracker();
    ASSERT_TRUE(tracker);
    Object root = Bundle().CallMethod<Object>(tracker, "GetRootWidget");
    EXPECT_FALSE(Bundle().CallMethod<bool>(root, "IsVisible"));
}

}  // namespace
}  // namespace WorldMap
