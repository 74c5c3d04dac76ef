/*
 * Turns address ids into engine addresses through the loader and gives the three call wrappers the
 * script executor they need. The executor is kept in an atomic, so callers on several threads
 * share it without a lock.
 */
#include "plugin/core/base/game_runtime.h"

#include <atomic>

#include "platform/engine/build_bytes.h"
#include "platform/engine/code_stub.h"
#include "platform/loader/address_resolver.h"
#include "plugin/core/base/readable_memory.h"

namespace Vantorel {
namespace {

Engine::ScriptExecutor Resolve() {
    return reinterpret_cast<Engine::ScriptExecutor>(Loader::ResolveAddress(Engine::kScriptExecutorAddressId));
}

// Resolved by a load-time initialiser: the loader answers from the moment it opens the plug-in.
std::atomic<Engine::ScriptExecutor> executor{Resolve()};

}  // namespace

uintptr_t ResolveCheckedAddress(uint32_t addressId) {
    uintptr_t address = Loader::ResolveAddress(addressId);
    // The order matters: comparing the bytes reads them, which would crash on an address that is
    // not mapped, so readability is tested first.
    if (address == 0 || !IsReadableMemory(reinterpret_cast<const void*>(address), Engine::kBuildBytesLength)) return 0;
    return Engine::MatchesGameBuild(addressId, address) ? address : 0;
}

Engine::ScriptExecutor ScriptExecutor() {
    Engine::ScriptExecutor resolved = executor.load();
    if (resolved) return resolved;
    resolved = Resolve();
    // A null result is stored as well, but the next call then resolves again, so the lookup
    // repeats until it succeeds. Threads that meet here may each resolve and store.
    executor.store(resolved);
    return resolved;
}

bool CallScriptMethod(Engine::IScriptable* object, Engine::CName name, const Engine::ScriptArgument* result,
                      std::span<const Engine::ScriptArgument> arguments) {
    return Engine::CallMethod(ScriptExecutor(), object, name, result, arguments);
}

bool CallScriptStatic(Engine::CName className, Engine::CName functionName, const Engine::ScriptArgument* result,
                      std::span<const Engine::ScriptArgument> arguments) {
    return Engine::CallStatic(ScriptExecutor(), className, functionName, result, arguments);
}

bool CallScriptGlobal(Engine::CName name, const Engine::ScriptArgument* result,
                      std::span<const Engine::ScriptArgument> arguments) {
    return Engine::CallGlobal(ScriptExecutor(), name, result, arguments);
}

}  // namespace Vantorel
