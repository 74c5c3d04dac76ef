#include "platform/engine/world_events.h"

#include <vector>

#include "platform/engine/game_instance.h"

namespace Engine {
namespace {

template <class Event>
void Raise(Event event) {
    GameInstance* instance = CurrentGameInstance();
    if (!instance) return;
    // A copy: a system may change the container while it handles the event.
    std::vector<Handle<IGameSystem>> systems = instance->systems;
    for (const Handle<IGameSystem>& system : systems) {
        if (system) event(*system.Get());
    }
}

}  // namespace

void AttachWorld() {
    Raise([](IGameSystem& system) { system.OnWorldAttached(); });
}

void DetachWorld() {
    Raise([](IGameSystem& system) { system.OnBeforeWorldDetach(); });
}

void RestoreGame() {
    Raise([](IGameSystem& system) { system.OnGameRestored(); });
}

}  // namespace Engine
