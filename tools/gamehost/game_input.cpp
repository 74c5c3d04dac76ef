#include "tools/gamehost/game_input.h"

#include <mutex>
#include <vector>

#include "platform/engine/game_menus.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/input_callbacks.h"
#include "platform/win/window_messages.h"

namespace GameHost {
namespace {

constexpr int32_t kEscape = 27;
constexpr int32_t kBackspace = 8;
// The game's keys for the wheel's steps, which no keyboard key has.
constexpr int32_t kWheelUp = 14;
constexpr int32_t kWheelDown = 15;

struct KeyInput {
    int32_t virtualKey;
    bool press;
    bool repeat = false;
};

std::mutex mutex;
std::vector<KeyInput> waiting;

// The key or button and whether it went down; none for other messages.
bool Read(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam, KeyInput& input) {
    switch (message) {
        case Win::WM_KEYDOWN:
        case Win::WM_SYSKEYDOWN: input = {static_cast<int32_t>(wParam), true, ((lParam >> 30) & 1) != 0}; return true;
        case Win::WM_KEYUP:
        case Win::WM_SYSKEYUP: input = {static_cast<int32_t>(wParam), false}; return true;
        case Win::WM_LBUTTONDOWN: input = {1, true}; return true;
        case Win::WM_LBUTTONUP: input = {1, false}; return true;
        case Win::WM_RBUTTONDOWN: input = {2, true}; return true;
        case Win::WM_RBUTTONUP: input = {2, false}; return true;
        case Win::WM_MBUTTONDOWN: input = {4, true}; return true;
        case Win::WM_MBUTTONUP: input = {4, false}; return true;
        case Win::WM_MOUSEWHEEL: input = {static_cast<int16_t>(wParam >> 16) > 0 ? kWheelUp : kWheelDown, true}; return true;
        default: return false;
    }
}

void RaiseUiAction(const KeyInput& input) {
    if (input.press) return;
    if (input.virtualKey == kEscape) Engine::ReleaseUiAction("cancel");
    if (input.virtualKey == kBackspace) Engine::ReleaseUiAction("back");
}

void PlayBinding(const KeyInput& input) {
    if (!input.press || input.repeat) return;
    if (input.virtualKey == kEscape && !Engine::AttachedPopups().empty()) return;
    Engine::PressGameKey(input.virtualKey);
}

}  // namespace

void TakeWindowInput(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    KeyInput input{};
    if (!Read(message, wParam, lParam, input)) return;
    std::lock_guard lock(mutex);
    waiting.push_back(input);
    // A wheel step is a key pressed and let go at once.
    if (message == Win::WM_MOUSEWHEEL) waiting.push_back({input.virtualKey, false});
}

void RaiseWindowInput() {
    std::vector<KeyInput> due;
    {
        std::lock_guard lock(mutex);
        due.swap(waiting);
    }
    for (const KeyInput& input : due) {
        RaiseUiAction(input);
        PlayBinding(input);
        Engine::RaiseKeyInput(input.virtualKey, input.press);
    }
}

}  // namespace GameHost
