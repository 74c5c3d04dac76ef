#pragma once
// The system's cryptographic random generators: BCryptGenRandom with the system-preferred
// generator, and RtlGenRandom under its export name SystemFunction036. Both draw from the
// host's generator (getrandom) here.
#include <cstdint>

#include "platform/win/bcrypt.h"

namespace Win {

inline constexpr uint32_t BCRYPT_USE_SYSTEM_PREFERRED_RNG = 0x2;

// Only the system-preferred generator is known: a null algorithm with that flag
// (STATUS_INVALID_HANDLE for an algorithm handle, STATUS_INVALID_PARAMETER for other flags).
NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, uint8_t* buffer, uint32_t size, uint32_t flags);

// True when the buffer was filled.
bool SystemFunction036(void* buffer, uint32_t size);

}  // namespace Win
