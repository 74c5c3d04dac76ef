#pragma once
// What the game keeps for a session that the scripts change, each a game system of the game
// instance: the sound events played ("AudioSystem.Play", from "GameInstance.GetAudioSystem") and
// the game tones the mixer was told of ("AudioSystem.NotifyGameTone"),
// an ink controller's interface sounds ("inkCustomController.PlaySound" of a widget kind and an
// event, kept as "Kind.Event"), the player's settings ("UserSettings.GetVar" of a group and a name, from
// "GameInstance.GetSettingsSystem", a "ConfigVar" of its kind; here the integer "MasterVolume" in
// "/audio/volume", 0 to 100, default 100, a "ConfigVarInt" with "GetValue", "SetValue" and
// "GetDefaultValue", and the display's "Resolution" in "/video/display", a "ConfigVarListString"
// whose "GetValue" is its text such as "1920x1080", missing until the host sets it; an unknown
// or missing variable answers null) and the save locks
// ("SaveLockSystem.AddSaveLock" by name, from "GameInstance.GetSaveLockSystem"; the game saves
// only while none is held), and the journal's tracked entry ("JournalManager", from
// "GameInstance.GetJournalManager"; "TrackEntry", "UntrackEntry", "GetTrackedEntry"). Nothing sounds and nothing is saved here. Game thread.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class GameInstance;
class IScriptable;
class TypeSystem;

// Raises the player's "OnMakePlayerVisibleAfterSpawn" (at the spawn, once the player is shown);
// nothing while no script declares its event.
void ShowPlayerAfterSpawn(IScriptable* player);

// Host side, for the current game instance (nothing without one).
std::vector<std::string> PlayedSoundEvents();
std::vector<std::string> GameTones();
int32_t MasterVolume();
void SetMasterVolume(int32_t volume);
// The display resolution's text; empty: the setting is missing (as it is at the start).
std::string DisplayResolution();
void SetDisplayResolution(const std::string& resolution);
std::vector<std::string> SaveLocks();

void RegisterSessionStateTypes(TypeSystem& types);
void CreateSessionStateSystems(GameInstance& instance);

}  // namespace Engine
