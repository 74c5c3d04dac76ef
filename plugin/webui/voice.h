#pragma once
// Positional voice chat over the game connection.
namespace Voice {

// Stops the audio devices and frees the coder state; called at unload before the networking
// library stops.
void Shutdown();

}  // namespace Voice
