#pragma once
// The results and the unlimited timeout of the Windows wait calls (processes, events, sleeps).
#include "platform/win/errors.h"

namespace Win {

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

}  // namespace Win
