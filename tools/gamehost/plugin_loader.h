#pragma once
// The loader, as the game process runs it: it opens each plug-in, checks its identity and
// interface version, loads it with `Main`, gives it the loader interface (log, game states,
// detours) and drives the game states' callbacks; at the end it unloads every plug-in. All of
// it on the game's main thread.
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/loader/loader.h"

namespace GameHost {

struct LoadedPlugin;

class PluginLoader {
public:
    explicit PluginLoader(bool refuseGameStates);
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    // Loads every "*.dll" directly inside each folder under `pluginsFolder`, in name order, but for
    // the folders named in `ignored` (letter case aside). A file that is not a loadable library
    // with the three exports, that speaks another interface version or whose load returns false
    // is logged and left out.
    void LoadPlugins(const std::filesystem::path& pluginsFolder, const std::vector<std::string>& ignored = {});

    void EnterState(Loader::GameStateType state);
    void UpdateState(Loader::GameStateType state);
    void ExitState(Loader::GameStateType state);

    // `Main` with reason Unload for every loaded plug-in, the last loaded first; detours a
    // plug-in left attached are detached. The libraries stay mapped until the process ends.
    void UnloadPlugins();

    // The loader interface's services, for the callbacks that plug-ins reach through it.
    bool AddGameState(LoadedPlugin* plugin, Loader::GameStateType state, const Loader::GameState* callbacks);

private:
    struct StateCallbacks {
        LoadedPlugin* plugin;
        Loader::GameState callbacks;
    };

    void LoadPlugin(const std::filesystem::path& file);
    void Forget(LoadedPlugin* plugin, bool closeLibrary);

    bool refuseGameStates_;
    std::list<LoadedPlugin> plugins_;
    std::map<Loader::GameStateType, std::vector<StateCallbacks>> states_;
};

}  // namespace GameHost
