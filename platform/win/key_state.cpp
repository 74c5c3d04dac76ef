/*
 * Holds one atomic byte of flags per virtual key, which SetKeyDown changes and the two readers
 * turn into Windows' 16-bit answers. As a key's flags share a byte, a press updates them in one
 * step without a lock.
 */
#include "platform/win/key_state.h"

#include <array>
#include <atomic>

namespace Win {
namespace {

constexpr uint8_t kDown = 1;
constexpr uint8_t kToggled = 2;
constexpr uint8_t kPressedSinceAsk = 4;

std::array<std::atomic<uint8_t>, 256> keys{};

bool Known(int virtualKey) { return virtualKey >= 0 && virtualKey < static_cast<int>(keys.size()); }

int16_t HighBitWhen(bool set) { return set ? static_cast<int16_t>(0x8000) : 0; }

}  // namespace

int16_t GetAsyncKeyState(int virtualKey) {
    if (!Known(virtualKey)) return 0;
    // Reads and clears the mark in one step, so of two threads asking at once only one sees the
    // press.
    uint8_t state = keys[virtualKey].fetch_and(static_cast<uint8_t>(~kPressedSinceAsk));
    return static_cast<int16_t>(HighBitWhen(state & kDown) | ((state & kPressedSinceAsk) ? 1 : 0));
}

int16_t GetKeyState(int virtualKey) {
    if (!Known(virtualKey)) return 0;
    uint8_t state = keys[virtualKey].load();
    return static_cast<int16_t>(HighBitWhen(state & kDown) | ((state & kToggled) ? 1 : 0));
}

void SetKeyDown(int virtualKey, bool down) {
    if (!Known(virtualKey)) return;
    std::atomic<uint8_t>& key = keys[virtualKey];
    uint8_t state = key.load();
    for (;;) {
        uint8_t next = state;
        // Only a change from up to down counts, so repeated presses of a held key do not flip the
        // toggle. From 0, a press gives 7, its release 6 and the next press 5.
        if (down && !(state & kDown)) next = static_cast<uint8_t>((state ^ kToggled) | kDown | kPressedSinceAsk);
        if (!down) next = static_cast<uint8_t>(state & ~kDown);
        // On failure `state` receives the current byte, and the loop works out `next` again from
        // it.
        if (key.compare_exchange_weak(state, next)) return;
    }
}

void ResetKeys() {
    for (std::atomic<uint8_t>& key : keys) key.store(0);
}

}  // namespace Win
