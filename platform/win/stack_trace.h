#pragma once
// The return addresses of the calling thread's stack, as RtlCaptureStackBackTrace gives them.
#include <cstdint>

namespace Win {

// Stores up to `framesToCapture` return addresses, the first being the one into the caller's own
// code when `framesToSkip` is 0 (each skipped frame drops one more); returns how many it stored.
// `hash` gets 0 when given.
uint16_t RtlCaptureStackBackTrace(uint32_t framesToSkip, uint32_t framesToCapture, void** backTrace, uint32_t* hash);

}  // namespace Win
