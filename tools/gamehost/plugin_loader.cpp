/*
 * Loads plug-in libraries from the folders below a plug-ins folder, gives them a table of loader
 * functions and runs the callbacks they register for the game's states. Each plug-in's record
 * doubles as the handle it passes back, which is how log lines, detours and state callbacks are
 * booked to their owner. A library must have its three exports and the right interface version
 * before its Main is called. Unloading calls Main once more, then drops what was booked.
 */
#include "tools/gamehost/plugin_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>

#include "platform/engine/code_stub.h"
#include "platform/win/ascii.h"
#include "platform/win/paths.h"
#include "platform/win/text.h"
#include "tools/gamehost/loader_log.h"

namespace Loader {
// Gives state callbacks a non-null object to receive; nothing here sets or reads its member.
struct GameApplication {
    int unused;
};
}  // namespace Loader

namespace GameHost {

// The address of this record is the plug-in's handle, so it must not move while the plug-in is
// loaded; plugins_ has to keep its elements in place.
struct LoadedPlugin {
    PluginLoader* loader;
    std::string file;  // Windows path
    std::string name;
    void* library;
    Loader::MainFn main;
    // Targets still hooked for this plug-in, which Forget detaches.
    std::vector<void*> detours;
};

namespace {

Loader::GameApplication application{};

const char* StateName(Loader::GameStateType state) {
    switch (state) {
        case Loader::GameStateType::BaseInitialization: return "BaseInitialization";
        case Loader::GameStateType::LoadingInitialization: return "LoadingInitialization";
        case Loader::GameStateType::Running: return "Running";
        case Loader::GameStateType::Shutdown: return "Shutdown";
    }
    // Reached when a plug-in passes a number outside the enumerators.
    return "unknown";
}

// The cast is unchecked: the handle has to be the pointer that Main received.
LoadedPlugin* Plugin(Loader::PluginHandle handle) { return static_cast<LoadedPlugin*>(handle); }

void LogText(Loader::PluginHandle handle, const char* level, const char* text) {
    WriteLog(Plugin(handle)->name, level, text ? text : "");
}

// Text beyond 4095 characters is cut off. The finished text is passed on as plain text, so a
// percent sign in it is not formatted again.
void LogFormat(Loader::PluginHandle handle, const char* level, const char* format, va_list args) {
    char text[4096];
    std::vsnprintf(text, sizeof text, format, args);
    LogText(handle, level, text);
}

// A variadic function has to start its own va_list, so each level needs its own body; Warn, for
// example, becomes WarnF with the level "warning".
#define VANTOREL_LOADER_LOG(name, level)                                   \
    void name##F(Loader::PluginHandle handle, const char* format, ...) {   \
        va_list args;                                                      \
        va_start(args, format);                                            \
        LogFormat(handle, level, format, args);                            \
        va_end(args);                                                      \
    }
VANTOREL_LOADER_LOG(Trace, "trace")
VANTOREL_LOADER_LOG(Info, "info")
VANTOREL_LOADER_LOG(Warn, "warning")
VANTOREL_LOADER_LOG(Error, "error")
#undef VANTOREL_LOADER_LOG

void Info(Loader::PluginHandle handle, const char* text) { LogText(handle, "info", text); }
void Warn(Loader::PluginHandle handle, const char* text) { LogText(handle, "warning", text); }
void Error(Loader::PluginHandle handle, const char* text) { LogText(handle, "error", text); }

// The table holds plain function pointers without an object, so the loader is found through the
// handle.
bool AddState(Loader::PluginHandle handle, Loader::GameStateType state, const Loader::GameState* callbacks) {
    return Plugin(handle)->loader->AddGameState(Plugin(handle), state, callbacks);
}

bool Attach(Loader::PluginHandle handle, void* target, void* detour, void** original) {
    if (!Engine::AttachDetour(target, detour, original)) {
        WriteLog("loader", "warning", Plugin(handle)->name + ": a detour was refused");
        return false;
    }
    // Recorded only after the hook succeeded, so that Forget never detaches a target this plug-in
    // failed to hook.
    Plugin(handle)->detours.push_back(target);
    return true;
}

// A plug-in can remove only a target in its own list. If the engine refuses, the entry stays and
// Forget tries it again.
bool Detach(Loader::PluginHandle handle, void* target) {
    std::vector<void*>& detours = Plugin(handle)->detours;
    auto owned = std::find(detours.begin(), detours.end(), target);
    if (owned == detours.end() || !Engine::DetachDetour(target)) return false;
    detours.erase(owned);
    return true;
}

// The stand-in game loads its scripts once, before the plug-ins' second registration pass, and
// never reloads them while it runs: no reload callback ever becomes due.
bool AddReloadCallback(Loader::PluginHandle, void (*)()) { return true; }

// These tables are filled by position, so their order must follow the fields of the Loader types.
// They are static, so the pointers a plug-in gets stay valid after Main returns.
const Loader::Logger logger{&TraceF, &Info, &InfoF, &Warn, &WarnF, &Error, &ErrorF};
const Loader::GameStates gameStates{&AddState};
const Loader::Hooking hooking{&Attach, &Detach};
const Loader::Scripts scripts{&AddReloadCallback};
const Loader::Sdk sdk{{1, 0, 0, 0, 0}, {3, 0, 88, 46235}, &logger, &hooking, &gameStates, &scripts};

bool IsPluginFile(const std::filesystem::directory_entry& entry) {
    std::string extension = entry.path().extension().string();
    // "Mod.DLL" counts as ".dll". The unsigned char matters because tolower is undefined for
    // negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return entry.is_regular_file() && extension == ".dll";
}

std::vector<std::filesystem::path> SortedEntries(const std::filesystem::path& folder, bool folders) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // With the error code, a folder that is missing or cannot be opened yields an empty list
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (folders ? entry.is_directory() : IsPluginFile(entry)) found.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the load order, and with it the callback
    // order, repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

PluginLoader::PluginLoader(bool refuseGameStates) : refuseGameStates_(refuseGameStates) {}

// Plug-ins still loaded get their Unload call while the loader's members exist; after an explicit
// UnloadPlugins this does nothing.
PluginLoader::~PluginLoader() { UnloadPlugins(); }

// Looks exactly one level down: a library directly in the plug-ins folder, or in a nested
// subfolder, is not loaded.
void PluginLoader::LoadPlugins(const std::filesystem::path& pluginsFolder, const std::vector<std::string>& ignored) {
    for (const auto& folder : SortedEntries(pluginsFolder, true)) {
        std::string name = folder.filename().string();
        auto named = [&name](const std::string& entry) { return Win::EqualIgnoringAsciiCase(entry, name); };
        if (std::any_of(ignored.begin(), ignored.end(), named)) {
            Report("loader", "skipped %s: ignored by config.ini", Win::ToWindowsPath(folder).c_str());
            continue;
        }
        for (const auto& file : SortedEntries(folder, false)) LoadPlugin(file);
    }
}

void PluginLoader::LoadPlugin(const std::filesystem::path& file) {
    std::string windowsPath = Win::ToWindowsPath(file);
    Report("loader", "loading %s", windowsPath.c_str());
    // RTLD_NOW makes an unresolved function fail here rather than at its first call. RTLD_LOCAL
    // keeps a plug-in's symbols out of the lookup for libraries loaded later, as all of them
    // export the same three names.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        Report("loader", "skipped %s: not a loadable library (%s)", windowsPath.c_str(), dlerror());
        return;
    }
    auto query = reinterpret_cast<Loader::QueryFn>(dlsym(library, Loader::kQueryExport));
    auto supports = reinterpret_cast<Loader::SupportsFn>(dlsym(library, Loader::kSupportsExport));
    auto main = reinterpret_cast<Loader::MainFn>(dlsym(library, Loader::kMainExport));
    if (!query || !supports || !main) {
        Report("loader", "skipped %s: it lacks the exports Query, Supports and Main", windowsPath.c_str());
        dlclose(library);
        return;
    }
    Loader::PluginInfo info{};
    query(&info);
    // Without a name of its own, a plug-in is called after its file: "radio.dll" becomes "radio".
    std::string name = info.name ? Win::Narrow(info.name) : file.stem().string();
    std::string author = info.author ? Win::Narrow(info.author) : "";
    Report("loader", "%s %u.%u.%u by %s, for game %u.%u.%u.%u", name.c_str(), info.version.major, info.version.minor,
           info.version.patch, author.c_str(), info.runtime.major, info.runtime.minor, info.runtime.build,
           info.runtime.revision);
    // Checked before Main, which is the first call to receive the loader's tables.
    if (uint32_t version = supports(); version != Loader::kInterfaceVersion) {
        Report("loader", "skipped %s: it speaks interface %u, this loader %u", name.c_str(), version,
               Loader::kInterfaceVersion);
        dlclose(library);
        return;
    }
    // The record is stored before Main runs, because Main may already log, hook or add states
    // through its handle.
    LoadedPlugin& plugin = plugins_.emplace_back(LoadedPlugin{this, windowsPath, name, library, main, {}});
    if (!main(&plugin, Loader::MainReason::Load, &sdk)) {
        Report("loader", "%s refused to load", name.c_str());
        // Also undoes any detours and callbacks that Main registered before it refused.
        Forget(&plugin, true);
        return;
    }
    Report("loader", "%s loaded", name.c_str());
}

bool PluginLoader::AddGameState(LoadedPlugin* plugin, Loader::GameStateType state, const Loader::GameState* callbacks) {
    if (refuseGameStates_ || !callbacks) {
        Report("loader", "%s: callbacks for the %s state refused", plugin->name.c_str(), StateName(state));
        return false;
    }
    // The callbacks are copied, so the plug-in's own struct need not outlive the call. Entries run
    // in the order they were added.
    states_[state].push_back({plugin, *callbacks});
    Report("loader", "%s: callbacks added for the %s state", plugin->name.c_str(), StateName(state));
    return true;
}

void PluginLoader::EnterState(Loader::GameStateType state) {
    Report("game", "%s state", StateName(state));
    for (const StateCallbacks& entry : states_[state]) {
        // Each callback is optional, and a null one is skipped; what a callback returns is not
        // used.
        if (entry.callbacks.OnEnter) entry.callbacks.OnEnter(&application);
    }
}

void PluginLoader::UpdateState(Loader::GameStateType state) {
    for (const StateCallbacks& entry : states_[state]) {
        if (entry.callbacks.OnUpdate) entry.callbacks.OnUpdate(&application);
    }
}

void PluginLoader::ExitState(Loader::GameStateType state) {
    for (const StateCallbacks& entry : states_[state]) {
        if (entry.callbacks.OnExit) entry.callbacks.OnExit(&application);
    }
}

// Goes from the last loaded to the first: A, B, C unload as C, B, A. Forget removes the record,
// which ends the loop.
void PluginLoader::UnloadPlugins() {
    while (!plugins_.empty()) {
        LoadedPlugin& plugin = plugins_.back();
        Report("loader", "unloading %s", plugin.name.c_str());
        // Main runs before Forget, so the plug-in can still log and detach through its handle; its
        // result is ignored.
        plugin.main(&plugin, Loader::MainReason::Unload, &sdk);
        // The game ends right after its plug-ins unload; their libraries stay mapped until then,
        // so that what they keep for the life of the process stays theirs.
        Forget(&plugin, false);
    }
}

// Drops everything the loader holds of the plug-in; a refused one's library is closed.
void PluginLoader::Forget(LoadedPlugin* plugin, bool closeLibrary) {
    // These entries hold function pointers into the library, so they have to go before it can be
    // closed.
    for (auto& [state, entries] : states_) {
        std::erase_if(entries, [&](const StateCallbacks& entry) { return entry.plugin == plugin; });
    }
    // A hooked target would otherwise jump into unmapped code once the library is closed.
    for (void* target : plugin->detours) Engine::DetachDetour(target);
    if (closeLibrary) dlclose(plugin->library);
    // Comes last because it destroys the record that the steps above read. Comparing addresses
    // keeps another plug-in of the same name.
    plugins_.remove_if([&](const LoadedPlugin& entry) { return &entry == plugin; });
}

}  // namespace GameHost
