// The main menu in a session: the automatic load into the base save, once per game start, and
// the server browser's menu item; nothing of it while the plug-in is inactive.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/added_fields.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/main_menu.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/system_requests.h"
#include "tests/scriptface/bundle_fixture.h"

namespace SessionFrame {
namespace {

using Saves = std::vector<std::string>;

// The tests read results from two places: loads that went straight to the game come from the
// engine's record, while loads kept for the login show only as calls on the network system. A case
// therefore checks both lists, so that a load taking the wrong way shows up in each.
class SessionStart : public ScriptFace::BundleScripts {
protected:
    // The menu is closed before the base fixture goes, so a test that leaves it open does not hand
    // it on to the next.
    void TearDown() override {
        Engine::CloseSingleplayerMenu();
        BundleScripts::TearDown();
    }

    // Writes the bool straight into the storage of a field that was added to the network system's
    // native type, so the cast has to match the type that field was added with.
    void SetConnected(bool connected) {
        const Engine::AddedField* field = network_->GetNativeType()->FindAddedField("FullyConnected");
        ASSERT_NE(field, nullptr);
        *static_cast<bool*>(Engine::AddedFieldValue(network_.Get(), *field)) = connected;
    }

    // The loads asked of the game since the test began.
    std::vector<Engine::SaveLoadRequest> NewLoads() const {
        // The record is copied first so that both iterators come from the same vector. It only
        // serves as a tail while the record grows and is never cut below loadsBefore_.
        std::vector<Engine::SaveLoadRequest> all = Engine::RecordedSaveLoads();
        return {all.begin() + static_cast<std::ptrdiff_t>(loadsBefore_), all.end()};
    }

    // What the plug-in was asked to keep until the login: "save N" or "checkpoint".
    std::vector<std::string> Enqueued() {
        std::vector<std::string> kept;
        // The second argument of the call is the save's slot, so slot 1 gives "save 1".
        for (const auto& call : CallsOf("NetworkGameSystem.EnqueueLoadSave")) kept.push_back("save " + call.arguments.at(1).dump());
        // Adds one "checkpoint" per recorded call, after all the saves; the result does not tell
        // in which order the two kinds were asked for.
        kept.insert(kept.end(), CallsOf("NetworkGameSystem.EnqueueLoadLastCheckpoint").size(), "checkpoint");
        return kept;
    }

    bool RootVisible() const { return Engine::SingleplayerMenuRoot()->visible; }

    // Taken anew for each test, as the fixture object is constructed per test, so loads of earlier
    // tests are not counted.
    size_t loadsBefore_ = Engine::RecordedSaveLoads().size();
};

// The slot is the save's position in the list given to the menu: in {"Autosave",
// "VantorelRP-Base"} the base save is at 1. The tests below that pass the base save alone expect
// slot 0.
constexpr Engine::SaveLoadRequest kBaseSave{.lastCheckpoint = false, .slot = 1};
constexpr Engine::SaveLoadRequest kCheckpoint{.lastCheckpoint = true, .slot = -1};

// The base save wins over the checkpoint, the checkpoint is taken when there are other saves only,
// and an empty list or a menu outside pre-game loads nothing. Being connected decides between
// loading now and enqueueing. The menu's root is hidden only when the base save is on its way.
TEST_F(SessionStart, TheMenuLoadsTheBaseSaveOrTheCheckpointNowOrOnceTheLoginIsAccepted) {
    const struct {
        const char* what;
        bool connected;
        Saves saves;
        bool preGame;
        std::vector<Engine::SaveLoadRequest> loads;
        std::vector<std::string> enqueued;
        bool rootVisible;
    } cases[] = {
        {"connected", true, {"Autosave", "VantorelRP-Base"}, true, {kBaseSave}, {}, false},
        {"before the login", false, {"Autosave", "VantorelRP-Base"}, true, {}, {"save 1"}, false},
        {"connected, no base save", true, {"Autosave", "Quicksave"}, true, {kCheckpoint}, {}, true},
        {"before the login, no base save", false, {"Autosave"}, true, {}, {"checkpoint"}, true},
        {"no saves", true, {}, true, {}, {}, true},
        {"not pre-game", true, {"VantorelRP-Base"}, false, {}, {}, true},
    };
    Load();
    for (const auto& c : cases) {
        Recording().Clear();
        // The scripts are loaded once for all cases, so the recorded calls and the baseline start
        // again here; otherwise a case would also see the loads of those before it.
        loadsBefore_ = Engine::RecordedSaveLoads().size();
        SetConnected(c.connected);
        // The menu must not be closed between cases: a close followed by an open counts as a
        // second visit, which loads nothing, as the next test shows.
        Engine::OpenSingleplayerMenu(c.saves, c.preGame);  // in place of the last, which never closed
        EXPECT_EQ(NewLoads(), c.loads) << c.what;
        EXPECT_EQ(Enqueued(), c.enqueued) << c.what;
        EXPECT_EQ(RootVisible(), c.rootVisible) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(SessionStart, ASecondVisitToTheMenuInTheSameGameLoadsNothing) {
    Load();
    SetConnected(true);
    Engine::OpenSingleplayerMenu({"VantorelRP-Base"});
    Engine::CloseSingleplayerMenu();
    Engine::OpenSingleplayerMenu({"VantorelRP-Base"});
    // One load for two visits. The visible root below belongs to the second visit, since a visit
    // that loads the base save hides it.
    EXPECT_EQ(NewLoads(), (std::vector<Engine::SaveLoadRequest>{{.lastCheckpoint = false, .slot = 0}}));
    EXPECT_TRUE(RootVisible());
}

TEST_F(SessionStart, TheMenuListsTheServerBrowserLastAsTheBuyGameAction) {
    Load();
    Engine::OpenSingleplayerMenu({});
    std::vector<Engine::MenuItem> items = Engine::SingleplayerMenuItems();
    // Makes back() valid below, and shows that the browser's item joined others instead of
    // replacing them.
    ASSERT_GT(items.size(), 1u);
    EXPECT_EQ(items.back().label, "Server-Browser");
    EXPECT_EQ(items.back().action, Engine::CName("OnBuyGame"));
    // The check of the last item alone would also pass if the browser had been added twice.
    auto browsers = std::count_if(items.begin(), items.end(), [](const Engine::MenuItem& item) { return item.label == "Server-Browser"; });
    EXPECT_EQ(browsers, 1);
}

TEST_F(SessionStart, WithoutTheServerTheMenuIsTheGamesOwnEveryTime) {
    Load(false);
    SetConnected(true);
    // Two visits, so that nothing the first one leaves behind can bring in the browser or a load
    // on the second.
    for (int visit = 0; visit < 2; ++visit) {
        Engine::OpenSingleplayerMenu({"VantorelRP-Base"});
        for (const Engine::MenuItem& item : Engine::SingleplayerMenuItems()) EXPECT_NE(item.label, "Server-Browser");
        EXPECT_TRUE(RootVisible());
        Engine::CloseSingleplayerMenu();
    }
    EXPECT_TRUE(NewLoads().empty());
    EXPECT_TRUE(Enqueued().empty());
    // The game start's automatic load is still to come once the plug-in is active.
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    Engine::OpenSingleplayerMenu({"VantorelRP-Base"});
    // NewLoads still counts from the start of the test, so this is the only load in three visits:
    // the inactive ones did not use up the one automatic load.
    EXPECT_EQ(NewLoads(), (std::vector<Engine::SaveLoadRequest>{{.lastCheckpoint = false, .slot = 0}}));
}

}  // namespace
}  // namespace SessionFrame
