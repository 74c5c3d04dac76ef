#pragma once
// The running game as the engine holds it: the engine, its game framework and the framework's
// current game instance. Each may be absent (before start-up, in the main menu before a game
// instance exists). A game instance holds its game systems.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/handle.h"

namespace Engine {

class GameInstance;

// An engine job queue; systems get a default one at their initialisation.
struct JobQueue {
    void* unused = nullptr;
};

// The base of the game's game systems ("IGameSystem" to the scripts).
class IGameSystem : public IScriptable {
public:
    // The engine-side initialisation, called once the system has its game instance.
    virtual void OnInitialize(const JobQueue& jobs);
    virtual void OnWorldAttached();
    virtual void OnBeforeWorldDetach();
    virtual bool OnGameRestored();

    GameInstance* gameInstance = nullptr;
};

class GameInstance {
public:
    // The system registered for `type`; empty when there is none.
    Handle<IGameSystem> GetSystem(const Class* type) const;

    // The container, as the engine keeps it: system by class, class to implementing class, and
    // the list of systems. Game thread only.
    std::unordered_map<const Class*, Handle<IGameSystem>> systemMap;
    std::unordered_map<const Class*, const Class*> systemImplementation;
    std::vector<Handle<IGameSystem>> systems;
    // The scripts' own systems (script_systems.h).
    Handle<IScriptable> scriptableSystems;
};

class GameFramework {
public:
    GameInstance* gameInstance = nullptr;
};

class GameEngine {
public:
    // Null before the engine starts and after it stops.
    static GameEngine* Get();

    GameFramework* framework = nullptr;
};

// The game instance value that scripts pass around ("GameInstance" to the scripts).
struct ScriptGameInstance {
    GameInstance* instance = nullptr;
    void* unused = nullptr;
};

// The current game instance when the engine, its framework and the instance all exist.
GameInstance* CurrentGameInstance();

// Host side (the stand-in game): bring the chain up and down. Game thread only.
void StartEngine();                // engine and framework; the game's own classes (once)
void CreateGameInstance();         // needs a started engine
void DestroyGameInstance();        // releases its systems
void StopEngine();                 // destroys a game instance that is left, then the engine

}  // namespace Engine
