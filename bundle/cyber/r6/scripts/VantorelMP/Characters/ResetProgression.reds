module Vantorel.Characters

import Vantorel.Network.Managers.VantorelSetHealth

// A chosen character starts the way the server keeps it, not the way the base save left the
// player. The game's development data (perks, attributes, proficiencies, level, points) cannot be
// reset from here yet: only the health starts full.
public func VantorelResetProgression(game: GameInstance) {
  let player = GetPlayer(game);
  if IsDefined(player) {
    VantorelSetHealth(game, player.GetEntityID(), 100.0);
  }
}
