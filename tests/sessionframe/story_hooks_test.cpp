// The session's frame over the game's single-player one: quick save and load, the pause menu,
// the save lock at the spawn, quest calls and the journal, each hook with the plug-in active and
// not.
#include <string>
#include <vector>

#include "platform/engine/game_menus.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/session_state.h"
#include "platform/engine/type_system.h"
#include "tests/sessionframe/session_fixture.h"

namespace SessionFrame {
namespace {


// Adds nothing to SessionScripts but a suite name of its own for these tests.
class StoryHooks : public SessionScripts {};

// Each method is run once inactive and once active, so every pair shows the game's own result next
// to the session's. The methods are called by name, without going through the key bindings, which
// the next test covers.
TEST_F(StoryHooks, QuickSaveLoadAndThePauseMenuAreTheGamesOwnOnlyWhileInactive) {
    const std::string gamesMenu = "pause menu: Resume, Save Game, Load Game, Settings, Exit to Main Menu, Close Game";
    // Against the game's menu, both save entries are gone and the way out to the main menu is
    // replaced by one that disconnects from the server.
    const std::string sessionMenu = "pause menu: Resume, Settings, Отключиться от сервера, Close Game";
    const struct {
        const char* controller;
        const char* method;
        bool active;
        std::vector<std::string> notices;
    } cases[] = {
        {"gameuiInGameMenuGameController", "HandleQuickSave", false, {"quick save"}},
        {"gameuiInGameMenuGameController", "HandleQuickSave", true, {}},
        {"gameuiInGameMenuGameController", "DelayedHandleQuickLoad", false, {"quick load"}},
        {"gameuiInGameMenuGameController", "DelayedHandleQuickLoad", true, {}},
        {"PauseMenuGameController", "PopulateMenuItemList", false, {gamesMenu}},
        {"PauseMenuGameController", "PopulateMenuItemList", true, {sessionMenu}},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        // Notices pile up until cleared, and the comparison is with the whole list, so without
        // this a case would also see what the previous one announced.
        Engine::ClearGameNotices();
        Object controller = Controller(c.controller);
        ASSERT_TRUE(controller) << c.controller;
        CallMethodVoid(controller, c.method);
        EXPECT_EQ(Engine::GameNotices(), c.notices) << c.method << (c.active ? " active" : " inactive");
    }
    EXPECT_EQ(Errors(), "");
}

// Tells a bound key from a key that does something: 0x74 stays bound in a session, yet quick save
// announces nothing. 0x41 shows that an unbound key gives false and no notice.
TEST_F(StoryHooks, TheGamesKeysReachQuickSaveQuickLoadAndThePauseMenu) {
    const struct {
        int32_t key;
        bool active;
        bool bound;
        std::vector<std::string> notices;
    } cases[] = {
        {0x74, false, true, {"quick save"}},
        {0x74, true, true, {}},
        {0x78, false, true, {"quick load"}},
        {0x1B, true, true, {"pause menu: Resume, Settings, Отключиться от сервера, Close Game"}},
        {0x41, false, false, {}},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Engine::ClearGameNotices();
        // The return value says only whether the key is bound; whether the game's own action ran
        // is read from the notices.
        EXPECT_EQ(Engine::PressGameKey(c.key), c.bound) << c.key;
        EXPECT_EQ(Engine::GameNotices(), c.notices) << c.key << (c.active ? " active" : " inactive");
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(StoryHooks, TheSpawnedPlayerLocksSavingOnlyInASession) {
    // Inactive comes first, so a lock left over from the active round cannot be mistaken for one
    // set outside a session.
    for (bool active : {false, true}) {
        SetActive(active);
        Engine::SpawnLocalPlayer({0x51}, {0, 0, 0, 1});
        // Compares the whole list, so a second lock or one under another name fails as well.
        EXPECT_EQ(Engine::SaveLocks(), active ? std::vector<std::string>{"VantorelRP"} : std::vector<std::string>{})
            << (active ? "active" : "inactive");
        Engine::RemoveLocalPlayer();
    }
    EXPECT_EQ(Errors(), "");
}

// In a session a call is dropped when its phase is incoming or start, the player did not trigger
// it and the caller is not the player, written "player" or "Player". The cases from the third on
// each break one of these conditions, and the call then stays.
TEST_F(StoryHooks, OnlyAQuestCallThatRingsIsDroppedInASession) {
    // Unscoped, so that the values convert to the int32_t the request's field holds; they count up
    // from 0, which makes kIncoming 1 and kStart 2.
    enum Phase { kUndefined, kIncoming, kStart, kEnd };
    const struct {
        const char* caller;
        int32_t phase;
        bool playerTriggered;
        bool active;
        const char* ringing;  // the phone's caller afterwards ("None": none)
    } cases[] = {
        {"panam", kIncoming, false, true, "None"},
        {"panam", kStart, false, true, "None"},
        {"panam", kIncoming, true, true, "panam"},
        {"player", kStart, false, true, "player"},
        {"Player", kIncoming, false, true, "Player"},
        {"panam", kIncoming, false, false, "panam"},
        {"panam", kUndefined, false, true, "panam"},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        // A new phone for each case, so that the caller of an earlier one cannot still be ringing.
        Object phone = Make("PhoneSystem");
        Object request = Make("TriggerCallRequest");
        ASSERT_TRUE(phone && request);
        // The request's fields are reached through the offsets of its script type. The type in
        // each cast must be the property's own, or the write would spill over into its neighbours
        // or leave part of the field unset.
        auto* type = request->GetType();
        *reinterpret_cast<Engine::CName*>(reinterpret_cast<char*>(request.Get()) + type->FindProperty("caller")->offset) =
            Engine::NamePool::Add(c.caller);
        *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(request.Get()) + type->FindProperty("callPhase")->offset) = c.phase;
        *reinterpret_cast<bool*>(reinterpret_cast<char*>(request.Get()) + type->FindProperty("isPlayerTriggered")->offset) =
            c.playerTriggered;
        // In a session the world rules take every call before the story's filter: the filter alone.
        if (c.active) {
            // The filter answers true for a call to drop, which the table writes as "None". So
            // "panam" with kStart expects true, and "panam" with kUndefined expects false.
            EXPECT_EQ(CallGlobal<bool>("Vantorel.Story.VantorelIsQuestCall", request), std::string(c.ringing) == "None")
                << c.caller << " phase " << c.phase << (c.playerTriggered ? " by the player" : "");
            continue;
        }
        // Only the inactive case gets here, and it goes the whole way: the call is triggered and
        // the phone must then name "panam" as its caller.
        CallMethodVoid(phone, "OnTriggerCall", request);
        EXPECT_EQ(Engine::NamePool::Text(CallMethod<Engine::CName>(phone, "GetActiveCaller")), c.ringing)
            << c.caller << " phase " << c.phase << (c.playerTriggered ? " by the player" : "");
    }
    EXPECT_EQ(Errors(), "");
}

// The class name in the update decides: a quest update in a session untracks the entry and shows
// nothing, a codex update keeps both the tracking and the notice, and outside a session the quest
// update does too.
TEST_F(StoryHooks, QuestUpdatesUntrackTheJournalSilentlyInASession) {
    const struct {
        const char* update;
        bool active;
        bool tracked;  // afterwards
        int32_t notices;
    } cases[] = {
        {"gameJournalQuest", true, false, 0},
        {"gameJournalCodexEntry", true, true, 1},
        {"gameJournalQuest", false, true, 1},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Object journal = CallStatic<Object>("GameInstance", "GetJournalManager", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        ASSERT_TRUE(journal);
        // Tracks an entry anew in each case; otherwise an empty result could be left from the
        // untracking of the case before.
        CallMethodVoid(journal, "TrackEntry", Make("gameJournalQuest"));
        Object queue = Controller("JournalNotificationQueue");
        CallMethod<bool>(queue, "OnJournalUpdate", uint32_t{7}, Engine::NamePool::Add(c.update));
        EXPECT_EQ(static_cast<bool>(CallMethod<Object>(journal, "GetTrackedEntry")), c.tracked) << c.update;
        // The counts are per case: the third expects 1 although the second has already shown one,
        // so notices must not carry over between queues.
        EXPECT_EQ(CallMethod<int32_t>(queue, "GetShownNotices"), c.notices) << c.update;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(StoryHooks, ThePlayersArrivalUntracksTheJournalInASession) {
    for (bool active : {false, true}) {
        SetActive(active);
        Object journal = CallStatic<Object>("GameInstance", "GetJournalManager", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        CallMethodVoid(journal, "TrackEntry", Make("gameJournalQuest"));
        // The player handed over is an empty handle, so the untracking must not depend on reading
        // anything from it.
        CallMethod<bool>(Controller("JournalNotificationQueue"), "OnPlayerAttach", Object());
        // The entry was tracked just before, so it is gone exactly when the plug-in is active.
        EXPECT_EQ(static_cast<bool>(CallMethod<Object>(journal, "GetTrackedEntry")), !active);
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
