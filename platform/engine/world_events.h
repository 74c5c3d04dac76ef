#pragma once
// The world's events as the game systems of the current game instance see them: the world is
// attached, the world is about to be detached, a game (a save) has been restored into it. The
// host (the stand-in game) raises them on the game thread; each reaches every system of the
// instance in the container's order. Nothing happens without a game instance.
namespace Engine {

void AttachWorld();
void DetachWorld();
void RestoreGame();

}  // namespace Engine
