#pragma once
// The game's own classes and types that the plug-in's script contract names beyond the core
// types: entities and game objects, the events the player's hooks pass on, the input action
// enumeration and the system-requests handler, AI commands, animation features and the record
// types of the game's database, with the script names the engine gives them.
// They come with the engine's start, before any plug-in loads.
namespace Engine {

// Registers them once per process; later calls do nothing.
void RegisterGameClasses();

}  // namespace Engine
