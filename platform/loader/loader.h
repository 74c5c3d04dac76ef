#pragma once
// The plug-in loader's interface, version 1, as a plug-in sees it. The loader opens each plug-in
// library, asks `Query` for its identity, checks that `Supports` answers the interface version
// it speaks, and calls `Main` with reason Load on the game's main thread; at the end of the game
// it calls `Main` with reason Unload. A false Load refuses the plug-in: it is unloaded and never
// called again.
//
// On this machine the loader is the stand-in game (tools/gamehost). Everything here is plain data
// and C functions, so that plug-in and loader agree on it across the library boundary.
#include <cstdint>

namespace Loader {

// Opaque to the plug-in: names the plug-in in every call it makes to the loader.
using PluginHandle = void*;

inline constexpr uint32_t kInterfaceVersion = 1;

struct SemVer {
    uint8_t major;
    uint16_t minor;
    uint32_t patch;
    uint32_t prereleaseType;  // 0 = none
    uint32_t prereleaseNumber;
};

// A Windows file version: the game executable's version that the plug-in targets.
struct FileVer {
    uint16_t major;
    uint16_t minor;
    uint16_t build;
    uint16_t revision;
};

// Filled by `Query`. Texts are UTF-16 and must outlive the plug-in's load.
struct PluginInfo {
    SemVer sdk;
    const char16_t* name;
    const char16_t* author;
    SemVer version;
    FileVer runtime;
};

enum class MainReason : uint32_t { Load = 0, Unload = 1 };

enum class GameStateType : uint32_t {
    BaseInitialization = 0,
    LoadingInitialization = 1,
    Running = 2,
    Shutdown = 3,
};

// The game application object that the game-state callbacks receive; opaque to plug-ins.
struct GameApplication;

// Callbacks of one game state, all on the game's main thread: enter once when the state starts,
// update once per frame (true = this plug-in is done with the state; the game goes on either
// way), exit once when it ends. A null callback is skipped.
struct GameState {
    bool (*OnEnter)(GameApplication* app);
    bool (*OnUpdate)(GameApplication* app);
    bool (*OnExit)(GameApplication* app);
};

// The loader's log for this plug-in. Each line reaches the loader's log with the plug-in's name
// and the level. Texts are UTF-8.
struct Logger {
    void (*TraceF)(PluginHandle handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void (*Info)(PluginHandle handle, const char* text);
    void (*InfoF)(PluginHandle handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void (*Warn)(PluginHandle handle, const char* text);
    void (*WarnF)(PluginHandle handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
    void (*Error)(PluginHandle handle, const char* text);
    void (*ErrorF)(PluginHandle handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

struct GameStates {
    // Adds the callbacks for a state; false when the loader refuses them.
    bool (*Add)(PluginHandle handle, GameStateType state, const GameState* callbacks);
};

// Code detours. After a true Attach, calls of `target` run `detour` instead, on whatever thread
// calls the target, and `*original` calls the target's displaced code. Detach puts the target
// back. A target that cannot be detoured (unknown code, already detoured) is refused with false.
struct Hooking {
    bool (*Attach)(PluginHandle handle, void* target, void* detour, void** original);
    bool (*Detach)(PluginHandle handle, void* target);
};

// The game's scripts. When the game has reloaded its scripts while it runs (their classes and
// functions replaced), the loader calls each callback added here, on the game's main thread,
// before any script function runs again. False when the loader does not tell of reloads.
struct Scripts {
    bool (*AddReloadCallback)(PluginHandle handle, void (*onReloaded)());
};

// The loader interface record that `Main` receives; valid until the Unload call returns. A null
// member is a service this loader does not offer.
struct Sdk {
    SemVer loaderVersion;
    FileVer gameVersion;
    const Logger* logger;
    const Hooking* hooking;
    const GameStates* gameStates;
    const Scripts* scripts;
};

// The plug-in's exports, found by these names.
using QueryFn = void (*)(PluginInfo* info);
using SupportsFn = uint32_t (*)();
using MainFn = bool (*)(PluginHandle handle, MainReason reason, const Sdk* sdk);

inline constexpr const char* kQueryExport = "Query";
inline constexpr const char* kSupportsExport = "Supports";
inline constexpr const char* kMainExport = "Main";

// The loader's own library and its address resolver export: resolver(id) is the address of the
// engine function with that 32-bit address id in the running game, 0 when unknown. It answers
// from the moment a plug-in library is opened (load-time initialisers use it).
inline constexpr const char* kLoaderModule = "RED4ext.dll";
inline constexpr const char* kResolveAddressExport = "RED4ext_ResolveAddress";
using ResolveAddressFn = uintptr_t (*)(uint32_t addressId);

}  // namespace Loader
