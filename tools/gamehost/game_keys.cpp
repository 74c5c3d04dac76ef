/*
 * A mutex-guarded queue that carries first key presses from the window's thread to the game
 * thread.
 */
#include "tools/gamehost/game_keys.h"

#include <mutex>


namespace GameHost {
namespace {

std::mutex pressesMutex;
std::vector<int32_t> presses;

}  // namespace

void NoteKeyMessage(uint32_t message, Win::WPARAM wParam, Win::LPARAM lParam) {
    // Bit 30 is the key's previous state, so auto-repeat has it set.
    bool repeat = (lParam >> 30) & 1;
    if (message != Win::WM_KEYDOWN || repeat) return;
    std::lock_guard lock(pressesMutex);
    presses.push_back(static_cast<int32_t>(wParam));
}

std::vector<int32_t> TakeKeyPresses() {
    std::lock_guard lock(pressesMutex);
    std::vector<int32_t> taken;
    taken.swap(presses);
    return taken;
}

}  // namespace GameHost
