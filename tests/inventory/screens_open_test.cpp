// Which inventory screen opens, when, and how it closes: the web page over the world, the game's
// inventory screen as host with the ink menu 0.3 s later, the 0.5 s check and the keys.
#include <string>
#include <vector>

#include "platform/engine/blackboard_definitions.h"
#include "platform/engine/game_menus.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/inventory_screen.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/session_state.h"
#include "tests/inventory/screens_fixture.h"

namespace InventoryScreens {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Drives the inventory through the fixture and compares three results: which of our screens is
// shown (web, ink or closed), which hub screen the game has open, and what went to the server and
// to the page. A test sets the state with Run and Page, opens a screen by Open, a key or the hub,
// and lets time pass with Wait. Forget drops what was recorded so far, so it comes after the
// preparation and before the step under test. HostWidget and HostRootVisible inspect the game's
// own screen while it serves as host.
class Opening : public ScreensSuite {
protected:
    // A widget of the open inventory screen's page by name, as the host left it.
    std::string HostWidget(const std::string& name) {
        // The screen is fetched anew on each call, since a test may open or close it in between.
        // "no screen" and "missing" keep a failed lookup apart from "hidden", which a found widget
        // can give.
        Object screen = Engine::OpenInventoryScreen();
        if (!screen) return "no screen";
        auto* controller = static_cast<Engine::InkScreenController*>(screen.Get());
        Engine::InkWidget* found = Find(controller->root.Get(), name);
        if (!found) return "missing";
        return Text("TestInvWidget", Object(found));
    }
    // Searches depth first and tests a widget before its children, so when a name occurs twice the
    // first one in child order is returned. Null means that the name is nowhere in this branch.
    static Engine::InkWidget* Find(Engine::InkWidget* widget, const std::string& name) {
        if (!widget) return nullptr;
        if (Engine::NamePool::Text(widget->name) == name) return widget;
        // A widget that is not a compound has no children to search, so the failed cast ends this
        // branch.
        auto* compound = dynamic_cast<Engine::InkCompoundWidget*>(widget);
        if (!compound) return nullptr;
        for (const auto& child : compound->children) {
            if (Engine::InkWidget* found = Find(child.Get(), name)) return found;
        }
        return nullptr;
    }
    // Gives false for a hidden root and also when no screen is open, so a test that expects false
    // must first assert that the screen exists.
    bool HostRootVisible() {
        auto* controller = static_cast<Engine::InkScreenController*>(Engine::OpenInventoryScreen().Get());
        return controller && controller->root->visible;
    }
    // The flag is kept as an integer, 1 or 0, and stays on the blackboard until it is set again; a
    // test that raises it has to lower it.
    void SetInMenu(bool inMenu) { Engine::GlobalBlackboard(Engine::CName("UI_SystemDef"))->SetInt(Engine::CName("IsInMenu"), inMenu); }
};

TEST_F(Opening, OpensTheWebPageOverTheWorldOnlyWhenEverythingAllowsIt) {
    struct Case {
        const char* name;
        bool ready;       // the issued list is applied
        bool popups;      // the popup manager is up
        bool dead;
        bool focused;     // another page app holds the focus
        bool pageReady;
        const char* shown;
        const char* hub;  // the hub screen that opened
    };
    // Each row after the first changes one condition of the first, so a failing row names the
    // condition that was ignored. The last one alone leads to the game's screen; the other
    // refusals open nothing.
    const Case cases[] = {
        {"all allowed", true, true, false, false, true, "web", ""},
        {"list not applied", false, true, false, false, true, "closed", ""},
        {"popups not up", true, false, false, false, true, "closed", ""},
        {"player dead", true, true, true, false, true, "closed", ""},
        {"another app focused", true, true, false, true, true, "closed", ""},
        {"page not ready: the game's screen hosts", true, true, false, false, false, "closed", "inventory_screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A hub screen left open by an earlier row would be read as this row's result.
        Engine::CloseHubMenu();
        Run("TestInvFresh", c.ready);
        Engine::SetCustomPopupManagerReady(c.popups);
        player_->dead = c.dead;
        Page(c.pageReady, c.focused);
        Forget();
        Open("stash");
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Engine::HubMenuScreen(), c.hub);
        const bool web = std::string(c.shown) == "web";
        EXPECT_EQ(Emits("inv:open").size(), web ? 1u : 0u);
        // The order counts: the server gets the state request before the line that opens the tab.
        // A refused opening must send neither of them.
        EXPECT_EQ(Sent(), (web ? std::vector<std::string>{"INV|STATE", "INV|OPEN|stash"} : std::vector<std::string>{}));
        // The player and the popup manager outlive the row, so both are put back for whatever runs
        // next.
        player_->dead = false;
        Engine::SetCustomPopupManagerReady(true);
    }
}

TEST_F(Opening, TheWebPageTakesTheFocusAndASecondOpeningDoesNothing) {
    Open("");
    ASSERT_EQ(Shown(), "web");
    EXPECT_THAT(Bundle().FirstArguments("VantorelUI_SetFocus"), ElementsAre(true));
    EXPECT_THAT(Sent(), ElementsAre("INV|STATE", "INV|OPEN|ground")) << "the ground is the default tab";
    // Reports the page as ready and focused, as it would be once open. The second call names
    // another tab, yet it must neither open the page again nor send a tab change.
    Page(true, true);
    Forget();
    Open("stash");
    EXPECT_THAT(Emits("inv:open"), IsEmpty());
    EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(Opening, TheGamesScreenHostsTheFigureAndTheInkMenuFollows0_3sLater) {
    Run("TestInvWebOff", true);
    Open("trunk");
    ASSERT_EQ(Engine::HubMenuScreen(), "inventory_screen");
    EXPECT_TRUE(HostRootVisible());
    // The three figure widgets get the same layout text, whichever of the names the game's page
    // uses. The wrapper stays visible because hiding a parent would hide the figure in it, and it
    // keeps scale 1.00 so that the figure is not scaled twice.
    EXPECT_EQ(HostWidget("characterPreview"), "0.72 0.50,0.00 120");
    EXPECT_EQ(HostWidget("PaperDoll"), "0.72 0.50,0.00 120");
    EXPECT_EQ(HostWidget("puppet_holder"), "0.72 0.50,0.00 120");
    EXPECT_EQ(HostWidget("wrapper"), "1.00 0.50,0.50 0") << "kept for the figure inside it, unscaled";
    EXPECT_EQ(HostWidget("itemsGrid"), "hidden");
    EXPECT_EQ(HostWidget("header"), "hidden");
    // The frame around the hub's screens is a separate controller, so hiding widgets on the
    // inventory page does not cover it; its root is checked for both visibility and opacity.
    auto* frame = static_cast<Engine::InkScreenController*>(Engine::OpenHubFrame().Get());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->root->visible);
    EXPECT_FLOAT_EQ(frame->root->opacity, 0.0f);
    // The two waits stand on either side of the delay: at 0.25 s nothing is shown or sent, at 0.35
    // s the ink menu is up. The server hears of the opening when the menu appears, not when the
    // host does.
    Wait(0.25);
    EXPECT_EQ(Shown(), "closed");
    EXPECT_THAT(Sent(), IsEmpty());
    Wait(0.1);
    EXPECT_EQ(Shown(), "ink");
    EXPECT_THAT(Sent(), ElementsAre("INV|STATE", "INV|OPEN|trunk"));
    EXPECT_THAT(Emits("inv:open"), IsEmpty());
}

TEST_F(Opening, AnInkMenuThatThePlayerClosesClosesItsHostAndTellsTheServer) {
    Run("TestInvWebOff", true);
    Open("ground");
    Wait(0.35);
    ASSERT_EQ(Shown(), "ink");
    // Drops the STATE and OPEN lines of the opening, so the list below holds just what the closing
    // sends.
    Forget();
    ASSERT_TRUE(Engine::ReleaseUiAction("cancel"));
    EXPECT_EQ(Shown(), "closed");
    EXPECT_THAT(Sent(), ElementsAre("INV|CLOSE"));
    EXPECT_EQ(Engine::HubMenuScreen(), "");
}

TEST_F(Opening, ADragOverTheFigureZoneOfTheInkMenuTurnsTheHostsFigure) {
    Run("TestInvWebOff", true);
    Open("ground");
    Wait(0.35);
    ASSERT_EQ(Shown(), "ink");
    Engine::InkPopup* menu = nullptr;
    // The menu is found by the name of its script class, because other popups may be attached at
    // the same time.
    for (const auto& popup : Engine::AttachedPopups()) {
        if (popup->GetType()->Name() == "Vantorel.Inventory.VantorelInventoryMenu") menu = popup.Get();
    }
    ASSERT_NE(menu, nullptr);
    // The zone's middle on the 4K stage at the unknown resolution's scale of 2: (1921, 960).
    Engine::RaisePointer(menu->Container(), "OnPress", "click", {960.5f, 480.0f});
    // The held moves cover 30 and then 20 pixels across, and 50 * 0.6 gives the 30 degrees
    // expected below. The 10 pixels down in the second move add nothing. The move after the
    // release covers 90 more pixels and would add 54 degrees if the drag were still active.
    Engine::RaisePointer(menu->Container(), "OnRelative", "mouse_move", {990.5f, 480.0f});
    Engine::RaisePointer(menu->Container(), "OnRelative", "mouse_move", {1010.5f, 490.0f});
    Engine::RaisePointer(menu->Container(), "OnRelease", "click", {1010.5f, 490.0f});
    Engine::RaisePointer(menu->Container(), "OnRelative", "mouse_move", {1100.5f, 490.0f});
    EXPECT_FLOAT_EQ(Bundle().CallMethod<float>(Engine::OpenInventoryPreview(), "RotationStandIn"), 30.0f)
        << "0.6 of a degree for each pixel the pointer moved while held";
    EXPECT_EQ(Bundle().Errors(), "");
}

TEST_F(Opening, AHostReachedWhileTheWebPageIsUsableHidesWhollyAndCarriesThePage) {
    // The hub is opened directly here, not through Open, so the page has to find the host by
    // itself. With the page usable the root is hidden as a whole, while for the ink menu it stays
    // visible for the figure.
    Engine::OpenHubMenu(Engine::CName("inventory_screen"));
    ASSERT_TRUE(Engine::OpenInventoryScreen());
    EXPECT_FALSE(HostRootVisible());
    Wait(0.35);
    ASSERT_EQ(Shown(), "web");
    ASSERT_EQ(Emits("inv:open").size(), 1u);
    EXPECT_NE(Emits("inv:open")[0].find("\"preview\":true"), std::string::npos);
    EXPECT_THAT(Sent(), ElementsAre("INV|STATE", "INV|OPEN|ground"));
    // The page no longer has the focus, and the wait spans two of the 0.5 s checks. Without a host
    // this would close the page.
    Page(true, false);
    Wait(1.0);
    EXPECT_EQ(Shown(), "web") << "over its host the page is not watched for focus";
    // The figure turns with the page's drags, by 0.6 of the degrees.
    Web("inv:rotate", "10");
    // Drags add up with their sign: (10 - 5) * 0.6 = 3 degrees. The text "abc" is no number and
    // leaves the angle as it was.
    Web("inv:rotate", "-5");
    Web("inv:rotate", "abc");
    EXPECT_FLOAT_EQ(Bundle().CallMethod<float>(Engine::OpenInventoryPreview(), "RotationStandIn"), 3.0f);
    EXPECT_THAT(Logs("[inv] web inv:rotate"), IsEmpty()) << "rotation is not logged";
    // The host closing closes the page.
    Forget();
    Engine::CloseHubMenu();
    EXPECT_EQ(Shown(), "closed");
    EXPECT_THAT(Emits("inv:close"), ElementsAre("{}"));
    EXPECT_THAT(Sent(), ElementsAre("INV|CLOSE"));
}

TEST_F(Opening, TheHalfSecondCheckClosesOnFocusLossDeathOrAGameMenu) {
    struct Case {
        const char* name;
        bool focused;
        bool dead;
        bool inMenu;
        bool closes;
    };
    const Case cases[] = {
        {"all fine", true, false, false, false},
        {"focus lost", false, false, false, true},
        {"player dead", true, true, false, true},
        {"a game menu", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("TestInvFresh", true);
        // The page must be free of focus to open at all; the row's own focus state is reported
        // after the opening.
        Page(true, false);
        Open("ground");
        ASSERT_EQ(Shown(), "web");
        Page(true, c.focused);
        player_->dead = c.dead;
        SetInMenu(c.inMenu);
        Forget();
        Wait(0.45);
        EXPECT_EQ(Shown(), "web") << "not before 0.5 s";
        // Brings the time to 2.05 s, past several checks, so the single CLOSE line below also
        // shows that a closed page is not closed again.
        Wait(1.6);
        EXPECT_EQ(Shown(), c.closes ? "closed" : "web");
        EXPECT_EQ(Emits("inv:close"), (c.closes ? std::vector<std::string>{"{}"} : std::vector<std::string>{}));
        EXPECT_EQ(Sent(), (c.closes ? std::vector<std::string>{"INV|CLOSE"} : std::vector<std::string>{}));
        // A dead player would keep the next row's page from opening, and the menu flag would close
        // it.
        player_->dead = false;
        SetInMenu(false);
    }
}

TEST_F(Opening, ClosingReleasesTheFocusTellsTheServerAndClosesTheHost) {
    Engine::OpenHubMenu(Engine::CName("inventory_screen"));
    Wait(0.35);
    ASSERT_EQ(Shown(), "web");
    Forget();
    // The request comes from the page, so no inv:close is sent back to it. Closing then reaches
    // the host, whose own closing must not send a second INV|CLOSE.
    Web("inv:close", "");
    EXPECT_EQ(Shown(), "closed");
    EXPECT_THAT(Emits("inv:close"), IsEmpty()) << "the page closed itself";
    EXPECT_THAT(Bundle().FirstArguments("VantorelUI_SetFocus"), ElementsAre(false));
    EXPECT_THAT(Sent(), ElementsAre("INV|CLOSE")) << "once, though the host closes too";
    EXPECT_EQ(Engine::HubMenuScreen(), "");
    EXPECT_FALSE(Engine::OpenInventoryScreen());
}

TEST_F(Opening, TheGameClosingThePageTellsIt) {
    Open("ground");
    ASSERT_EQ(Shown(), "web");
    Forget();
    // Here the closing starts on the game's side, so the page has to be told; compare the test
    // above, where it asked for the closing itself.
    Run("TestInvClose");
    EXPECT_EQ(Shown(), "closed");
    EXPECT_THAT(Emits("inv:close"), ElementsAre("{}"));
    EXPECT_THAT(Sent(), ElementsAre("INV|CLOSE"));
}

TEST_F(Opening, TheClassicButtonOpensTheInkMenuOverTheHostAndKeepsThePageOff) {
    Open("ground");
    ASSERT_EQ(Shown(), "web");
    Forget();
    Web("inv:classic", "");
    EXPECT_EQ(Shown(), "closed");
    EXPECT_THAT(Sent(), ElementsAre("INV|CLOSE"));
    // Two delays follow one another: the host is still absent at 0.25 s and open at 0.35 s, and
    // the ink menu is up by 0.7 s. The page stays usable throughout, so the missing inv:open shows
    // that the player's choice outweighs it.
    Wait(0.25);
    EXPECT_EQ(Engine::HubMenuScreen(), "");
    Wait(0.1);
    ASSERT_EQ(Engine::HubMenuScreen(), "inventory_screen") << "the game's screen with the figure";
    EXPECT_EQ(HostWidget("characterPreview"), "0.72 0.50,0.00 120");
    Wait(0.35);
    EXPECT_EQ(Shown(), "ink");
    EXPECT_THAT(Sent(), ElementsAre("INV|CLOSE", "INV|STATE", "INV|OPEN|ground"));
    EXPECT_THAT(Emits("inv:open"), IsEmpty());
}

TEST_F(Opening, TheInventoryKeysOpenOursInASessionAndTheGamesOtherwise) {
    struct Case {
        const char* name;
        int32_t key;
        bool active;
        bool ready;
        const char* shown;
        const char* hub;
    };
    // Unlike Open, which opens nothing before the list is applied, the keys then fall back to the
    // game's own screen, so the player always gets an inventory.
    const Case cases[] = {
        {"I in a session", 0x49, true, true, "web", ""},
        {"Tab in a session", 0x09, true, true, "web", ""},
        {"I before the list", 0x49, true, false, "closed", "inventory_screen"},
        {"Tab before the list", 0x09, true, false, "closed", "inventory_screen"},
        {"I outside a session", 0x49, false, true, "closed", "inventory_screen"},
        {"Tab outside a session", 0x09, false, true, "closed", "inventory_screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::CloseHubMenu();
        Run("TestInvFresh", c.ready);
        Bundle().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(c.active));
        ASSERT_TRUE(Engine::PressGameKey(c.key));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Engine::HubMenuScreen(), c.hub);
        // The answer stays programmed in the script bundle, so the session is made active again
        // for the next user of it.
        Bundle().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    }
}

TEST_F(Opening, TheHubsBackpackAndCraftingOpenTheInventoryScreen) {
    for (const char* menu : {"backpack", "crafting_main"}) {
        SCOPED_TRACE(menu);
        Engine::CloseHubMenu();
        Run("TestInvWebOff", true);
        // Neither name is the inventory's own, yet the hub must report inventory_screen for both
        // of them.
        Engine::OpenHubMenu(Engine::CName(menu));
        EXPECT_EQ(Engine::HubMenuScreen(), "inventory_screen");
        EXPECT_TRUE(Engine::OpenInventoryScreen());
    }
}

TEST_F(Opening, TheGamesSettingsGiveTheDisplayResolutionTheInkMenuScalesBy) {
    const Engine::CName display = Engine::NamePool::Add("/video/display");
    const Engine::CName resolution = Engine::NamePool::Add("Resolution");
    EXPECT_EQ(Text("TestInvSetting", display, resolution), "1920x1080") << "the game's default";
    Engine::SetDisplayResolution("2560x1440");
    EXPECT_EQ(Text("TestInvSetting", display, resolution), "2560x1440");
    EXPECT_EQ(Text("TestInvSetting", display, Engine::NamePool::Add("Refresh")), "none") << "a setting the game lacks";
    EXPECT_EQ(Text("TestInvSetting", Engine::NamePool::Add("/audio/volume"), Engine::NamePool::Add("MasterVolume")), "none")
        << "the volume is no list of texts";
    // Puts back the default that the first check of this test relies on.
    Engine::SetDisplayResolution("1920x1080");
}

}  // namespace
}  // namespace InventoryScreens
