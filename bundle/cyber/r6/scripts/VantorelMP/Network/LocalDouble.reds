module Vantorel.Network.Managers

import Vantorel.Camera.VantorelThirdPersonSystem

// The local third-person double while it is shown; none otherwise.
public func VantorelShownDouble(game: GameInstance) -> ref<ScriptedPuppet> {
  let camera = VantorelThirdPersonSystem.Get(game);
  return IsDefined(camera) ? camera.Double() : null;
}
