/*
 * Fills caller buffers with random bytes from the host's getrandom: both exported functions check
 * their arguments, then share one fill loop.
 */
#include "platform/win/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

namespace Win {
namespace {

// getrandom may return fewer bytes than asked, or be interrupted, so the loop advances by what
// came and goes on; size 0 succeeds without a call.
bool FillFromHost(void* buffer, size_t size) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        ssize_t got = getrandom(bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, uint8_t* buffer, uint32_t size, uint32_t flags) {
    if (algorithm != nullptr) return STATUS_INVALID_HANDLE;
    if (flags != BCRYPT_USE_SYSTEM_PREFERRED_RNG || (buffer == nullptr && size > 0)) return STATUS_INVALID_PARAMETER;
    return FillFromHost(buffer, size) ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

bool SystemFunction036(void* buffer, uint32_t size) {
    if (buffer == nullptr && size > 0) return false;
    return FillFromHost(buffer, size);
}

}  // namespace Win
