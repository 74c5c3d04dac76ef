#pragma once
// Thread identity as Windows gives it: a 32-bit id that is never 0 and that no other live thread
// of the process shares.
#include <cstdint>

namespace Win {

uint32_t GetCurrentThreadId();

}  // namespace Win
