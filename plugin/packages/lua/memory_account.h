#pragma once
// The Lua allocation function with a memory limit. The account counts the sizes Lua asks for
// (not the heap's overhead), so it matches Lua's own count to the byte.
#include <cstddef>
#include <cstdint>

namespace Vantorel::Scripting {

class CallLimits;

struct MemoryAccount {
    uint64_t used = 0;
    uint64_t limit = 0;
    CallLimits* call = nullptr;  // when set, growth also answers to the running call's deadline
};

// lua_Alloc with a MemoryAccount as its user data: growth past the limit is refused (Lua then
// raises its memory error); shrinking and freeing never are.
void* ResourceAlloc(void* account, void* block, size_t oldSize, size_t newSize);

}  // namespace Vantorel::Scripting
