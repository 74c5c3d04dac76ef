#pragma once
// The two engine functions of the look copy: the appearance changer's submit and the morph
// target apply, found by address id and checked before use. A function passes when its first 16
// bytes are those of the supported build, or when it begins with another plug-in's jump; both must
// pass. Failed checks are tried again at most 20 times, at
// least 3001 ms of the steady tick count apart; a success is kept. Game thread.
#include <cstdint>
#include <string>

#include "platform/engine/appearance_changer.h"

namespace Vantorel {

struct LookFunctions {
    Engine::SubmitAppearanceFn submit = nullptr;
    Engine::ApplyMorphTargetFn morph = nullptr;
};

bool EnsureLookFunctions();
bool ResolveLookFunctions();
// Valid after EnsureLookFunctions answered true.
const LookFunctions& ResolvedLookFunctions();

// The 16 bytes at the address as "%02x " each, or "unreadable".
std::string HexBytes16(uintptr_t address);
// The code begins with a jump another plug-in wrote (E9, or FF 25).
bool HasForeignJump(uintptr_t address);

// Forgets the functions, their tries and the probe's count, as at the process's start.
void ResetLookFunctions();

}  // namespace Vantorel
