#pragma once
// The keyboard's key-state table: which virtual keys are held down. A host or a test presses and
// releases keys here (the stand-in game's input, a test's fingers); product code reads the table
// through GetAsyncKeyState and GetKeyState as it would on Windows. Keys are virtual-key codes
// 0 to 255; others are never down. Every function is safe on any thread.
#include <cstdint>

namespace Win {

// Bit 15 (0x8000) while the key is down; bit 0 when it went down since the previous
// GetAsyncKeyState call for that key (any thread's).
int16_t GetAsyncKeyState(int virtualKey);

// Bit 15 while the key is down; bit 0 while it is toggled on (each press flips it, as Caps Lock).
int16_t GetKeyState(int virtualKey);

// The host's side: presses (down) or releases the key.
void SetKeyDown(int virtualKey, bool down);

// Releases every key and clears the toggles and the pressed-since marks.
void ResetKeys();

}  // namespace Win
