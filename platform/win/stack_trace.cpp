#include "platform/win/stack_trace.h"

#include <execinfo.h>

#include <algorithm>

namespace Win {

// Not inlined, so that its own frame is always the first one to leave out.
__attribute__((noinline)) uint16_t RtlCaptureStackBackTrace(uint32_t framesToSkip, uint32_t framesToCapture,
                                                            void** backTrace, uint32_t* hash) {
    if (hash) *hash = 0;
    if (backTrace == nullptr || framesToCapture == 0) return 0;
    constexpr int kMost = 128;
    void* frames[kMost];
    int count = backtrace(frames, kMost);
    // The caller's frame starts where its return address stands (a sanitizer's interceptor of
    // backtrace may add frames of its own before it).
    void* caller = __builtin_return_address(0);
    int own = 0;
    while (own < count && frames[own] != caller) ++own;
    if (own == count) own = 1;
    int first = own + static_cast<int>(std::min<uint32_t>(framesToSkip, kMost));
    int stored = 0;
    for (int i = first; i < count && stored < static_cast<int>(framesToCapture); ++i) backTrace[stored++] = frames[i];
    return static_cast<uint16_t>(stored);
}

}  // namespace Win
