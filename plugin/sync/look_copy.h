#pragma once
// Look copy: remote avatars take the players' looks.
namespace Vantorel {

// Attaches the look probe's detour (at load, when the option look_test is on); true when attached.
bool AttachLookProbeHook();

}  // namespace Vantorel
