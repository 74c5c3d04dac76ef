// The chat keys of the RP core as the game's input hands them over: Enter opening the ink box or
// the page chat, sending and closing, the guards on the releases of the Enter that toggled a chat,
// the rules that keep the chat shut, and Page Up and Down paging the history.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/input_callbacks.h"
#include "tests/sessionframe/rp_core_fixture.h"

namespace SessionFrame {
namespace {

using Lines = std::vector<std::string>;

constexpr int32_t kEnter = 13;
constexpr int32_t kPageUp = 33;
constexpr int32_t kPageDown = 34;
constexpr double kFrame = 0.05;

const Lines kBoxOpened = {"hud box set"};

class RpChatKeys : public RpCore {
protected:
    void SetUp() override {
        RpCore::SetUp();
        LoadRp();
        Ready();
    }

    // A played character, no page, no staff, no menu; past the first quarter second.
    void Ready() {
        for (const char* answer : {"TestChatOnPage", "TestChatPageOpen", "TestChatStaff", "TestChatAdminMenu", "VantorelUI_IsFocused"}) {
            Answer(answer, false);
        }
        Answer("TestChatPlaying", true);
        Program("TestChatReplyId", ScriptVM::Answer::Value(0));
        Program("TestChatText", ScriptVM::Answer::Value(""));
        Wait(1.0);
        Recording().Clear();
    }

    void Release(int32_t key) { Engine::RaiseKeyInput(key, false); }
    // The page chat a key opened closes again, the keys' timing untouched.
    void PageChatGone() { CallMethodVoid(rp_, "TestPageChatGone"); }
    void Press(int32_t key) { Engine::RaiseKeyInput(key, true); }
    void Wait(double seconds) { RunFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }

    void Typed(const std::string& text, int32_t replyId) {
        Program("TestChatText", ScriptVM::Answer::Value(text));
        Program("TestChatReplyId", ScriptVM::Answer::Value(replyId));
    }

    // The ink box on screen once the frame after the Enter attached it.
    bool BoxShown() {
        for (const Engine::Handle<Engine::InkPopup>& popup : Engine::AttachedPopups()) {
            if (popup->GetType()->Name().ends_with("VantorelRpChat")) return true;
        }
        return false;
    }

    void OpenBox() {
        Release(kEnter);
        ASSERT_EQ(Take(), kBoxOpened);
        RunFrames(1, kFrame);
        ASSERT_TRUE(BoxShown());
    }
};

TEST_F(RpChatKeys, TheReleaseOfEnterOpensTheInkBox) {
    Press(kEnter);
    RunFrames(1, kFrame);
    EXPECT_EQ(Take(), Lines{}) << "a press is not the chat's";
    EXPECT_FALSE(BoxShown());
    Release(kEnter);
    EXPECT_EQ(Take(), kBoxOpened);
    RunFrames(1, kFrame);
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(Errors(), "");
}

TEST_F(RpChatKeys, EnterSendsTheTypedTextWithTheReplyAndClosesTheBox) {
    const struct {
        const char* text;
        int32_t replyId;
        Lines reached;
    } cases[] = {
        {"привет", 0, {"box text cleared", "hud box gone", "sent CMD|/say привет"}},
        {"да", 42, {"box text cleared", "hud box gone", "sent CMD|/r 42 /say да"}},
        {"", 7, {"box text cleared", "hud box gone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("typed '") + c.text + "'");
        OpenBox();
        Wait(0.5);
        Typed(c.text, c.replyId);
        Release(kEnter);
        EXPECT_EQ(Take(), c.reached);
        EXPECT_FALSE(BoxShown());
        Wait(0.5);
    }
    EXPECT_EQ(Errors(), "");
}

// The release of the Enter that opened or closed the box arrives within a quarter second.
TEST_F(RpChatKeys, EnterWithinAQuarterSecondOfTheToggleIsIgnored) {
    Typed("привет", 0);
    OpenBox();  // and a frame
    Wait(0.15);
    Release(kEnter);
    EXPECT_EQ(Take(), Lines{}) << "still the opening Enter";
    EXPECT_TRUE(BoxShown());
    Wait(0.1);
    Release(kEnter);
    EXPECT_EQ(Take(), (Lines{"box text cleared", "hud box gone", "sent CMD|/say привет"}));

    Wait(0.2);
    Release(kEnter);
    RunFrames(1, kFrame);
    EXPECT_EQ(Take(), Lines{}) << "still the sending Enter";
    EXPECT_FALSE(BoxShown());
    Wait(0.1);
    Release(kEnter);
    EXPECT_EQ(Take(), kBoxOpened);
    EXPECT_EQ(Errors(), "");
}

TEST_F(RpChatKeys, WhileThePageDrawsTheChatEnterOpensThePageChatWithTheStaffFlag) {
    Answer("TestChatOnPage", true);
    for (bool staff : {false, true}) {
        Answer("TestChatStaff", staff);
        Release(kEnter);
        RunFrames(1, kFrame);
        EXPECT_EQ(Take(), Lines{std::string("page chat open, staff ") + (staff ? "yes" : "no")});
        EXPECT_FALSE(BoxShown());
        PageChatGone();
        Wait(0.5);
    }
    EXPECT_EQ(Errors(), "");
}

// The page closed its chat (a send, as the bridge reports it); the release of that Enter comes
// once the page gave the keyboard back, and is checked once.
TEST_F(RpChatKeys, TheFirstEnterWithinOneAndAHalfSecondsOfAPageToggleIsIgnored) {
    Answer("TestChatOnPage", true);
    CallMethodVoid(rp_, "MarkChatToggled");
    Wait(1.0);
    Release(kEnter);
    EXPECT_EQ(Take(), Lines{}) << "the sending Enter";
    Release(kEnter);
    EXPECT_EQ(Take(), Lines{"page chat open, staff no"}) << "the next Enter is the player's";
    PageChatGone();

    Wait(0.5);
    CallMethodVoid(rp_, "MarkChatToggled");
    Wait(1.6);
    Release(kEnter);
    EXPECT_EQ(Take(), Lines{"page chat open, staff no"}) << "later than the sending Enter's release";
    EXPECT_EQ(Errors(), "");
}

TEST_F(RpChatKeys, TheChatStaysShutWhileARuleSaysSo) {
    using Toggle = std::function<void(bool)>;
    const Engine::Vector4 at{10, 20, 30, 1};
    const struct {
        const char* rule;
        bool onPage;
        Toggle set;
    } cases[] = {
        {"the page chat is open", true, [this](bool on) { Answer("TestChatPageOpen", on); }},
        {"the admin menu is open", false, [this](bool on) { Answer("TestChatAdminMenu", on); }},
        {"the admin menu is open", true, [this](bool on) { Answer("TestChatAdminMenu", on); }},
        {"the page holds the focus", true, [this](bool on) { Answer("VantorelUI_IsFocused", on); }},
        {"the popup manager is not up", false, [](bool on) { Engine::SetCustomPopupManagerReady(!on); }},
        {"no character is played", false, [this](bool on) { Answer("TestChatPlaying", !on); }},
        {"no character is played", true, [this](bool on) { Answer("TestChatPlaying", !on); }},
        {"there is no player", false,
         [at](bool on) { on ? Engine::RemoveLocalPlayer() : void(Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, at)); }},
        {"there is no player", true,
         [at](bool on) { on ? Engine::RemoveLocalPlayer() : void(Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, at)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + (c.onPage ? ", on the page" : ", in ink"));
        Answer("TestChatOnPage", c.onPage);
        c.set(true);
        Release(kEnter);
        RunFrames(1, kFrame);
        EXPECT_EQ(Take(), Lines{});
        EXPECT_FALSE(BoxShown());

        c.set(false);
        Release(kEnter);
        RunFrames(1, kFrame);
        EXPECT_EQ(Take(), c.onPage ? Lines{"page chat open, staff no"} : kBoxOpened) << "the rule was what kept it shut";
        Engine::ReleaseUiAction("cancel");
        PageChatGone();
        Take();
        Wait(0.5);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(RpChatKeys, PageUpAndPageDownPageTheOpenBoxsHistoryByFiveLines) {
    Release(kPageUp);
    EXPECT_EQ(Take(), Lines{}) << "no box to page";
    OpenBox();
    Press(kPageUp);
    Release(kPageUp);
    Release(kPageUp);
    Release(kPageDown);
    EXPECT_EQ(Take(), (Lines{"hud scroll 5", "hud scroll 5", "hud scroll -5"}));
    EXPECT_TRUE(BoxShown()) << "paging keeps the box";
    EXPECT_EQ(Errors(), "");
}

// Escape closes the box as the game closes a popup; the RP system lets it go and Enter opens anew.
TEST_F(RpChatKeys, ABoxTheGameClosedIsLetGo) {
    OpenBox();
    ASSERT_TRUE(Engine::ReleaseUiAction("cancel"));
    EXPECT_EQ(Take(), Lines{"hud box gone"});
    EXPECT_FALSE(BoxShown());
    Wait(0.5);
    OpenBox();
    EXPECT_EQ(Errors(), "");
}

// The popup manager went down between the Enter and the next frame: the UI system dropped the box
// unseen, and Enter still closes it so that the chat can open again.
TEST_F(RpChatKeys, ABoxTheUISystemNeverShowedClosesOnEnter) {
    Release(kEnter);
    EXPECT_EQ(Take(), kBoxOpened);
    Engine::SetCustomPopupManagerReady(false);
    RunFrames(1, kFrame);
    Engine::SetCustomPopupManagerReady(true);
    EXPECT_FALSE(BoxShown()) << "dropped";
    Wait(0.5);
    Release(kEnter);
    EXPECT_EQ(Take(), (Lines{"box text cleared", "hud box gone"}));
    Wait(0.5);
    OpenBox();
    EXPECT_EQ(Errors(), "");
}

TEST_F(RpChatKeys, NoKeyIsHeardWhileThePlugInIsInactive) {
    Reload(false);
    Ready();
    Release(kEnter);
    RunFrames(1, kFrame);
    EXPECT_EQ(Take(), Lines{});
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame
