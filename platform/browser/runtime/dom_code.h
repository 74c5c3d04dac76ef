#pragma once
// The DOM `code` of a key (its physical place, "KeyI", "Digit4", "ArrowLeft"), from a key event's
// native key code: on Windows the key message's lParam, whose bits 16-23 hold the scan code and
// bit 24 marks the extended block.
#include <string>

namespace BrowserRuntime {

// Empty when the scan code is none that the keyboard has.
std::string DomCode(int nativeKeyCode);

}  // namespace BrowserRuntime
