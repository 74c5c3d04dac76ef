#pragma once
// The start that the script face's benchmark sessions share: the engine up, the plug-in's system
// standing in with its game-thread natives (RunLater queued for the session to run) and the
// bundle's scripts loaded. The session then programs the plug-in's answers and makes the game
// instance.
#include <memory>

#include "platform/engine/game_world.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "tests/scriptface/bench_scripts.h"

namespace ScriptFace {

// With `nativeSwitch` the plug-in's switch "VantorelMP_IsActive" answers true from a native body,
// as the plug-in's does, instead of being recorded: scripts that ask it for every map pin each
// frame would otherwise time the recorder's bookkeeping. StopNativeSwitch takes it away again.
std::unique_ptr<BenchScripts> StartBundleScripts(bool nativeSwitch = false);
void StopNativeSwitch();

// The plug-in's session is logged in.
void SetConnected(const Engine::Handle<Engine::IScriptable>& network);

// A logged-in session of the bundle's scripts (the plug-in's switch a native) whose sends to the
// server are taken, with a new game instance and the player at the origin looking north, the
// camera at his eyes.
struct PlayedStart {
    std::unique_ptr<BenchScripts> scripts;
    Engine::Handle<Engine::IScriptable> network;
    Engine::Handle<Engine::PlayerPuppet> player;
};
PlayedStart StartPlayedSession(Engine::EntityID player);
// The character the server chose for such a session.
inline constexpr const char* kSelectedCharacter = "SELECTED|8|Ann|Lee|f|||0|texas|12";
// Whether the session's character is playing.
bool CharacterPlaying();

}  // namespace ScriptFace
