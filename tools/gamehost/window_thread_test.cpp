/*
 * Checks the path of player input from both ends: actions played on a real WindowThread are
 * compared with the lines its procedure logged, and JSON lines are parsed or refused by
 * ReadWindowInput. The log is written on the window's thread while the test counts frames on its
 * own, so the first test waits for the expected number of lines before each FrameDone. The
 * key-state table outlives a test and is therefore reset around it.
 */
#include "tools/gamehost/window_thread.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>
#include <vector>

#include "platform/win/key_state.h"
#include "platform/win/temporary_machine.h"
#include "platform/win/window_messages.h"
#include "tools/gamehost/window_input_events.h"

namespace {

using namespace GameHost::PlayerAction;
using nlohmann::json;

// One log line, in the widths the procedure prints. The defaulted comparison lets whole logs be
// compared at once, and the stream operator makes a mismatch readable in gtest's output.
struct Logged {
    uint64_t frame;
    std::string msg;
    uint64_t wParam;
    int64_t lParam;
    bool operator==(const Logged&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Logged& line) {
    return out << line.frame << " " << line.msg << " " << line.wParam << " " << line.lParam;
}

// The window thread writes a line as the message reaches the procedure: a test that counts frames
// waits for the lines before it finishes the next frame.
size_t LineCount(const std::filesystem::path& file) {
    std::ifstream in(file);
    size_t count = 0;
    for (std::string text; std::getline(in, text);) ++count;
    return count;
}

// The count is the total since the log was opened, not the number of new lines. There is no time
// limit, so a message that never arrives shows up as a hang here.
void WaitForLines(const std::filesystem::path& file, size_t count) {
    while (LineCount(file) < count) std::this_thread::yield();
}

// Throws on a line that is not whole JSON or lacks a field, so it is called after Stop, when the
// log is complete.
std::vector<Logged> ReadLog(const std::filesystem::path& file) {
    std::vector<Logged> lines;
    std::ifstream in(file);
    for (std::string text; std::getline(in, text);) {
        json line = json::parse(text);
        lines.push_back({line.at("frame"), line.at("msg"), line.at("wParam"), line.at("lParam")});
    }
    return lines;
}

TEST(WindowThreadTest, ThePlayersInputReachesTheGameWindowsProcedureWithTheSystemsBits) {
    Win::TemporaryMachine machine;
    // A key left down by earlier code would change bit 30, the SYS choice or the mouse flags
    // expected below.
    Win::ResetKeys();
    std::filesystem::path log = machine.Scratch() / "window.jsonl";
    GameHost::WindowThread thread;
    std::string error;
    ASSERT_TRUE(thread.Start(1280, 720, log, error)) << error;
    Win::HWND window = thread.Window();
    Win::RECT client{};
    ASSERT_TRUE(Win::GetClientRect(window, &client));
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 720);

    GameHost::PlayWindowInput(window, Key{87, true});
    // The key is already down in the table, so bit 30 is set: 0x40110001 after 0x00110001.
    GameHost::PlayWindowInput(window, Key{87, true});  // held: a repeat
    WaitForLines(log, 2);
    // Both presses are logged by now with frame 0; without the wait they could be stamped with
    // frame 1.
    thread.FrameDone();
    GameHost::PlayWindowInput(window, Key{87, false});
    GameHost::PlayWindowInput(window, Characters{u"hi"});
    GameHost::PlayWindowInput(window, Key{0x12, true});
    // Alt is still held, which makes this a SYS message with the context bit 29: 0x203E0001.
    GameHost::PlayWindowInput(window, Key{0x73, true});  // Alt+F4
    GameHost::PlayWindowInput(window, Key{0x12, false});
    GameHost::PlayWindowInput(window, Key{0x25, true});  // an arrow: the extended block
    // Two lines from before plus seven: one release, two characters, three Alt and F4 messages and
    // the arrow.
    WaitForLines(log, 9);
    thread.FrameDone();
    GameHost::PlayWindowInput(window, Mouse{500, 330, std::nullopt, false});
    // A negative x, as when the pointer is left of the client area; it is expected as 0xFFFE in
    // the low word.
    GameHost::PlayWindowInput(window, Mouse{-2, 7, 0x01, true});
    GameHost::PlayWindowInput(window, Mouse{510, 340, std::nullopt, false});
    GameHost::PlayWindowInput(window, Mouse{510, 340, 0x02, true});
    GameHost::PlayWindowInput(window, Mouse{510, 340, 0x01, false});
    GameHost::PlayWindowInput(window, Mouse{510, 340, std::nullopt, false, 1});
    GameHost::PlayWindowInput(window, Mouse{510, 340, std::nullopt, false, -1});
    // No wait is needed for these: PlayWindowInput changes the table on the calling thread, before
    // the window's thread handles the message.
    EXPECT_TRUE(Win::GetKeyState(0x73) & 0x8000);  // the key-state table changed at once
    EXPECT_TRUE(Win::GetKeyState(0x02) & 0x8000);
    EXPECT_FALSE(Win::GetKeyState(0x01) & 0x8000);
    // No frame follows the mouse events, so the join is enough to have them all in the log.
    thread.Stop();

    // A key's lParam adds up from its parts: 0xC0110001 is the repeat count 1, scan code 0x11 in
    // bits 16-23, bit 30 for down before and bit 31 for the release. The u on 0xFF88 keeps that
    // shift unsigned, as wParam is.
    const std::vector<Logged> expected = {
        // W sits at scan code 0x11, Alt at 0x38, F4 at 0x3E, the left arrow at 0x4B.
        {0, "WM_KEYDOWN", 87, 0x00110001},
        {0, "WM_KEYDOWN", 87, 0x40110001},
        {1, "WM_KEYUP", 87, 0xC0110001},
        {1, "WM_CHAR", 'h', 1},
        {1, "WM_CHAR", 'i', 1},
        {1, "WM_SYSKEYDOWN", 0x12, 0x20380001},
        {1, "WM_SYSKEYDOWN", 0x73, 0x203E0001},
        {1, "WM_SYSKEYUP", 0x12, 0xC0380001},
        {1, "WM_KEYDOWN", 0x25, 0x014B0001},
        {2, "WM_MOUSEMOVE", 0, (330 << 16) | 500},
        {2, "WM_LBUTTONDOWN", 0x01, (7 << 16) | 0xFFFE},
        {2, "WM_MOUSEMOVE", 0x01, (340 << 16) | 510},
        {2, "WM_RBUTTONDOWN", 0x03, (340 << 16) | 510},
        {2, "WM_LBUTTONUP", 0x02, (340 << 16) | 510},
        {2, "WM_MOUSEWHEEL", (120 << 16) | 0x02, (340 << 16) | 510},
        {2, "WM_MOUSEWHEEL", (0xFF88u << 16) | 0x02, (340 << 16) | 510},
    };
    EXPECT_EQ(ReadLog(log), expected);
    // F4, the left arrow and the right button are still down at this point.
    Win::ResetKeys();
}

TEST(WindowThreadTest, InputLinesAreReadOrRefused) {
    // `input` is compared only when `refused` is false; a refused line yields no action to look
    // at.
    struct Case {
        std::string line;
        bool input;
        bool refused;
    };
    const std::vector<Case> cases = {
        {R"({"at": 1, "key": {"vk": 87, "down": true}})", true, false},
        {R"({"at": 1, "key": {"vk": 0, "down": true}})", true, true},
        {R"({"at": 1, "key": {"vk": 87}})", true, true},
        {R"({"at": 1, "char": "a"})", true, false},
        {R"({"at": 1, "mouse": {"x": 5, "y": 6}})", true, false},
        {R"({"at": 1, "mouse": {"x": 5, "y": 6, "button": "middle", "down": false}})", true, false},
        {R"({"at": 1, "mouse": {"x": 5, "y": 6, "button": "fourth", "down": true}})", true, true},
        {R"({"at": 1, "mouse": {"x": 5, "y": 6, "button": "left"}})", true, true},
        {R"({"at": 1, "mouse": {"x": 5, "y": 6, "wheel": -1}})", true, false},
        {R"({"at": 1, "mouse": {"x": 5, "y": 6, "wheel": 2}})", true, true},
        {R"({"at": 1, "mouse": {"x": 5, "y": 6, "wheel": 0}})", true, true},
        {R"({"at": 1, "chat": "hello"})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        json line = json::parse(c.line);
        if (c.refused) {
            // Accepts any exception type, since a bad value throws std::runtime_error but a
            // missing field throws the JSON library's own.
            EXPECT_ANY_THROW(GameHost::ReadWindowInput(line));
            continue;
        }
        std::optional<decltype(GameHost::PlayerEvent::action)> action = GameHost::ReadWindowInput(line);
        EXPECT_EQ(action.has_value(), c.input);
        if (action) {
            EXPECT_TRUE(GameHost::IsWindowInput(*action));
        }
    }
    // The table only tells whether a line was accepted; these two check the values that were read.
    auto mouse = GameHost::ReadWindowInput(json::parse(R"({"mouse": {"x": 5, "y": 6, "button": "middle", "down": true}})"));
    ASSERT_TRUE(mouse);
    EXPECT_EQ(std::get<Mouse>(*mouse).button, 0x04);
    auto wheel = GameHost::ReadWindowInput(json::parse(R"({"mouse": {"x": 5, "y": 6, "wheel": 1}})"));
    ASSERT_TRUE(wheel);
    EXPECT_EQ(std::get<Mouse>(*wheel).wheel, 1);
    EXPECT_FALSE(std::get<Mouse>(*wheel).button);
}

}  // namespace
