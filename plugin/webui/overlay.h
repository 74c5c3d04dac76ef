#pragma once
// The Direct3D 12 overlay's detours on the game's swap chain.
namespace Overlay {

// Detaches the overlay's detours; harmless when none are attached.
void RemoveHooks();

}  // namespace Overlay
