// Server messages and notifications of the RP core: the chat line, the page's toast, the game's
// on-screen message, the admin panel that takes a message, and the echo of the next message.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/notifications.h"
#include "tests/sessionframe/rp_core_fixture.h"

namespace SessionFrame {
namespace {

using Lines = std::vector<std::string>;

// Flattens the game's on-screen message into one comparable string, such as "shown 6.0 Дом
// куплен", or "none" when there is no message.
std::string OnScreen() {
    std::optional<Engine::SimpleScreenMessage> message = Engine::OnscreenMessage();
    if (!message) return "none";
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.1f", message->duration);
    return std::string(message->isShown ? "shown " : "hidden ") + seconds + " " + message->message;
}

// Loads nothing by itself: each test calls Reload or LoadRp, since whether the plug-in is active
// differs per case.
class RpMessages : public RpCore {};

TEST_F(RpMessages, AMessageGoesToThePanelTheChatOrTheScreen) {
    // The panel is asked first and ends the matter when it takes the message, active or not.
    // Otherwise an active plug-in writes a chat line, and an inactive one shows the text on screen
    // for 6 seconds.
    const struct {
        bool active;  // with the chat and the HUD page bridge
        bool menuTakes;
        Lines reached;
        const char* onScreen;
    } cases[] = {
        {true, false, {"chat line server Дом куплен"}, "none"},
        {true, true, {}, "none"},
        {false, false, {}, "shown 6.0 Дом куплен"},
        {false, true, {}, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.active ? "active" : "inactive") + (c.menuTakes ? ", the panel takes it" : ""));
        // Reload comes before the answer is programmed, because LoadRp sets TestMenuTakes back to
        // false.
        Reload(c.active);
        Answer("TestMenuTakes", c.menuTakes);
        Message("Дом куплен");
        EXPECT_EQ(Take(), c.reached);
        EXPECT_EQ(OnScreen(), c.onScreen);
        EXPECT_EQ(Errors(), "");
    }
}

TEST_F(RpMessages, ANotificationIsThePagesToastElseTheGamesOnScreenMessage) {
    // In the second row the page is offered the toast and declines, so the text shows up both in
    // the notes and on screen. An inactive plug-in does not ask the page.
    const struct {
        bool active;
        bool pageShows;
        Lines reached;
        const char* onScreen;
    } cases[] = {
        {true, true, {"toast 3.5 Сохранено"}, "none"},
        {true, false, {"toast 3.5 Сохранено"}, "shown 3.5 Сохранено"},
        {false, false, {}, "shown 3.5 Сохранено"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.active ? "active" : "inactive") + (c.pageShows ? ", the page shows it" : ""));
        Reload(c.active);
        Answer("TestPageToast", c.pageShows);
        CallMethodVoid(rp_, "Notify", Engine::String("Сохранено"), 3.5f);
        EXPECT_EQ(Take(), c.reached);
        EXPECT_EQ(OnScreen(), c.onScreen);
    }
}

// The echo covers the next message within its time only, and only that one.
TEST_F(RpMessages, TheNextMessageWithinTheEchoTimeIsAlsoANotification) {
    LoadRp();
    CallMethodVoid(rp_, "EchoNextMessage", 5.0f);
    // 40 frames of 0.1 s make 4 s, inside the 5 s of the echo. LoadRp left the page declining
    // toasts, hence the on-screen message as well.
    RunFrames(40, 0.1);
    Message("Готово");
    EXPECT_EQ(Take(), (Lines{"toast 6.0 Готово", "chat line server Готово"}));
    EXPECT_EQ(OnScreen(), "shown 6.0 Готово");
    // Now 4.5 s in, so the missing toast below comes from the echo being used up, not from its
    // time running out.
    RunFrames(5, 0.1);
    Message("Ещё");
    EXPECT_EQ(Take(), Lines{"chat line server Ещё"}) << "still within the time, but no longer the next message";

    CallMethodVoid(rp_, "EchoNextMessage", 5.0f);
    // 6 s, past the echo's 5.
    RunFrames(60, 0.1);
    Message("Поздно");
    EXPECT_EQ(Take(), Lines{"chat line server Поздно"});
    CallMethodVoid(rp_, "EchoNextMessage", 5.0f);
    Message("Сразу");
    EXPECT_EQ(Take(), (Lines{"toast 6.0 Сразу", "chat line server Сразу"})) << "a late message ended the echo before";
}

}  // namespace
}  // namespace SessionFrame
