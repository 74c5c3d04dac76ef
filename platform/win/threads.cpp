#include "platform/win/threads.h"

#include <unistd.h>

namespace Win {

// The kernel's thread id: never 0, unique among the live threads of the process.
uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(gettid()); }

}  // namespace Win
