// The ink dealer, shown when the page is not ready: pages of 12, a search of the names only, bars
// of 20 segments, and the popup's own closing ending the visit.
#include "platform/engine/ink_popups.h"
#include "platform/engine/vehicle_records.h"
#include "tests/cars/dealer_fixture.h"
#include "tests/scriptface/ink_tree.h"

namespace Cars {
namespace {

// Runs the dealer drawn as an ink popup, which comes up here because no test marks the page ready.
// SetUp sends the catalog, Enter starts the visit, and Pick and Find then act on the menu object
// directly. Results are read from the menu's rows, the preview car's text and the commands sent.
// The popup attaches and detaches on a tick, so tests wait briefly before looking at its widgets.
constexpr int32_t kLeftMouse = 1;
constexpr int32_t kWheelUp = 14;
constexpr int32_t kWheelDown = 15;

class DealerInk : public DealerSuite {
protected:
    void SetUp() override {
        DealerSuite::SetUp();
        // The maker is set on the record and appears nowhere in the catalog, so a search for it
        // shows whether makers are looked at.
        Engine::VehicleRecordFacts sport;
        sport.manufacturer = "Mizutani";
        Engine::DescribeVehicleRecord("Vehicle.v_s1", sport);
        std::string catalog = "VEH|CAT";
        // Fourteen economy cars make a page of twelve and a page of two, while sport and moto have
        // one car each.
        for (int i = 1; i <= 14; ++i) catalog += "~Vehicle.v_e" + std::to_string(i) + "|Makigai E" + std::to_string(i) + "|1000|economy";
        catalog += "~Vehicle.v_s1|Quadra Sport|90000|sport~Vehicle.v_m1|Yaiba Kusanagi|30000|moto";
        Packet(catalog);
    }
    Object Menu() { return Method<Object>(Vehicles(), "TestDealerInk"); }
    std::string Rows() { return Method<Engine::String>(Vehicles(), "TestDealerInkRows", Menu()).c_str(); }
    void Pick(const std::string& action) { Call(Menu(), "Pick", Engine::String(action)); }
    // Looks in the popup attached last and returns null when there is none. The result is a plain
    // pointer into that popup, so use it before the popup closes.
    static Engine::InkWidget* Widget(const std::string& name) {
        std::vector<Engine::Handle<Engine::InkPopup>> popups = Engine::AttachedPopups();
        return popups.empty() ? nullptr : ScriptFace::FindWidget(&popups.back()->Container(), name, true);
    }
};

TEST_F(DealerInk, TheCatalogShowsInPagesOfTwelve) {
    Enter();
    Wait(0.1);
    ASSERT_TRUE(Menu());
    EXPECT_TRUE(Emitted("dealer:open").empty()) << "no page while it is not ready";
    std::string first = Rows();
    // Each of the first two names is ten characters and a comma, which makes 22. Eleven commas in
    // the whole text mean twelve rows.
    EXPECT_EQ(first.substr(0, 22), "Makigai E1,Makigai E2,");
    EXPECT_EQ(std::count(first.begin(), first.end(), ','), 11) << first;
    Engine::InkWidget* pages = Widget("pages");
    ASSERT_TRUE(pages);
    EXPECT_EQ(ScriptFace::VisibleTexts(pages), std::vector<std::string>{"1 из 2"});
    Pick("next");
    EXPECT_EQ(Rows(), "Makigai E13,Makigai E14");
    Pick("next");
    EXPECT_EQ(Rows(), "Makigai E13,Makigai E14") << "no page past the last";
    // The menu is on page two here. A page number carried over from economy would point past the
    // single moto row and show nothing.
    Pick("cat:moto");
    EXPECT_EQ(Rows(), "Yaiba Kusanagi");
}

TEST_F(DealerInk, TheSearchLooksAtNamesOnlyAcrossCategories) {
    Enter();
    struct Case {
        const char* text;
        const char* rows;
    } cases[] = {{"SPORT", "Quadra Sport"}, {"kusa", "Yaiba Kusanagi"}, {"moto", ""}, {"economy", ""}, {"mizutani", ""}, {"E14", "Makigai E14"}};
    for (const Case& c : cases) {
        Call(Menu(), "Find", Engine::String(c.text));
        EXPECT_EQ(Rows(), c.rows) << c.text;
    }
    Wait(0.1);
    EXPECT_TRUE(Widget("rows"));
}

TEST_F(DealerInk, BarsHaveTwentySegments) {
    struct Case {
        float rating;
        int32_t filled;
    } cases[] = {{0.0f, 0}, {0.02f, 0}, {0.05f, 1}, {0.758f, 15}, {1.0f, 20}, {1.5f, 20}};
    for (const Case& c : cases) EXPECT_EQ(Method<int32_t>(Vehicles(), "TestDealerSegments", c.rating), c.filled) << c.rating;
    Enter();
    Wait(0.1);
    Engine::InkWidget* bar = Widget("bar:Скорость");
    ASSERT_TRUE(bar);
    auto* compound = dynamic_cast<Engine::InkCompoundWidget*>(bar);
    ASSERT_TRUE(compound);
    EXPECT_EQ(compound->children.size(), 20u);
}

TEST_F(DealerInk, TheMouseTurnsTheCarWhileHeldAndTheWheelMovesIt) {
    Enter();
    // Nothing in this test waits, because a car that is not held turns by itself as time passes
    // and the exact headings would be lost.
    Engine::RaiseAxisInput(Engine::kMouseX, 10);
    EXPECT_NE(Preview().find("h0.00"), std::string::npos) << "not turned before the press: " << Preview();
    Call(Menu(), "StartTurning");
    Engine::RaiseAxisInput(Engine::kMouseX, 10);
    Engine::RaiseAxisInput(Engine::kMouseY, 50);
    // Ten units of sideways movement times 0.6 give 6 degrees. The 50 units of vertical movement
    // add nothing.
    EXPECT_NE(Preview().find("h6.00"), std::string::npos) << Preview();
    Engine::RaiseKeyInput(kLeftMouse, false);
    Engine::RaiseAxisInput(Engine::kMouseX, 10);
    EXPECT_NE(Preview().find("h6.00"), std::string::npos) << "let go: " << Preview();
    Engine::RaiseKeyInput(kWheelUp, true);
    EXPECT_NE(Preview().find("d5.40"), std::string::npos) << "a step up brings it closer: " << Preview();
    Engine::RaiseKeyInput(kWheelDown, true);
    Engine::RaiseKeyInput(kWheelDown, true);
    // A wheel step is 0.6 m. From 6.00 one step up gives 5.40, and two steps down from there give
    // 6.60.
    EXPECT_NE(Preview().find("d6.60"), std::string::npos) << Preview();
}

TEST_F(DealerInk, BuyingFromTheInkDealerSendsTheCommandAndLeaves) {
    Enter();
    Pick("cash");
    // No car was picked, so the purchase takes the first row, and with no colour chosen the
    // command ends at the payment.
    EXPECT_EQ(Commands(), Lines{"/buycar Vehicle.v_e1 cash"});
    EXPECT_FALSE(InShowroom());
    Wait(0.1);
    EXPECT_TRUE(Engine::AttachedPopups().empty());
}

TEST_F(DealerInk, ClosingThePopupEndsTheVisit) {
    Enter();
    Wait(0.1);
    ASSERT_TRUE(InShowroom());
    Pick("exit");
    Wait(0.1);
    EXPECT_FALSE(InShowroom());
    // However the popup is closed, the visit has to end with it, or the player would stay unable
    // to move with no menu to leave by.
    EXPECT_FALSE(Restricted("GameplayRestriction.NoMovement"));
    EXPECT_TRUE(Engine::AttachedPopups().empty());
    EXPECT_EQ(Commands(), Lines{});
}

}  // namespace
}  // namespace Cars
