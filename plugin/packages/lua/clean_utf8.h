#pragma once
// The plug-in's one test of text that may cross into scripts, pages or the log.
#include <string_view>

namespace Vantorel::Scripting {

// True when the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing above
// U+10FFFF, no cut-off sequence) and hold no control byte other than tab, line feed and
// carriage return. The empty text is clean.
bool IsCleanUtf8(std::string_view bytes);

}  // namespace Vantorel::Scripting
