/*
 * Keeps the loader's interface and the plug-in's handle in two file-level pointers and passes each
 * request on to the matching loader service. KeepLoaderInterface has to run first: until then the
 * four wrappers below return false and call nothing. Each wrapper also checks its own service,
 * since one can be absent while another is there.
 */
#include "plugin/core/base/loader_services.h"

#include <string>

#include "plugin/core/base/log.h"

namespace Vantorel {
namespace {

Loader::PluginHandle pluginHandle = nullptr;
const Loader::Sdk* loader = nullptr;

void WriteToLoader(Log::Level level, std::string_view line) {
    const Loader::Logger* logger = loader->logger;
    std::string text(line);
    switch (level) {
        // Passed as an argument to "%s", so that a percent sign in the line is not read as a
        // conversion.
        case Log::Level::Trace: logger->TraceF(pluginHandle, "%s", text.c_str()); return;
        case Log::Level::Info: logger->Info(pluginHandle, text.c_str()); return;
        case Log::Level::Warning: logger->Warn(pluginHandle, text.c_str()); return;
        case Log::Level::Error: logger->Error(pluginHandle, text.c_str()); return;
    }
}

}  // namespace

void KeepLoaderInterface(Loader::PluginHandle handle, const Loader::Sdk* sdk) {
    pluginHandle = handle;
    loader = sdk;
    // Set after both pointers are stored, because WriteToLoader uses them unchecked.
    if (sdk && sdk->logger) Log::SetSink(&WriteToLoader);
}

bool AddGameStateCallbacks(Loader::GameStateType state, const Loader::GameState& callbacks) {
    if (!loader || !loader->gameStates) return false;
    return loader->gameStates->Add(pluginHandle, state, &callbacks);
}

bool AttachDetour(void* target, void* detour, void** original) {
    if (!loader || !loader->hooking) return false;
    return loader->hooking->Attach(pluginHandle, target, detour, original);
}

bool DetachDetour(void* target) {
    if (!loader || !loader->hooking) return false;
    return loader->hooking->Detach(pluginHandle, target);
}

bool AddScriptReloadCallback(void (*onReloaded)()) {
    if (!loader || !loader->scripts) return false;
    return loader->scripts->AddReloadCallback(pluginHandle, onReloaded);
}

}  // namespace Vantorel
