#pragma once
// The engine functions that plug-ins find by 32-bit address id, each behind its code stub (see
// code_stub.h). The loader's address resolver answers from this table.
#include <cstdint>

namespace Engine {

// The address of the function with that id in the running game; 0 when the id is unknown.
uintptr_t ResolveAddress(uint32_t addressId);

// Puts a function into the table behind a new stub; an id that is taken keeps its function.
// Returns the stub's address.
uintptr_t RegisterAddress(uint32_t addressId, void* body);

}  // namespace Engine
