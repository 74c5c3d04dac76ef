// The bare base of a session: the hub's menus, the HUD's progression and notices, experience,
// perks, crafting, stashes and the world's loot, each hook with the plug-in active and not.
#include <string>
#include <vector>

#include "platform/engine/array_type.h"
#include "platform/engine/game_menus.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/item_drops.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "tests/sessionframe/session_fixture.h"

namespace SessionFrame {
namespace {


// Calls the hooked methods of the game's script classes with the session inactive and active, and
// checks that the cut features work in the first state and are withheld in the second. A test sets
// the state, makes the object, calls the method and reads the outcome from return values, an
// object's fields, the log lines or the world's notices. State shared between passes, such as the
// recording and the notices, has to be cleared before it is read again. Names passed to scripts go
// through the name pool, which lets them be turned back into text for comparison.
Engine::CName GameName(const char* text) { return Engine::NamePool::Add(text); }

using HubItem = GameEnum<kHubMenuItems>;
using Proficiency = GameEnum<kProficiencyType>;

class BareBase : public SessionScripts {
protected:
    // The cast is unchecked, so only objects that really are ink screen controllers may be passed
    // in.
    static bool RootVisible(const Object& controller) {
        return static_cast<Engine::InkScreenController*>(controller.Get())->root->visible;
    }

    // A script field of names, read as the engine lays it out.
    static std::vector<std::string> NamesIn(const Object& object, const char* field) {
        const Engine::Property* property = object->GetType()->FindProperty(field);
        // The property's offset counts from the start of the object, so the array is found by
        // plain byte arithmetic on the object's address.
        const void* array = reinterpret_cast<const char*>(object.Get()) + property->offset;
        // Nothing checks the field's type: it must be an array whose elements are names, or the
        // casts here and below read the wrong memory.
        auto* type = static_cast<const Engine::ArrayType*>(property->type);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Engine::ArrayType::Length(array); ++i) {
            names.push_back(Engine::NamePool::Text(*static_cast<const Engine::CName*>(type->At(array, i))));
        }
        return names;
    }
};

TEST_F(BareBase, TheHubOffersOnlyTheInventoryAndTheMapInASession) {
    const struct {
        int32_t item;
        const char* screen;
    } hub[] = {{1, "inventory_screen"}, {2, "world_map"}, {3, "quest_log"}, {4, "new_perks"}, {5, "crafting_main"}, {7, "cyberware_equip"},
               {8, "codex"}, {12, "backpack"}};
    // The inactive pass shows that all eight entries reach the list; the two left in the active
    // pass are then the work of the session and not of a builder that loses entries.
    for (bool active : {false, true}) {
        SetActive(active);
        // A new builder for each pass starts with an empty list, so the entries of the first pass
        // are not counted again.
        Object builder = Make("MenuDataBuilder");
        std::vector<std::string> all;
        for (const auto& entry : hub) {
            CallMethod<Object>(builder, "Add", HubItem{entry.item}, GameName(entry.screen), GameName("label"));
            all.push_back(entry.screen);
        }
        const std::vector<std::string> session = {"inventory_screen", "world_map"};
        // The order counts too: the entries that remain keep the order in which they were added.
        EXPECT_EQ(NamesIn(builder, "menus"), active ? session : all);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BareBase, ACutMenuOpensTheInventoryInstead) {
    const struct {
        const char* asked;
        bool active;
        const char* opened;
        std::vector<std::string> logs;
    } cases[] = {
        {"new_perks", true, "inventory_screen", {"[strip] menu new_perks is cut, opening inventory"}},
        {"quest_log", true, "inventory_screen", {"[strip] menu quest_log is cut, opening inventory"}},
        {"world_map", true, "world_map", {}},
        {"new_perks", false, "new_perks", {}},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        // The recording lasts across cases; without this, the log line of one cut menu would still
        // be there for the next case.
        Recording().Clear();
        Object hub = Make("MenuScenario_HubMenu");
        CallMethod<bool>(hub, "OnOpenMenu", GameName(c.asked));
        // The menu that actually opened is read from the scenario itself, because the answer of
        // OnOpenMenu does not say which one it was.
        EXPECT_EQ(Engine::NamePool::Text(CallMethod<Engine::CName>(hub, "GetCurrentMenu")), c.opened) << c.asked;
        EXPECT_EQ(Logs(), c.logs) << c.asked;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BareBase, TheShortcutsToCutMenusDoNothingInASession) {
    const struct {
        const char* action;
        bool active;
        bool opens;
    } cases[] = {
        {"OpenJournalMenu", true, false}, {"OpenPerksMenu", true, false},      {"OpenCraftingMenu", true, false},
        {"OpenMapMenu", true, true},      {"OpenPerksMenu", false, true},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Engine::ClearGameNotices();
        // The method returns nothing, so its effect is read from the world's notices: a shortcut
        // that works leaves one such as "menu OpenMapMenu", a cut one leaves none.
        CallMethodVoid(Controller("gameuiInGameMenuGameController"), "OpenShortcutMenu", GameName(c.action));
        EXPECT_EQ(Engine::GameNotices(), c.opens ? std::vector<std::string>{std::string("menu ") + c.action} : std::vector<std::string>{})
            << c.action << (c.active ? " active" : "");
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BareBase, TheHudsProgressionNoticesAndHintsAreHiddenInASession) {
    // These controllers decide on their visibility in OnInitialize, the ones in the second list in
    // OnPlayerAttach. A name in the wrong list would have the wrong method called on it.
    const char* const onInitialize[] = {
        "netChargesWidgetGameController", "NetRunnerChargesGameController", "QuestListGameController",
        "QuestUpdateGameController",      "ScannerHintInkGameController",   "LevelUpGameController",
        "CharacterLevelUpGameController", "NewCodexEntryGameController",    "ShardNotificationController",
        "TutorialMainController",         "JournalNotificationQueue",       "QuickhacksListGameController",
        "TutorialPopupGameController"};
    const char* const onPlayerAttach[] = {"ItemsNotificationQueue", "ProgressionWidgetGameController", "LevelUpNotificationQueue"};
    for (bool active : {false, true}) {
        SetActive(active);
        for (const char* name : onInitialize) {
            Object controller = Controller(name);
            CallMethod<bool>(controller, "OnInitialize");
            // The inactive pass comes first and expects a visible root, which rules out a
            // controller that is hidden from the start.
            EXPECT_EQ(RootVisible(controller), !active) << name;
        }
        for (const char* name : onPlayerAttach) {
            Object controller = Controller(name);
            // An empty handle stands for the player, so the visibility must be settled without
            // one.
            CallMethod<bool>(controller, "OnPlayerAttach", Object());
            EXPECT_EQ(RootVisible(controller), !active) << name;
        }
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BareBase, AHiddenTutorialClosesAtOnceAndTheQuickhackWheelNeverOpens) {
    for (bool active : {false, true}) {
        SetActive(active);
        Object tutorial = Controller("TutorialPopupGameController");
        CallMethod<bool>(tutorial, "OnInitialize");
        // Asked directly after OnInitialize with nothing run in between, so the popup must have
        // closed itself within that call.
        EXPECT_EQ(CallMethod<bool>(tutorial, "IsTutorialOpen"), !active);
        Object wheel = Controller("QuickhacksListGameController");
        EXPECT_EQ(CallMethod<bool>(wheel, "OnQuickhackStarted", true), !active);
        // Applying is tried as well as starting, so a wheel that was never opened cannot launch
        // anything either.
        EXPECT_EQ(CallMethod<bool>(wheel, "ApplyQuickHack"), !active);
    }
    // Many of the expected answers are a plain false, so the error text must be empty too before
    // they can count as the hook's own answer.
    EXPECT_EQ(Errors(), "");
}

TEST_F(BareBase, ExperienceAndPerksStayOutOfASessionSaveDebugGrantsAndForcedPerks) {
    // In a session an ordinary grant leaves 0. A debug grant lets the 100 through but not the 40
    // from combat, which gives 100. Outside a session both count, and 100 + 40 = 140.
    const struct {
        bool active;
        bool debugGrant;
        bool forcedPerk;
        int32_t experience;  // after 100 granted and 40 from combat
        bool perkBought;
    } cases[] = {
        {true, false, false, 0, false},
        {true, true, true, 100, true},
        {false, false, false, 140, true},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        // New data for each case, so that experience and perks start from zero.
        Object development = Make("PlayerDevelopmentData");
        CallMethodVoid(development, "AddExperience", int32_t{100}, Proficiency{0}, c.debugGrant);
        // This call has no debug argument, so a session has no exception for combat experience.
        CallMethodVoid(development, "QueueCombatExperience", int32_t{40}, Proficiency{2});
        // The forced flag does for perks what the debug flag does for experience: with it, the
        // purchase goes through even in a session.
        EXPECT_EQ(CallMethod<bool>(development, "BuyNewPerk", GameName("Reflexes_Central_Milestone_1"), c.forcedPerk), c.perkBought);
        EXPECT_EQ(CallMethod<int32_t>(development, "GetExperience"), c.experience);
        EXPECT_EQ(CallMethod<int32_t>(development, "GetPerkCount"), c.perkBought ? 1 : 0);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BareBase, CraftAndUpgradeRequestsAreDroppedWithALogLineInASession) {
    for (bool active : {false, true}) {
        SetActive(active);
        // Clears what the inactive pass recorded, so that the active pass sees just its own two
        // lines.
        Recording().Clear();
        Object crafting = Make("CraftingSystem");
        CallMethodVoid(crafting, "OnCraftItemRequest", Make("CraftItemRequest"));
        CallMethodVoid(crafting, "OnUpgradeItemRequest", Make("UpgradeItemRequest"));
        // Counts the requests that were carried out: both outside a session, neither inside one.
        EXPECT_EQ(CallMethod<int32_t>(crafting, "GetDoneRequests"), active ? 0 : 2);
        const std::vector<std::string> dropped = {"[strip] craft request dropped", "[strip] upgrade request dropped"};
        // Each dropped request leaves one line, in the order of the calls. Outside a session
        // nothing may be logged.
        EXPECT_EQ(Logs(), active ? dropped : std::vector<std::string>{});
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(BareBase, StashesDropPointsAndArcadeMachinesOfferNothingInASession) {
    for (bool active : {false, true}) {
        SetActive(active);
        // The same method is asked of three separate classes, since each of them has to withhold
        // its actions.
        for (const char* device : {"StashControllerPS", "DropPointControllerPS", "ArcadeMachineControllerPS"}) {
            EXPECT_EQ(CallMethod<bool>(Make(device), "GetActions"), !active) << device;
        }
        // Opening a stash by its event is a second way in, apart from the actions its controller
        // offers, so it has to be refused as well.
        EXPECT_EQ(CallMethod<bool>(Make("Stash"), "OnOpenStash", Make("OpenStash")), !active);
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
