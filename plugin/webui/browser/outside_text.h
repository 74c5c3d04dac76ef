#pragma once
// Outside text (page log lines, refused names, URLs, console messages) on its way into the game
// log: control characters escaped ("\n", "\r", "\t", "\xNN"), so that a page cannot forge or
// break log lines, and a cut that never splits a UTF-8 character.
#include <cstddef>
#include <string>
#include <string_view>

namespace WebUI {

// At most `limit` bytes of the text (fewer when the limit falls inside a character), escaped.
std::string OutsideText(std::string_view text, size_t limit = std::string_view::npos);

}  // namespace WebUI
