#include "platform/engine/guarded_copy.h"

#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace Engine {
namespace {

std::atomic<uint64_t> copiesMade{0};

// The kernel copies for us and answers a fault with an error where a plain copy would crash.
bool Copy(void* local, const void* remote, size_t length, bool write) {
    if (length == 0) return true;
    if (!local || !remote) return false;
    copiesMade.fetch_add(1, std::memory_order_relaxed);
    iovec mine{local, length};
    iovec theirs{const_cast<void*>(remote), length};
    ssize_t copied = write ? process_vm_writev(getpid(), &mine, 1, &theirs, 1, 0)
                           : process_vm_readv(getpid(), &mine, 1, &theirs, 1, 0);
    return copied == static_cast<ssize_t>(length);
}

}  // namespace

bool GuardedRead(void* to, const void* from, size_t length) { return Copy(to, from, length, false); }

bool GuardedWrite(void* to, const void* from, size_t length) { return Copy(const_cast<void*>(from), to, length, true); }

uint64_t GuardedCopiesMade() { return copiesMade.load(std::memory_order_relaxed); }

}  // namespace Engine
