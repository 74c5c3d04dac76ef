#pragma once
// The user's interface language (GetUserDefaultUILanguage) as a language id: the primary language
// in the low 10 bits, the sublanguage above them. This machine takes it from the locale variables
// in POSIX order (LC_ALL, LC_MESSAGES, LANG; the first that is set and not empty): a value that
// begins with "ru" is Russian (Russia), anything else, or none, English (United States).
#include <cstdint>

namespace Win {

using LANGID = uint16_t;

inline constexpr LANGID LANG_ENGLISH = 0x09;
inline constexpr LANGID LANG_RUSSIAN = 0x19;

inline constexpr LANGID PRIMARYLANGID(LANGID language) { return language & 0x3ff; }

LANGID GetUserDefaultUILanguage();

}  // namespace Win
