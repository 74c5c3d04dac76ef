#pragma once
// Puts a text on the system's clipboard, for the player to paste (a server's password).
#include <string_view>

#include "launcher/app/result.h"

namespace util {

// Another program may hold the clipboard for a moment: opening it is tried 6 times, 5 ms apart.
inline constexpr int kClipboardOpenAttempts = 6;
inline constexpr unsigned kClipboardRetryMs = 5;

inline constexpr std::string_view kClipboardBusy = "the clipboard is in use by another program";
inline constexpr std::string_view kClipboardNotPlaced = "Could not place the specified text to the clipboard";

// Places the UTF-8 text as Unicode text (the empty text too). kClipboardBusy when the clipboard
// stays held, kClipboardNotPlaced when the text could not be handed over.
Status copy_text_to_clipboard(std::string_view text);

}  // namespace util
