// The frame round the world map: the vanilla widgets hidden, title, category filters, the card of
// the picked place, the route plate and the tiles' input.
#include <string>
#include <vector>

#include "platform/engine/game_menus.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/session_state.h"
#include "tests/worldmap/worldmap_fixture.h"

namespace WorldMap {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// Each test drives the map through script probes and reads the result from the ink widget tree
// under the frame's root, or from text the probes return. Places come in as one PLACES line before
// the map is opened, so that its first drawing already has them.
class Frame : public MapSuite {
protected:
    // Runs one frame after opening, so that work left for the map's first frame is done before a
    // test looks at the widgets. A failed ASSERT here leaves only this helper; the calling test
    // goes on.
    void Open() {
        Run("TestOpenMap");
        Frames(1, 0.02);
        ASSERT_TRUE(Probe<bool>("TestMapIsOpen"));
    }
    Object Root() { return Probe<Object>("TestMapRoot"); }
    Object FrameWidget() { return Probe<Object>("TestFrame"); }
    // The object must hold a live ink widget, since the result of the cast is dereferenced at
    // once. Where a missing widget is a likely failure, assert on the object first, as Click does.
    static Engine::InkWidget& Widget(const Object& object) { return *dynamic_cast<Engine::InkWidget*>(object.Get()); }
    std::vector<std::string> Texts(const std::string& part) { return VisibleTexts(Find(FrameWidget(), part)); }
    // Takes the tile's name without its "tile:" prefix: "row:bar" finds "tile:row:bar", and "row:"
    // finds the row of all places, whose category key is empty. The frame afterwards lets the
    // press show in the widgets.
    void Click(const std::string& tile) {
        Object widget = Find(FrameWidget(), "tile:" + tile);
        ASSERT_TRUE(widget) << tile;
        Engine::Click(Widget(widget));
        Frames(1, 0.02);
    }
    // A place's id in the PLACES line is not its pin's id, so the pin is looked up first. The
    // result is text because the probes for the tracked and the shown pins answer in text.
    std::string Pin(int32_t place) { return std::to_string(Probe<int32_t>("TestPinOfPlace", place)); }
    std::string Hover(int32_t place) { return Text("TestHover", Probe<int32_t>("TestPinOfPlace", place)); }
    std::vector<std::string> Shown() {
        std::vector<std::string> ids;
        // The added comma ends the last id like the others: "5,9" becomes "5,9," and gives two
        // ids. With no pins the text is just ",", and the empty piece before it is skipped, which
        // leaves an empty list.
        std::string text = Text("TestMapShown") + ",";
        for (size_t start = 0, end; (end = text.find(',', start)) != std::string::npos; start = end + 1) {
            if (end > start) ids.push_back(text.substr(start, end - start));
        }
        return ids;
    }
};

TEST_F(Frame, TheVanillaWidgetsAndTheKeyHintBarAreHiddenAndStayHiddenAfterAPress) {
    Open();
    const char* parts[] = {"gameTimeContainer", "filterSelector", "filterSelectorWarning", "filterText", "customFilters",
                            "locationAndGangs", "gangsInfo", "questBox", "openInJournalButton", "quickFilterIndicators"};
    for (const char* part : parts) {
        SCOPED_TRACE(part);
        Object widget = Find(Root(), part);
        ASSERT_TRUE(widget);
        EXPECT_FALSE(Widget(widget).visible);
        EXPECT_EQ(Widget(widget).opacity, 0.0f);
    }
    Engine::InkWidget& hints = Widget(Find(Root(), "InputHintsContainer"));
    EXPECT_FALSE(hints.visible);
    EXPECT_EQ(hints.opacity, 0.0f);
    // Hiding the hint bar takes more than the flag and the opacity: it is also scaled to nothing
    // and moved 6000 down.
    EXPECT_EQ(hints.scale.X, 0.0f);
    EXPECT_EQ(hints.translation.Y, 6000.0f);

    // The menu's opening animation brings them back; a press hides them again.
    Widget(Find(Root(), "questBox")).visible = true;
    // The two widgets are disturbed in different ways, one by its visible flag and one by its
    // opacity, so the press has to put back both properties and not just one of them.
    hints.opacity = 1;
    Click("zoomin");
    EXPECT_FALSE(Widget(Find(Root(), "questBox")).visible);
    EXPECT_EQ(hints.opacity, 0.0f);
    EXPECT_THAT(Engine::PlayedSoundEvents(), Contains("ui_menu_onpress"));
}

TEST_F(Frame, TheTitleNamesTheCityAndTheDistrictWhenKnown) {
    Open();
    EXPECT_THAT(VisibleTexts(FrameWidget()), Not(Contains(testing::StartsWith("Вы в районе"))));
    // The open map is forgotten first, so that the second Open builds a new frame, which reads the
    // district set here.
    Run("TestForgetMaps");
    Run("TestSetDistrict", Engine::String("Уотсон"));
    Open();
    std::vector<std::string> texts = VisibleTexts(FrameWidget());
    // Guards the range below, which takes the first three texts. The title's lines are expected
    // ahead of every other visible text of the frame.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(texts.begin(), texts.begin() + 3), ElementsAre("Карта", "Найт-Сити", "Вы в районе Уотсон"));
}

TEST_F(Frame, WithoutPlacesTheFiltersSayTheListHasNotCome) {
    Open();
    EXPECT_THAT(Texts("filters"), ElementsAre("Список мест ещё не получен с сервера"));
}

TEST_F(Frame, ARowPerCategoryWithPlacesInTheCategoryOrderUnderAllPlaces) {
    // Records are split by "~" and fields by "|"; the first field is the place's id, the second
    // its category key, the last its name. The bar comes first here but its row comes after the
    // police one, so the order is that of the categories and not of the list. The key "strange" is
    // counted under "Другое".
    ASSERT_TRUE(Places("PLACES~1|bar||0|0|0|А~2|police|police|0|0|0|Б~3|bar||0|0|0|В~4|strange||0|0|0|Г"));
    Open();
    EXPECT_THAT(Texts("filters"), ElementsAre("Все места", "4", "Полиция", "1", "Бары", "2", "Другое", "1"));
    Engine::InkWidget& second = Widget(Find(FrameWidget(), "tile:row:bar"));
    // Rows count from 0: all places, police, bars. The bar row is thus at index 2 and starts at
    // 192 px; its height of 88 leaves 8 px free before the next row.
    EXPECT_EQ(second.margin.top, 2 * 96.0f) << "a row every 96 px with few rows";
    EXPECT_EQ(second.size.Y, 88.0f);
}

TEST_F(Frame, ManyRowsShareTheFiltersHeight) {
    std::string line = "PLACES";
    const char* keys[] = {"police", "medic", "hospital", "cityhall", "cardealer", "bank", "shop", "clothes", "guns",
                          "food", "gas", "bar", "ripper", "apartment", "jobs", "impound", "other"};
    int id = 0;
    for (const char* key : keys) line += "~" + std::to_string(++id) + "|" + key + "||0|0|0|X";
    ASSERT_TRUE(Places(line));
    Open();
    // 17 categories and the row of all places make 18 rows. At 96 px each they would need 1728 px,
    // more than the 1560 there are, so the step shrinks to about 86.7 px. The last row, at index
    // 17, starts near 1473.3 and is about 78.7 px high.
    float step = 1560.0f / 18;
    Engine::InkWidget& last = Widget(Find(FrameWidget(), "tile:row:other"));
    EXPECT_FLOAT_EQ(last.margin.top, 17 * step);
    EXPECT_FLOAT_EQ(last.size.Y, step - 8);
    EXPECT_THAT(Texts("filters"), Contains("Штрафстоянки"));
}

TEST_F(Frame, HoveringAPlacePinFillsTheTooltipAndTheCard) {
    ASSERT_TRUE(Places("PLACES~1|police|police|0|224|0|Участок~2|police|police|0|2500|0|Дальний участок"));
    Open();
    EXPECT_FALSE(Widget(Find(FrameWidget(), "card")).visible) << "nothing picked yet";
    // The tooltip is one string with the name and the details split by "|", while the card shows
    // the same facts as separate texts and words the distance differently, so both are checked.
    // The second hover must replace all that the first one put on the card.
    EXPECT_EQ(Hover(1), "Участок|Полиция  ·  224 м");
    EXPECT_THAT(Texts("card"), ElementsAre("Полиция", "Участок", "224 м от вас", "Маршрут"));
    EXPECT_EQ(Hover(2), "Дальний участок|Полиция  ·  2.5 км");
    EXPECT_THAT(Texts("card"), ElementsAre("Полиция", "Дальний участок", "2.5 км от вас", "Маршрут"));
}

TEST_F(Frame, TheCardCutsALongNameToFiftySixLettersWithAnEllipsis) {
    std::string longName;
    // Each of these letters takes two bytes in UTF-8. A cut by bytes would keep 28 of them, so the
    // test tells letters from bytes.
    for (int i = 0; i < 60; ++i) longName += "Ж";
    ASSERT_TRUE(Places("PLACES~1|bar||0|10|0|" + longName));
    Open();
    Hover(1);
    std::vector<std::string> card = Texts("card");
    ASSERT_EQ(card.size(), 4u);
    std::string cut;
    for (int i = 0; i < 56; ++i) cut += "Ж";
    EXPECT_EQ(card[1], cut + "…");
}

TEST_F(Frame, TheCardButtonTracksThePlaceAndResetsTheRoute) {
    ASSERT_TRUE(Places("PLACES~1|bar||0|10|0|Бар~2|bar||0|20|0|Другой бар"));
    Open();
    Hover(1);
    Click("route");
    EXPECT_EQ(Text("TestTracked"), Pin(1));
    EXPECT_EQ(Texts("card").back(), "Сбросить маршрут");
    Click("route");
    EXPECT_EQ(Text("TestTracked"), "none");
    EXPECT_EQ(Texts("card").back(), "Маршрут");
    // Exactly one sound for setting the route and one for dropping it, in that order; hovering
    // adds none.
    EXPECT_EQ(Text("TestMapSounds"), "MapPin OnEnable,MapPin OnDisable");
}

TEST_F(Frame, TheRoutePlateShowsWhileAPinIsTracked) {
    ASSERT_TRUE(Places("PLACES~1|bar||0|1500|0|Бар «Посмертие» на углу Джиг-Джиг-стрит"));
    Open();
    EXPECT_FALSE(Widget(Find(FrameWidget(), "routePlate")).visible);
    Hover(1);
    Click("route");
    // The plate cuts a name at 26 letters, spaces and quotes included, which ends this one at
    // "Дж". Unlike the card, it adds no ellipsis.
    EXPECT_THAT(Texts("routePlate"), ElementsAre("Маршрут: Бар «Посмертие» на углу Дж", "1.5 км"));

    // This pin belongs to no place, so the plate has no name to show and falls back to a general
    // text, still with the distance.
    int32_t point = Probe<int32_t>("TestPin", Engine::String("Mappins.DefaultStaticMappin"),
                                   Probe<int32_t>("TestVariant", Engine::String("DefaultInteractionVariant")), 0.0f, 40.0f, 0.0f, false);
    Run("TestTrack", point);
    Frames(1, 0.02);
    EXPECT_THAT(Texts("routePlate"), ElementsAre("Маршрут проложен", "40 м"));
}

TEST_F(Frame, TheBarsFilterHidesOtherPlacesAndTheirBordersAndAllPlacesShowsThemAgain) {
    ASSERT_TRUE(Places("PLACES~1|bar||0|10|0|Бар~2|police|police|0|20|0|Участок|1,1,1|zone|x|50|"));
    Open();
    size_t all = Shown().size();
    // Two pins for the places and twelve for the border round the police one. The number is
    // asserted first because the last part of the test compares against it.
    ASSERT_EQ(all, 2u + 12u);
    Click("row:bar");
    EXPECT_THAT(Shown(), ElementsAre(Pin(1)));
    EXPECT_TRUE(Widget(Find(FrameWidget(), "tile:row:bar")).visible);
    Engine::InkWidget& light = Widget(Find(Find(FrameWidget(), "tile:row:bar"), "light"));
    EXPECT_TRUE(light.visible) << "the picked row is drawn light";
    // The pick is remembered although its card stays hidden: once all places are shown again, the
    // card appears without another hover.
    Hover(2);
    EXPECT_FALSE(Widget(Find(FrameWidget(), "card")).visible) << "the card of a place the filter hides";
    Click("row:");
    EXPECT_EQ(Shown().size(), all);
    EXPECT_TRUE(Widget(Find(FrameWidget(), "card")).visible);
}

TEST_F(Frame, TilesZoomMoveToThePlayerTellTheMapOfTheHoverAndClose) {
    Open();
    float zoom = Probe<float>("TestZoom");
    Click("zoomin");
    EXPECT_LT(Probe<float>("TestZoom"), zoom);
    // The first step out works against the step in made above, so it takes a second one to end
    // beyond the starting zoom. A smaller zoom value means closer.
    Click("zoomout");
    Click("zoomout");
    EXPECT_GT(Probe<float>("TestZoom"), zoom);

    Run("TestForgetMaps");
    // The map is centred away from the player on purpose. With the player at the origin, the "me"
    // tile would otherwise have nothing to change.
    Run("TestRouteCentreAt", 500.0f, 500.0f);
    ASSERT_EQ(Text("TestMapCentre"), "500.0,500.0,0.0");
    Click("me");
    EXPECT_EQ(Text("TestMapCentre"), "0.0,0.0,0.0");

    Engine::Hover(Widget(Find(FrameWidget(), "tile:close")), true);
    EXPECT_TRUE(Probe<bool>("TestHovering"));
    Engine::Hover(Widget(Find(FrameWidget(), "tile:close")), false);
    EXPECT_FALSE(Probe<bool>("TestHovering"));
    Click("close");
    EXPECT_FALSE(Probe<bool>("TestMapIsOpen"));
}

TEST_F(Frame, TheMapKeyOpensTheWorldMapWithItsFrame) {
    ASSERT_TRUE(Places("PLACES~1|bar||0|10|0|Бар"));
    // No frame is run after the key press, so the map, its centre and the filter rows must all be
    // in place when the call returns.
    ASSERT_TRUE(Engine::PressGameKey(0x4D));
    ASSERT_TRUE(Probe<bool>("TestMapIsOpen"));
    EXPECT_EQ(Text("TestMapCentre"), "0.0,0.0,0.0") << "on the player";
    EXPECT_THAT(Texts("filters"), ElementsAre("Все места", "1", "Бары", "1"));
}

TEST_F(Frame, DistancesAreWholeMetresBelowAKilometreAndKilometresWithOneDecimalFromIt) {
    struct Case {
        float metres;
        const char* text;
    };
    // Values are rounded, not cut: 23456 m is 23.456 km and shows as 23.5. The unit changes at
    // exactly 1000, which already reads "1.0 км", while 999.4 stays in metres as 999.
    const Case cases[] = {{0, "0 м"}, {12.4f, "12 м"}, {999.4f, "999 м"}, {1000, "1.0 км"}, {1549, "1.5 км"}, {23456, "23.5 км"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        EXPECT_EQ(Text("TestDistance", c.metres), c.text);
    }
}

TEST_F(Frame, CutsCountLettersNotBytes) {
    struct Case {
        const char* text;
        int32_t count;
        const char* cut;
    };
    // A count beyond the length returns the text whole, and a count of 0 returns nothing. "Бар н"
    // is five letters but nine bytes, so a byte count would split a letter.
    const Case cases[] = {
        {"Бар", 26, "Бар"}, {"Бар на углу", 5, "Бар н"}, {"abcdef", 3, "abc"}, {"Ёжик", 1, "Ё"}, {"", 3, ""},
        {"Жёлтый дом", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text("TestCut", Engine::String(c.text), c.count), c.cut);
    }
}

}  // namespace
}  // namespace WorldMap
