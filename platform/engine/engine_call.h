#pragma once
// The calling convention of the game's own functions and of the operation tables the engine
// calls into: Microsoft x64 on both builds, so that a function pointer crosses between the
// plug-in and the engine the same way on Windows and here.
#if defined(_WIN64)
#define ENGINE_CALL
#elif defined(__x86_64__)
#define ENGINE_CALL __attribute__((ms_abi))
#else
#error "the engine runs on x86-64 only"
#endif
