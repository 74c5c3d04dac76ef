#pragma once
// Script text on its way into the plug-in's log: cut to a size on a character boundary and
// stripped of control bytes, so a script cannot forge or break log lines.
#include <cstddef>
#include <string>
#include <string_view>

namespace Vantorel::Scripting {

enum class LineFeeds {
    Drop,       // one line of script text
    Keep,       // text whose parts were cleaned already
    Traceback,  // only a traceback's own breaks: before "stack traceback:" and its indented lines
};

// Cuts the text at `limit` bytes (moved back so no UTF-8 character is split), turns every
// control byte into a space (line feeds as `lineFeeds` says), and when the cut text was not
// clean UTF-8, turns every byte of 128 or more into '?'.
std::string CleanLogText(std::string_view text, size_t limit, LineFeeds lineFeeds);

}  // namespace Vantorel::Scripting
