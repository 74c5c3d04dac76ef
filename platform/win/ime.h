#pragma once
// Input method contexts. Each window starts with its own default context associated; a program
// may associate another one or none (a game that keeps the input method away) and bring the
// default back with ImmAssociateContextEx(IACE_DEFAULT). The host's side (the player's input
// method) sets a context's composition and result strings, which the window reads while it
// handles WM_IME_COMPOSITION. Every function is safe on any thread.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/window.h"

namespace Win {

struct ImeContextRecord;
using HIMC = ImeContextRecord*;

inline constexpr uint32_t GCS_COMPSTR = 0x0008;
inline constexpr uint32_t GCS_CURSORPOS = 0x0080;
inline constexpr uint32_t GCS_RESULTSTR = 0x0800;
inline constexpr uint32_t IACE_DEFAULT = 0x0010;
inline constexpr int32_t IMM_ERROR_NODATA = -1;

HIMC ImmCreateContext();
// The context associated with the window (null for none); ImmReleaseContext gives it back.
HIMC ImmGetContext(HWND window);
bool ImmReleaseContext(HWND window, HIMC context);
// Associates the context (null: none) and returns the one associated before.
HIMC ImmAssociateContext(HWND window, HIMC context);
// IACE_DEFAULT: associates the window's default context again.
bool ImmAssociateContextEx(HWND window, HIMC context, uint32_t flags);

// GCS_COMPSTR or GCS_RESULTSTR: copies up to `bytes` bytes of the string (UTF-16, no terminator)
// and returns the bytes of the whole string; with a null buffer or 0 bytes only the size.
// GCS_CURSORPOS: the caret's position in the composition. IMM_ERROR_NODATA when the context
// holds no such value.
int32_t ImmGetCompositionStringW(HIMC context, uint32_t index, void* buffer, uint32_t bytes);

// The host's side: what the input method composes now (caret unknown when absent) and the
// text it committed last.
void SetImeComposition(HIMC context, std::u16string composition, std::optional<int32_t> caret,
                       std::u16string result);

}  // namespace Win
