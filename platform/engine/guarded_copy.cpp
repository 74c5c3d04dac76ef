#include "platform/engine/guarded_copy.h"

#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace Engine {
namespace {

std::atomic<uint64_t> copiesMade{0};
std::atomic<uint64_t> copyNanoseconds{0};

// The kernel copies for us and answers a fault with an error where a plain copy would crash. It
// takes the ranges in order and stops at the first one it cannot copy.
bool Copy(const iovec* mine, const iovec* theirs, size_t count, size_t length, bool write) {
    auto start = std::chrono::steady_clock::now();
    auto ranges = static_cast<unsigned long>(count);
    ssize_t copied = write ? process_vm_writev(getpid(), mine, ranges, theirs, ranges, 0)
                           : process_vm_readv(getpid(), mine, ranges, theirs, ranges, 0);
    auto took = std::chrono::steady_clock::now() - start;
    copiesMade.fetch_add(1, std::memory_order_relaxed);
    copyNanoseconds.fetch_add(static_cast<uint64_t>(std::chrono::nanoseconds(took).count()), std::memory_order_relaxed);
    return copied == static_cast<ssize_t>(length);
}

bool CopyOne(void* local, const void* remote, size_t length, bool write) {
    if (length == 0) return true;
    if (!local || !remote) return false;
    iovec mine{local, length};
    iovec theirs{const_cast<void*>(remote), length};
    return Copy(&mine, &theirs, 1, length, write);
}

}  // namespace

bool GuardedRead(void* to, const void* from, size_t length) { return CopyOne(to, from, length, false); }

bool GuardedWrite(void* to, const void* from, size_t length) { return CopyOne(const_cast<void*>(from), to, length, true); }

bool GuardedWriteFields(std::span<const GuardedField> fields) {
    constexpr size_t kRangesACopy = 16;
    iovec mine[kRangesACopy], theirs[kRangesACopy];
    size_t count = 0, length = 0;
    auto flush = [&] {
        bool copied = count == 0 || Copy(mine, theirs, count, length, true);
        count = length = 0;
        return copied;
    };
    for (const GuardedField& field : fields) {
        if (field.length == 0) continue;
        if (!field.to || !field.from) {
            flush();
            return false;
        }
        mine[count] = {const_cast<void*>(field.from), field.length};
        theirs[count] = {field.to, field.length};
        ++count;
        length += field.length;
        if (count == kRangesACopy && !flush()) return false;
    }
    return flush();
}

uint64_t GuardedCopiesMade() { return copiesMade.load(std::memory_order_relaxed); }

uint64_t GuardedCopyNanoseconds() { return copyNanoseconds.load(std::memory_order_relaxed); }

}  // namespace Engine
