/*
 * Serves Lua's allocations through realloc and free, checking growth against the account before
 * the heap is touched and updating the count once the heap call has succeeded.
 */
#include "plugin/packages/lua/memory_account.h"

#include <cstdlib>

#include "plugin/packages/lua/call_limits.h"

namespace Vantorel::Scripting {

void* ResourceAlloc(void* accountData, void* block, size_t oldSize, size_t newSize) {
    auto& account = *static_cast<MemoryAccount*>(accountData);
    // Without a block, Lua passes the kind of object in oldSize, not a size.
    const size_t old = block ? oldSize : 0;
    if (newSize == 0) {
        account.used -= old;
        std::free(block);
        return nullptr;
    }
    if (newSize > old) {
        const uint64_t growth = newSize - old;
        if (account.used + growth > account.limit) return nullptr;
        if (account.call && account.call->RefuseGrowth(growth)) return nullptr;
    }
    // With a null block this allocates afresh. On failure the old block stays valid and the count
    // must stay as it was.
    void* moved = std::realloc(block, newSize);
    if (!moved) return nullptr;
    account.used = account.used - old + newSize;
    return moved;
}

}  // namespace Vantorel::Scripting
