/*
 * Runs popups through a started engine and a real game instance, queueing them by script calls and
 * letting BeginFrame attach them. The cases cover the order of attachment, closing by UI actions,
 * the search for visible widgets, the log of game contexts and what is left after a game instance
 * ends. The popups are plain InGamePopup objects, so closing follows the engine's default action.
 * Popup state is shared by the whole process, which is why each test starts and stops the engine
 * around itself.
 */
#include "platform/engine/ink_popups.h"

#include <gtest/gtest.h>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/memory.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

class InkPopups : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
    }
    void TearDown() override { StopEngine(); }

    // Queued as the scripts queue it: the custom-popup event to the UI system.
    static Handle<InkPopup> Queue() {
        Handle<IScriptable> popup(TypeSystem::Get().GetClass("InGamePopup")->CreateInstance());
        Handle<IScriptable> event;
        // Create returns its event through this argument, which refers to the local handle; event
        // is therefore filled once the call is done, and can be passed on to QueueEvent below.
        ScriptArgument out = Arg(event);
        ScriptArgument given = Arg(popup);
        EXPECT_TRUE(CallStatic(&ExecuteFunction, CName("ShowCustomPopupEvent"), CName("Create"), &out, {&given, 1}));
        Handle<IScriptable> ui(CurrentGameInstance()->GetSystem(TypeSystem::Get().GetClass("gameuiUISystem")));
        ScriptArgument queued = Arg(event);
        EXPECT_TRUE(CallMethod(&ExecuteFunction, ui.Get(), CName("QueueEvent"), nullptr, {&queued, 1}));
        return Handle<InkPopup>(static_cast<InkPopup*>(popup.Get()));
    }

    // A widget of that name in the parent.
    static Handle<InkWidget> Named(InkCompoundWidget& parent, const char* name) {
        // A compound widget, so that the result can serve as a parent in turn, as "row" does in
        // the search test.
        Handle<InkWidget> widget = MakeHandle<InkCompoundWidget>();
        widget->name = CName(name);
        widget->Reparent(&parent);
        return widget;
    }
};

// Two popups are queued in separate frames to check the stacking order. A third is queued while
// the manager is down, and one more frame after the manager is back shows that it was discarded
// and not merely delayed.
TEST_F(InkPopups, AQueuedPopupAttachesAtTheNextFrameOnTopUnlessThePopupManagerIsDown) {
    Handle<InkPopup> first = Queue();
    EXPECT_FALSE(first->attached);
    BeginFrame(0.1);
    Handle<InkPopup> second = Queue();
    BeginFrame(0.1);
    ASSERT_EQ(AttachedPopups().size(), 2u);
    EXPECT_EQ(AttachedPopups().back().Get(), second.Get());
    SetCustomPopupManagerReady(false);
    Handle<InkPopup> dropped = Queue();
    BeginFrame(0.1);
    EXPECT_FALSE(dropped->attached);
    SetCustomPopupManagerReady(true);
    BeginFrame(0.1);
    EXPECT_FALSE(dropped->attached) << "the UI system forgot it";
    EXPECT_EQ(AttachedPopups().size(), 2u);
}

TEST_F(InkPopups, CancelAndBackCloseTheTopmostPopupAndOtherActionsDoNot) {
    EXPECT_FALSE(ReleaseUiAction("cancel")) << "no popup";
    Handle<InkPopup> bottom = Queue();
    Handle<InkPopup> top = Queue();
    BeginFrame(0.1);
    // The call answers true because a popup received the action, yet both popups stay open.
    EXPECT_TRUE(ReleaseUiAction("select"));
    EXPECT_EQ(AttachedPopups().size(), 2u);
    // Closes only the top popup; the "cancel" after it then reaches the one below.
    EXPECT_TRUE(ReleaseUiAction("back"));
    EXPECT_FALSE(top->attached);
    EXPECT_TRUE(bottom->attached);
    EXPECT_TRUE(ReleaseUiAction("cancel"));
    EXPECT_TRUE(AttachedPopups().empty());
}

// Puts the same name in three places and hides them one after another, so that each search has to
// fall through to the next: top popup, bottom popup, screen, none.
TEST_F(InkPopups, TheVisibleWidgetOfANameIsFoundInTheTopmostPopupFirstThenInTheScreens) {
    Handle<InkPopup> bottom = Queue();
    Handle<InkPopup> top = Queue();
    BeginFrame(0.1);
    Handle<InkWidget> inBottom = Named(bottom->Container(), "ok");
    // Nested one level down in "row", so the search has to go deeper than the container's direct
    // children.
    Handle<InkWidget> inTop = Named(*static_cast<InkCompoundWidget*>(Named(top->Container(), "row").Get()), "ok");
    Handle<InkWidget> screen = MakeHandle<InkCompoundWidget>();
    Handle<InkWidget> onScreen = Named(*static_cast<InkCompoundWidget*>(screen.Get()), "ok");
    Handle<InkWidget> screens[] = {screen};
    EXPECT_EQ(FindVisibleWidget(CName("ok"), screens).Get(), inTop.Get());
    // Hides "row" and not the "ok" widget itself, which stays marked visible.
    inTop->parent.Lock()->visible = false;
    EXPECT_EQ(FindVisibleWidget(CName("ok"), screens).Get(), inBottom.Get()) << "a hidden parent hides it";
    bottom->Container().visible = false;
    EXPECT_EQ(FindVisibleWidget(CName("ok"), screens).Get(), onScreen.Get());
    screen->visible = false;
    EXPECT_FALSE(FindVisibleWidget(CName("ok"), screens));
    EXPECT_FALSE(FindVisibleWidget(CName("nothing"), screens));
}

TEST_F(InkPopups, TheUiSystemKeepsThePushedAndPoppedContextsInOrderUntilTheGameEnds) {
    Handle<IScriptable> ui(CurrentGameInstance()->GetSystem(TypeSystem::Get().GetClass("gameuiUISystem")));
    auto change = [&](const char* method, int32_t context) {
        // The argument is built by hand because the parameter is an enumeration: the script type
        // is looked up by name and the value is passed as a 32-bit integer.
        ScriptArgument given{TypeSystem::Get().ResolveTypeName("UIGameContext"), &context};
        EXPECT_TRUE(CallMethod(&ExecuteFunction, ui.Get(), CName(method), nullptr, {&given, 1}));
    };
    change("PushGameContext", 7);
    // Context 2 is pushed and then popped, yet three entries are expected, since a pop does not
    // cancel the push before it.
    change("PushGameContext", 2);
    change("PopGameContext", 2);
    std::vector<GameContextChange> changes = GameContextChanges();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_TRUE(changes[0].pushed && changes[0].context == 7);
    EXPECT_TRUE(changes[1].pushed && changes[1].context == 2);
    EXPECT_TRUE(!changes[2].pushed && changes[2].context == 2);
    DestroyGameInstance();
    EXPECT_TRUE(GameContextChanges().empty());
    // Gives TearDown a running game instance again, as the other tests leave it.
    CreateGameInstance();
}

TEST_F(InkPopups, AGameThatEndsDropsItsPopups) {
    Queue();
    BeginFrame(0.1);
    // Left in the queue on purpose, so that the game ends with one popup attached and one still
    // waiting.
    Queue();
    DestroyGameInstance();
    EXPECT_TRUE(AttachedPopups().empty());
    CreateGameInstance();
    // A leftover queue entry would attach in this frame, so the check after it covers the queue as
    // well as the attached list.
    BeginFrame(0.1);
    EXPECT_TRUE(AttachedPopups().empty()) << "nor is the queued one shown in the next game";
}

}  // namespace
}  // namespace Engine
