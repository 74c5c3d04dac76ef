/*
 * Fills the loader's function tables with small adapters that pass detours and address lookups to
 * the engine and print log text to stderr. UseInProcessLoader registers the resolver as a library
 * export, then hands the tables to the plug-in.
 */
#include "tests/support/in_process_loader.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/engine/address_table.h"
#include "platform/engine/code_stub.h"
#include "platform/loader/loader.h"
#include "platform/win/modules.h"
#include "plugin/core/base/loader_services.h"

namespace TestSupport {
namespace {

uintptr_t Resolve(uint32_t addressId) { return Engine::ResolveAddress(addressId); }

void PrintF(Loader::PluginHandle, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void Print(Loader::PluginHandle, const char* text) { std::fprintf(stderr, "%s\n", text); }

// Reports success but keeps nothing, so the state's callbacks are not run from here.
bool AddState(Loader::PluginHandle, Loader::GameStateType, const Loader::GameState*) { return true; }

bool Attach(Loader::PluginHandle, void* target, void* detour, void** original) {
    return Engine::AttachDetour(target, detour, original);
}

bool Detach(Loader::PluginHandle, void* target) { return Engine::DetachDetour(target); }

// The entries are matched by position, and the formatting and plain variants must keep their
// places. The tables are static because the plug-in is given a pointer to them.
const Loader::Logger logger{&PrintF, &Print, &PrintF, &Print, &PrintF, &Print, &PrintF};
const Loader::GameStates gameStates{&AddState};
const Loader::Hooking hooking{&Attach, &Detach};
const Loader::Sdk sdk{{1, 0, 0, 0, 0}, {3, 0, 88, 46235}, &logger, &hooking, &gameStates, nullptr};

}  // namespace

void UseInProcessLoader() {
    // Repeated or concurrent calls register the module once.
    static std::once_flag once;
    std::call_once(once, [] {
        Win::RegisterModule("Z:\\game\\red4ext\\RED4ext.dll",
                            {{Loader::kResolveAddressExport, reinterpret_cast<void*>(&Resolve)}});
        Vantorel::KeepLoaderInterface(nullptr, &sdk);
    });
}

}  // namespace TestSupport
