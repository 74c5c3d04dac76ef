#pragma once
// The game's script systems, as the scripts reach them through the game instance:
// - "ScriptableSystem": with each game instance, one instance of every non-abstract script
//   class extending it, each under its class's full name in the instance's container
//   ("ScriptableSystemsContainer", from "GameInstance.GetScriptableSystemsContainer", whose
//   "Get" finds one by that name); "OnAttach" runs on each in full-name order once all exist,
//   "OnPlayerAttach" when the local player spawns, "OnDetach" when the game instance ends.
// - "GetGameInstance": the global, and on game systems and scriptable systems.
// - "LogChannel" (channel, text): handed to the listener the host installs.
// The engine raises those script methods as game methods (game_methods.h), so the scripts' own
// definitions (and their wrappers) run. Game thread only.
#include <functional>
#include <string>

#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"

namespace Engine {

class GameInstance;
class PlayerPuppet;
class TypeSystem;

class ScriptableSystem : public IScriptable {
public:
    Class* GetNativeType() override;
    GameInstance* game = nullptr;
};

// The scriptable system registered under the full class name; empty when none.
Handle<IScriptable> FindScriptableSystem(CName fullName);

using ScriptLogListener = std::function<void(CName channel, const std::string& text)>;
void SetScriptLogListener(ScriptLogListener listener);
// A line of the channel, as the scripts' "LogChannel" writes it; engine stand-ins log through it.
void WriteScriptLog(CName channel, const std::string& text);

// Engine side.
void RegisterScriptSystemTypes(TypeSystem& types);
void AttachScriptableSystems(GameInstance& instance);
void DetachScriptableSystems(GameInstance& instance);
void NotifyPlayerAttached(const Handle<PlayerPuppet>& player);

}  // namespace Engine
