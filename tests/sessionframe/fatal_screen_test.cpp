// The fatal screen after a disconnect: the reason's text, the popup queued to the UI system and
// open once it attached, queued anew only after 6 s, its layout, and its one way out.
#include <string>
#include <vector>

#include "platform/engine/game_instance.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/type_system.h"
#include "tests/scriptface/bundle_fixture.h"
#include "tests/sessionframe/ink_lines.h"

namespace SessionFrame {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Object = Handle<IScriptable>;

constexpr const char* kFatalSystem = "Vantorel.Network.Managers.VantorelFatalSystem";
// Twelve of these frames make the 6 s after which the popup may be queued anew. Half a second also
// adds up exactly in floating point, so a test can stop on the limit itself.
constexpr double kFrame = 0.5;

class FatalScreen : public ScriptFace::BundleScripts {
protected:
    void SetUp() override {
        BundleScripts::SetUp();
        Load();
    }

    // Reports the disconnect to the scripts and returns whether the screen is open. The call acts
    // as well as asks: with no popup attached or waiting it queues one and still answers false.
    bool Disconnected(const std::string& reason = "@lost") { return CallNet<bool>("OnFatalDisconnect", reason); }

    // The popup attached last, or an empty handle when none is, which the tests check before they
    // read its widgets.
    Handle<Engine::InkPopup> TopPopup() {
        std::vector<Handle<Engine::InkPopup>> popups = Engine::AttachedPopups();
        return popups.empty() ? Handle<Engine::InkPopup>() : popups.back();
    }

    // The popup of the reason, attached.
    Handle<Engine::InkPopup> OpenScreen(const std::string& reason) {
        // The answer is dropped because this first call can only queue the popup and so returns
        // false. The frame after it is what attaches the popup.
        Disconnected(reason);
        RunFrames(1, kFrame);
        return TopPopup();
    }
};

TEST_F(FatalScreen, EachReasonHasItsTextAndAKickShowsTheServersOwn) {
    // A reason that starts with "@" and is known here becomes a fixed sentence. The last case has
    // no "@" and comes back unchanged, which is how the server's own kick text reaches the player.
    const std::pair<const char*, const char*> cases[] = {
        {"@noconn", "Нет связи с сервером."},
        {"@lost", "Соединение с сервером потеряно."},
        {"@auth", "Вход отклонён: сессия недействительна или аккаунт заблокирован. Войдите заново через лаунчер Vantorel."},
        {"@full", "Сервер заполнен, попробуйте позже."},
        {"@version", "Версия игры устарела: обновите мод через лаунчер Vantorel."},
        {"Вы кикнуты: AFK", "Вы кикнуты: AFK"},
    };
    for (const auto& [reason, text] : cases) {
        EXPECT_EQ(CallStatic<Engine::String>(kFatalSystem, "Text", Engine::String(reason)), text) << reason;
    }
}

TEST_F(FatalScreen, TheScreenIsOpenOnceThePopupAttachedAtTheNextFrame) {
    EXPECT_FALSE(Disconnected());
    EXPECT_FALSE(TopPopup());
    // This second call comes before any frame has run, so the first popup is still waiting. It
    // must not queue another, which the count of one at the end proves.
    EXPECT_FALSE(Disconnected()) << "queued, not yet shown";
    RunFrames(1, kFrame);
    ASSERT_TRUE(TopPopup());
    EXPECT_TRUE(Disconnected());
    EXPECT_EQ(Engine::AttachedPopups().size(), 1u) << "queued once";
}

TEST_F(FatalScreen, APopupTheUISystemDidNotShowIsQueuedAgainOnlyAfterMoreThanSixSeconds) {
    // With the popup manager down, the queued event is lost in the next frame, so the scripts
    // believe a popup is on its way that never attaches.
    Engine::SetCustomPopupManagerReady(false);
    EXPECT_FALSE(Disconnected());
    RunFrames(1, kFrame);  // dropped: the popup manager is not up
    Engine::SetCustomPopupManagerReady(true);
    // One frame has run since the queueing, so these make 12 x 0.5 s = 6.0 s. The call that
    // follows falls exactly on the limit and must still wait.
    RunFrames(11, kFrame);  // 6.0 s after the queueing
    EXPECT_FALSE(Disconnected());
    RunFrames(1, kFrame);
    EXPECT_FALSE(TopPopup()) << "nothing queued at exactly 6 s";
    // Now 6.5 s have passed, so this call queues a new popup. It answers false like a first call,
    // and the next frame attaches the popup.
    EXPECT_FALSE(Disconnected());
    RunFrames(1, kFrame);
    EXPECT_TRUE(TopPopup());
    EXPECT_TRUE(Disconnected());
}

TEST_F(FatalScreen, ThePopupShadesTheScreenAndCentresItsPanelWithTheReasonTheHintAndTheQuitButton) {
    Handle<Engine::InkPopup> popup = OpenScreen("@full");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(CallMethod<bool>(Object(popup), "UseCursor"));
    EXPECT_TRUE(CallMethod<bool>(Object(popup), "IsBlocking"));
    EXPECT_FALSE(CallMethod<bool>(Object(popup), "UseVignette"));
    Engine::InkCompoundWidget& root = popup->Container();
    EXPECT_EQ(InkLine(root), "canvas rgba(1,1,1,1) @1 fill");
    std::vector<std::string> screen = ChildLines(root);
    ASSERT_EQ(screen.size(), 2u);
    // The shade comes first, so the panel is drawn over it. The panel is centred on the 3840x2160
    // canvas: 1020 + 1800 + 1020 = 3840 and 700 + 760 + 700 = 2160.
    EXPECT_EQ(screen[0], "rect Ink @0.92 at 0,0 3840x2160");
    EXPECT_EQ(screen[1], "canvas rgba(1,1,1,1) @1 at 1020,700 1800x760");
    auto* panel = AsCompound(Object(root.children[1]));
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> lines = ChildLines(*panel);
    // The popup's own three follow the panel's seven at indexes 7, 8 and 9: the reason, the hint
    // and the button. A widget added to the panel's frame would shift these indexes.
    ASSERT_EQ(lines.size(), 10u) << "the panel's seven, then the popup's three";
    EXPECT_EQ(lines[3], "text \"Связь прервана\" 44 Semi-Bold upper left Red @1 at 50,28 1700x56");
    EXPECT_EQ(lines[5], "text \"NETWATCH  LINK TERMINATED\" 18 Medium upper right Red @0.6 at 1280,10 480x24");
    EXPECT_EQ(lines[7], "text \"Сервер заполнен, попробуйте позже.\" 44 Medium as-written left Cyan @1 at 50,140 1700x360");
    EXPECT_EQ(lines[8],
              "text \"Продолжить игру без сервера нельзя. Перезапустите игру через лаунчер Vantorel.\" 30 Medium as-written left "
              "Grey @1 at 50,500 1700x60");
    // Wrapping at the full width of the text's box keeps a long kick text from the server inside
    // the panel.
    EXPECT_EQ(static_cast<Engine::InkText*>(panel->children[7].Get())->wrappingWidth, 1700.0f);
    Engine::InkWidget& button = *panel->children[9].Get();
    EXPECT_EQ(button.name, Engine::CName("quit"));
    // The button ends at 1230 + 520 = 1750, the same right edge as the texts, which start at 50
    // and are 1700 wide. Its top at 600 leaves 40 below the hint, which ends at 500 + 60.
    EXPECT_EQ(button.margin.left, 1230.0f);
    EXPECT_EQ(button.margin.top, 600.0f);
    EXPECT_EQ(button.size.X, 520.0f);
    auto* label = dynamic_cast<Engine::InkText*>(AsCompound(Object(panel->children[9]))->children.at(0).Get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Выйти");
}

TEST_F(FatalScreen, EscapeClosesAPlainPopupButNotTheFatalScreen) {
    ASSERT_TRUE(OpenScreen("@lost"));
    for (const char* action : {"cancel", "back"}) {
        // The release answers true here and for the plain popup below alike, so the number of
        // attached popups is what tells whether one closed.
        EXPECT_TRUE(Engine::ReleaseUiAction(action));
        EXPECT_EQ(Engine::AttachedPopups().size(), 1u) << action;
        EXPECT_TRUE(Disconnected()) << action;
    }
    // The library's own popup leaves on the same action.
    Object plain(Engine::TypeSystem::Get().GetClass("InGamePopup")->CreateInstance());
    // The plain popup is wrapped in a show event and queued to the UI system, so it too attaches
    // in the next frame, on top of the fatal screen.
    Object show = CallStatic<Object>("ShowCustomPopupEvent", "Create", plain);
    Engine::Class* uiClass = Engine::TypeSystem::Get().GetClass("gameuiUISystem");
    CallMethodVoid(Object(Engine::CurrentGameInstance()->GetSystem(uiClass)), "QueueEvent", show);
    RunFrames(1, kFrame);
    ASSERT_EQ(Engine::AttachedPopups().size(), 2u);
    EXPECT_TRUE(Engine::ReleaseUiAction("cancel"));
    // The count falls from two to one, and the true answer after it shows that the popup left is
    // the fatal screen.
    EXPECT_EQ(Engine::AttachedPopups().size(), 1u);
    EXPECT_TRUE(Disconnected());
}

TEST_F(FatalScreen, AClickOnQuitEndsTheGameThroughThePlugin) {
    EXPECT_FALSE(Engine::FindVisibleWidget(Engine::CName("quit"))) << "not on screen before it attached";
    ASSERT_TRUE(OpenScreen("@auth"));
    Handle<Engine::InkWidget> quit = Engine::FindVisibleWidget(Engine::CName("quit"));
    ASSERT_TRUE(quit);
    // No quit call may precede the click, so that the one counted afterwards can come from nothing
    // but the button.
    EXPECT_TRUE(CallsOf("NetworkGameSystem.QuitGame").empty());
    Engine::Click(*quit.Get());
    EXPECT_EQ(CallsOf("NetworkGameSystem.QuitGame").size(), 1u);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
