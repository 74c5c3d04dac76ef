/*
 * Looks up two engine functions, checks the code bytes found there and keeps both pointers in one
 * shared record. EnsureLookFunctions decides whether a new attempt is due; ResolveLookFunctions
 * makes it and stores the pointers only when both pass. ResolvedLookFunctions merely reads the
 * record, so a successful EnsureLookFunctions call has to come first. The logging probe passes the
 * same gate, then detours submit, prints a limited number of calls and forwards each one.
 */
#include "plugin/sync/avatars/look_functions.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "platform/engine/build_bytes.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/name_pool.h"
#include "platform/loader/address_resolver.h"
#include "platform/win/clock.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/readable_memory.h"
#include "plugin/sync/avatars/look_copy.h"
#include "plugin/sync/common/engine_objects.h"

namespace Vantorel {
namespace {

constexpr int kMaxTries = 20;
constexpr uint64_t kRetryMs = 3001;
constexpr uint32_t kProbeLines = 60;

struct Resolution {
    LookFunctions functions;
    bool tried = false;
    int tries = 0;
    uint64_t lastTryMs = 0;
    bool result = false;
};
// Plain state without a lock, so its users have to stay on one thread; the probe's counter is
// separate and atomic.
Resolution resolution;

std::atomic<uint32_t> probeCalls{0};
Engine::SubmitAppearanceFn displacedSubmit = nullptr;

bool Readable16(uintptr_t address) {
    return address != 0 && IsReadableMemory(reinterpret_cast<const void*>(address), Engine::kBuildBytesLength);
}

// Readability is tested first, so a null or unmapped address never reaches the byte comparison.
bool Exact(uint32_t id, uintptr_t address) { return Readable16(address) && Engine::MatchesGameBuild(id, address); }

std::string Item(const Engine::AppearanceItem& item) {
    return std::to_string(item.key) + " " + Engine::NamePool::Text(item.appearance);
}

// The call is counted before its pointers are tested, so one with a null argument uses up budget
// too. At most 60 calls are printed, each with one heading, up to 5 added and 3 removed items: no
// more than 540 lines.
bool LookProbeDetour(void* changer, const Engine::Handle<Engine::IScriptable>* entity,
                     const Engine::AppearanceItemSpan* remove, const Engine::AppearanceItemSpan* add,
                     Engine::AppearanceCompletion* completion, bool flag) {
    uint32_t call = probeCalls.fetch_add(1);
    if (call < kProbeLines && entity && remove && add) {
        Engine::IScriptable* object = entity->Get();
        uint64_t id = 0;
        // The id is read straight from offset 0x48 of the object, so those 8 bytes are checked
        // first; if they can't be read, 0 is logged.
        if (object && IsReadableMemory(reinterpret_cast<const char*>(object) + 0x48, 8)) {
            id = *reinterpret_cast<const uint64_t*>(reinterpret_cast<const char*>(object) + 0x48);
        }
        Log::Info("[look probe] entity %" PRIu64 " (%s): remove %lld, add %lld, flag %d, functor %p", id,
                  ClassNameOf(object).c_str(), static_cast<long long>(remove->Count()),
                  static_cast<long long>(add->Count()), flag ? 1 : 0, completion ? completion->target : nullptr);
        for (uint64_t i = 0; i < add->Count() && i < 5; ++i) Log::Info("[look probe]   + %s", Item(add->begin[i]).c_str());
        for (uint64_t i = 0; i < remove->Count() && i < 3; ++i) {
            Log::Info("[look probe]   - %s", Item(remove->begin[i]).c_str());
        }
    }
    return displacedSubmit(changer, entity, remove, add, completion, flag);
}

}  // namespace

std::string HexBytes16(uintptr_t address) {
    if (!Readable16(address)) return "unreadable";
    std::string text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(address);
    for (size_t i = 0; i < Engine::kBuildBytesLength; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", bytes[i]);
        text += hex;
    }
    return text;
}

bool HasForeignJump(uintptr_t address) {
    if (!Readable16(address)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(address);
    // E9 is a relative jump and FF 25 an indirect one through a stored address; a hook that starts
    // with other instructions counts as a mismatch.
    return bytes[0] == 0xE9 || (bytes[0] == 0xFF && bytes[1] == 0x25);
}

bool ResolveLookFunctions() {
    uintptr_t submit = Loader::ResolveAddress(Engine::kSubmitAppearanceAddressId);
    uintptr_t morph = Loader::ResolveAddress(Engine::kApplyMorphTargetAddressId);
    bool submitExact = Exact(Engine::kSubmitAppearanceAddressId, submit);
    bool morphExact = Exact(Engine::kApplyMorphTargetAddressId, morph);
    bool submitJump = !submitExact && HasForeignJump(submit);
    bool morphJump = !morphExact && HasForeignJump(morph);
    // Another plug-in's jump stands in for a function's bytes: the call goes on through its hook.
    if (!(submitExact || submitJump) || !(morphExact || morphJump)) {
        Log::Warning("[look] engine functions do not match (try %d): submit %p %s [%s], morph %p %s [%s]", resolution.tries,
                     reinterpret_cast<void*>(submit), submitExact ? "ok" : "MISMATCH", HexBytes16(submit).c_str(),
                     reinterpret_cast<void*>(morph), morphExact ? "ok" : "MISMATCH", HexBytes16(morph).c_str());
        return false;
    }
    if (submitJump || morphJump) {
        Log::Info("[look] engine functions carry another plugin's hook, used through it: submit [%s], morph [%s]",
                  HexBytes16(submit).c_str(), HexBytes16(morph).c_str());
    }
    // Stored together and only after both checks, so a failed attempt leaves the record as it was.
    resolution.functions.submit = reinterpret_cast<Engine::SubmitAppearanceFn>(submit);
    resolution.functions.morph = reinterpret_cast<Engine::ApplyMorphTargetFn>(morph);
    return true;
}

bool EnsureLookFunctions() {
    uint64_t now = Win::GetTickCount64();
    // A success is final, and so is the 20th failure until a reset. In between, a failure at tick
    // 10000 is still the answer at 13000 (3000 is under 3001), and a call at 13001 tries again.
    if (resolution.tried &&
        (resolution.result || resolution.tries >= kMaxTries || now - resolution.lastTryMs < kRetryMs)) {
        return resolution.result;
    }
    resolution.tried = true;
    // Counted before the attempt, because the mismatch warning prints this number.
    ++resolution.tries;
    resolution.lastTryMs = now;
    resolution.result = ResolveLookFunctions();
    if (resolution.result && resolution.tries > 1) {
        Log::Info("[look] engine functions matched on try %d", resolution.tries);
    }
    return resolution.result;
}

const LookFunctions& ResolvedLookFunctions() { return resolution.functions; }

bool AttachLookProbeHook() {
    if (!EnsureLookFunctions()) return false;
    void* original = nullptr;
    bool attached = AttachDetour(reinterpret_cast<void*>(resolution.functions.submit),
                                 reinterpret_cast<void*>(&LookProbeDetour), &original);
    if (attached) displacedSubmit = reinterpret_cast<Engine::SubmitAppearanceFn>(original);
    Log::Info("[look probe] hook %s", attached ? "attached" : "FAILED");
    return attached;
}

// The displaced submit pointer is left alone: an attached detour stays in place and still calls
// through it.
void ResetLookFunctions() {
    resolution = Resolution{};
    probeCalls.store(0);
}

}  // namespace Vantorel
