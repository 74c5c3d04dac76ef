#pragma once
// Method tables whose chosen slots lead through executable stubs (platform/engine/code_stub.h),
// as a graphics runtime's methods are real code that a detour can patch. Every object of a class
// shares one such table, so a detour attached through one object's table diverts them all.
#include <cstddef>
#include <cstdint>
#include <span>

namespace Gpu {

// Points the object (single inheritance, Itanium layout) at its class's stubbed table, made from
// its current table on the first call: `methodCount` slots, those in `stubbed` behind stubs with
// address ids `addressIdBase` + slot.
void UseStubbedMethodTable(void* object, size_t methodCount, std::span<const size_t> stubbed, uint32_t addressIdBase);

}  // namespace Gpu
