#pragma once
// The clipboard, as the Windows clipboard calls and the global memory they hand over. This machine
// has no desktop: the clipboard lives in the process's memory. It is open for one thread at a
// time; another program that holds it open is played by HoldClipboard, which keeps every
// OpenClipboard failing for a span of the steady clock (clock.h).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/files.h"

namespace Win {

using HGLOBAL = void*;

inline constexpr uint32_t GMEM_MOVEABLE = 0x2;
inline constexpr uint32_t GMEM_ZEROINIT = 0x40;

// Global memory of `bytes` bytes; null (ERROR_NOT_ENOUGH_MEMORY) when it cannot be had.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
// The memory's address while locked; null for a handle that is no global memory.
void* GlobalLock(HGLOBAL memory);
bool GlobalUnlock(HGLOBAL memory);
// Null on success, as on Windows; the handle itself when it is no global memory.
HGLOBAL GlobalFree(HGLOBAL memory);

inline constexpr uint32_t CF_UNICODETEXT = 13;

// Opens the clipboard for the calling thread. False (ERROR_ACCESS_DENIED) while another thread or
// a held clipboard has it open.
bool OpenClipboard(const void* owner);
// Closes it; false when the calling thread does not have it open.
bool CloseClipboard();
// Frees what the clipboard holds; false when the calling thread does not have it open.
bool EmptyClipboard();
// Hands the memory to the clipboard in that format: from then on the clipboard owns it. Null when
// the calling thread does not have the clipboard open or the memory is no global memory.
HANDLE SetClipboardData(uint32_t format, HGLOBAL memory);

// For tests: the Unicode text on the clipboard up to its terminating zero, none when there is none.
std::optional<std::u16string> ClipboardUnicodeText();

// For tests: another program holds the clipboard open for `milliseconds` of the steady clock from
// now; 0 lets it go.
void HoldClipboard(uint32_t milliseconds);

// For tests: empties the clipboard and lets a hold go.
void ResetClipboard();

}  // namespace Win
