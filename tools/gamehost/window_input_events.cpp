/*
 * Turns a JSON player-events line into a Key, Characters or Mouse action, and later plays such an
 * action on a window. Parsing checks the ranges and throws on malformed input, so the playing half
 * works with the values as they come. Playing shares one piece of state, the key-state table:
 * flags and context bits are read back from it, which is why each press or release is entered
 * there before its message is built.
 */
#include "tools/gamehost/window_input_events.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "platform/win/key_state.h"
#include "platform/win/keyboard_layout.h"
#include "platform/win/text.h"
#include "platform/win/window_messages.h"

namespace GameHost {
namespace {

using namespace PlayerAction;

constexpr int kAlt = 0x12, kF10 = 0x79, kShift = 0x10, kControl = 0x11;
constexpr int kLeftButton = 0x01, kRightButton = 0x02, kMiddleButton = 0x04;

// GetKeyState's high bit (0x8000) says the key is down; its low bit is the toggle state, so
// testing for non-zero would misread a lock key.
bool IsDown(int virtualKey) { return (Win::GetKeyState(virtualKey) & 0x8000) != 0; }

// The mask keeps a negative coordinate inside its own half: (-2, 7) gives 0x0007FFFE, where an
// unmasked -2 would set every bit of y's word.
Win::LPARAM ClientPoint(int32_t x, int32_t y) {
    return static_cast<Win::LPARAM>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
}

// MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL, MK_MBUTTON.
Win::WPARAM HeldFlags() {
    Win::WPARAM flags = 0;
    if (IsDown(kLeftButton)) flags |= 0x01;
    if (IsDown(kRightButton)) flags |= 0x02;
    if (IsDown(kShift)) flags |= 0x04;
    if (IsDown(kControl)) flags |= 0x08;
    if (IsDown(kMiddleButton)) flags |= 0x10;
    return flags;
}

// The order of reads matters: wasDown comes before the table changes, altDown after it. So
// pressing Alt counts itself as held and sets bit 29, while its release clears that bit and is
// still a SYS message through the test on kAlt.
void PlayKey(Win::HWND window, const Key& key) {
    bool wasDown = IsDown(key.virtualKey);
    Win::SetKeyDown(key.virtualKey, key.down);
    bool altDown = IsDown(kAlt);  // the context bit: Alt is down with this key
    bool system = key.virtualKey == kAlt || key.virtualKey == kF10 || altDown;
    // The key's place on the keyboard (bits 16-23, bit 24 for the extended block), as Windows
    // fills it: pages tell keys apart by it whatever the layout types.
    uint32_t scanCode = Win::MapVirtualKeyW(static_cast<uint32_t>(key.virtualKey), Win::MAPVK_VK_TO_VSC_EX);
    Win::LPARAM lParam = 1 | static_cast<Win::LPARAM>(scanCode & 0xFF) << 16;
    // An extended key's scan code comes with the prefix 0xE0 in its second byte: the left arrow's
    // 0xE04B becomes 0x4B in bits 16-23 plus bit 24, so 0x014B0001 on a first press.
    if ((scanCode & 0xFF00) == 0xE000) lParam |= Win::LPARAM{1} << 24;
    if (altDown) lParam |= Win::LPARAM{1} << 29;
    if (wasDown) lParam |= Win::LPARAM{1} << 30;
    // Shifting a 64-bit one keeps the value positive: the release of W is 0xC0110001, with no sign
    // spread into the upper half.
    if (!key.down) lParam |= Win::LPARAM{1} << 31;
    uint32_t message = key.down ? (system ? Win::WM_SYSKEYDOWN : Win::WM_KEYDOWN) : (system ? Win::WM_SYSKEYUP : Win::WM_KEYUP);
    Win::PostMessageW(window, message, static_cast<Win::WPARAM>(key.virtualKey), lParam);
}

uint32_t ButtonMessage(int32_t button, bool down) {
    if (button == kLeftButton) return down ? Win::WM_LBUTTONDOWN : Win::WM_LBUTTONUP;
    if (button == kRightButton) return down ? Win::WM_RBUTTONDOWN : Win::WM_RBUTTONUP;
    return down ? Win::WM_MBUTTONDOWN : Win::WM_MBUTTONUP;
}

// WHEEL_DELTA (120) a step, in the high word of wParam beside the held flags.
void PlayWheel(Win::HWND window, const Mouse& mouse) {
    // The step is narrowed to 16 bits before it is shifted: -1 gives -120, or 0xFF88, and the low
    // word stays free for the held flags.
    auto delta = static_cast<uint16_t>(static_cast<int16_t>(120 * mouse.wheel));
    Win::PostMessageW(window, Win::WM_MOUSEWHEEL, static_cast<Win::WPARAM>(delta) << 16 | HeldFlags(), ClientPoint(mouse.x, mouse.y));
}

void PlayMouse(Win::HWND window, const Mouse& mouse) {
    // A wheel step is looked at first, so an event that has one posts only WM_MOUSEWHEEL and
    // leaves the button state alone.
    if (mouse.wheel != 0) {
        PlayWheel(window, mouse);
        return;
    }
    if (!mouse.button) {
        Win::PostMessageW(window, Win::WM_MOUSEMOVE, HeldFlags(), ClientPoint(mouse.x, mouse.y));
        return;
    }
    // The table changes before HeldFlags reads it, so a button's press carries its own flag and
    // its release does not.
    Win::SetKeyDown(*mouse.button, mouse.down);
    Win::PostMessageW(window, ButtonMessage(*mouse.button, mouse.down), HeldFlags(), ClientPoint(mouse.x, mouse.y));
}

int32_t ButtonKey(const std::string& name) {
    if (name == "left") return kLeftButton;
    if (name == "middle") return kMiddleButton;
    if (name == "right") return kRightButton;
    throw std::runtime_error("a button is left, middle or right");
}

}  // namespace

// Returns none for a line about something else, but throws for a key or mouse entry with a missing
// field, a wrong type or a value out of range. With several entries in one line, the first match
// counts: key, then char, then mouse.
std::optional<decltype(PlayerEvent::action)> ReadWindowInput(const nlohmann::json& line) {
    if (line.contains("key")) {
        const nlohmann::json& k = line["key"];
        int32_t virtualKey = k.at("vk").get<int32_t>();
        if (virtualKey < 1 || virtualKey > 254) throw std::runtime_error("a key's vk is 1 to 254");
        return Key{virtualKey, k.at("down").get<bool>()};
    }
    if (line.contains("char")) return Characters{Win::Widen(line["char"].get<std::string>())};
    if (line.contains("mouse")) {
        const nlohmann::json& m = line["mouse"];
        Mouse mouse{m.at("x").get<int32_t>(), m.at("y").get<int32_t>(), std::nullopt, false};
        if (m.contains("button")) {
            mouse.button = ButtonKey(m["button"].get<std::string>());
            mouse.down = m.at("down").get<bool>();
        }
        if (m.contains("wheel")) {
            mouse.wheel = m["wheel"].get<int32_t>();
            // Zero is refused as well, since a Mouse whose wheel is 0 is played as a move or a
            // button.
            if (mouse.wheel != 1 && mouse.wheel != -1) throw std::runtime_error("a wheel step is 1 or -1");
        }
        return mouse;
    }
    return std::nullopt;
}

// These are the three alternatives PlayWindowInput acts on; it silently ignores the others, so a
// new kind of input has to be added in both places.
bool IsWindowInput(const decltype(PlayerEvent::action)& action) {
    return std::holds_alternative<Key>(action) || std::holds_alternative<Characters>(action) ||
           std::holds_alternative<Mouse>(action);
}

void PlayWindowInput(Win::HWND window, const decltype(PlayerEvent::action)& action) {
    if (const auto* key = std::get_if<Key>(&action)) PlayKey(window, *key);
    if (const auto* mouse = std::get_if<Mouse>(&action)) PlayMouse(window, *mouse);
    if (const auto* characters = std::get_if<Characters>(&action)) {
        // One message goes out for each UTF-16 unit, so a character outside the basic plane
        // arrives as two surrogates. The 1 is the repeat count; the key-state table is not
        // touched.
        for (char16_t c : characters->text) Win::PostMessageW(window, Win::WM_CHAR, c, 1);
    }
}

}  // namespace GameHost
