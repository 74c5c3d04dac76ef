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

// A key or button going down or up, or (axis set) a relative move of the mouse along that axis.
struct KeyInput {
    int32_t virtualKey;
    bool press;
    bool repeat = false;
    int32_t axis = 0;
    float value = 0;
};

std::mutex mutex;
std::vector<KeyInput> waiting;
// The pointer's last place in the client area, from which the next move counts.
bool pointerKnown = false;
int32_t pointerX = 0;
int32_t pointerY = 0;

// The relative moves since the pointer's last place; none for the first move seen.
void TakePointerMove(Win::LPARAM lParam) {
    int32_t x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    if (pointerKnown && x != pointerX) waiting.push_back({0, false, false, Engine::kMouseX, static_cast<float>(x - pointerX)});
    if (pointerKnown && y != pointerY) waiting.push_back({0, false, false, Engine::kMouseY, static_cast<float>(y - pointerY)});
    pointerKnown = true;
    pointerX = x;
    pointerY = y;
}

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
    if (message == Win::WM_MOUSEMOVE) {
        std::lock_guard lock(mutex);
        TakePointerMove(lParam);
        return;
    }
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
        if (input.axis) {
            Engine::RaiseAxisInput(input.axis, input.value);
            continue;
        }
        RaiseUiAction(input);
        PlayBinding(input);
        Engine::RaiseKeyInput(input.virtualKey, input.press);
    }
}

}  // namespace GameHost
