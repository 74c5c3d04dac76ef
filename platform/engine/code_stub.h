#pragma once
// Engine functions that plug-ins reach by address id live behind small stubs of executable
// code (x86-64): 16 leading bytes that are this build's own (a prologue that does nothing but
// differs per id, as the first bytes of a real function do), then a jump to the function's
// body. The leading bytes are what a plug-in compares with the bytes it expects for the game
// build it supports.
//
// A detour patches a stub for real: its leading bytes become a jump to the detour (FF 25, the
// jmp [rip+0] that detour libraries write), and the
// caller gets a trampoline that runs the displaced bytes and goes on into the stub, so the
// original stays callable. Only stubs can be detoured, each by one detour at a time. Patching
// is not atomic against a thread that runs the stub at that moment: engine threads that call
// stubs beside the game thread hold the code patch gate shared while they do, and a patch holds
// it alone, as a detour library suspends the game's other threads while it writes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>

namespace Engine {

inline constexpr size_t kBuildBytesLength = 16;
using BuildBytes = std::array<uint8_t, kBuildBytesLength>;

// This build's leading bytes for the id.
BuildBytes StubLeadingBytes(uint32_t addressId);

// A new stub for the id whose calls go to `body`.
void* CreateStub(uint32_t addressId, void* body);

std::shared_mutex& CodePatchGate();

// Diverts calls of `target` (a stub) to `detour`; *original then calls the displaced code (it is
// written before the first call can reach the detour).
// False, with nothing changed, when the target is no stub or is detoured already.
bool AttachDetour(void* target, void* detour, void** original);

// Puts the stub back; false when it carries no detour. The trampoline handed out by the attach
// stays callable for the life of the process, for calls that were inside the detour then.
bool DetachDetour(void* target);

// Where the branch at `code` goes: a relative call (E8 rel32) or a stub's absolute jump (movabs
// r11, imm64; jmp r11); 0 for any other instruction. The caller makes sure 13 bytes are readable.
uintptr_t BranchTargetAt(const uint8_t* code);

}  // namespace Engine
