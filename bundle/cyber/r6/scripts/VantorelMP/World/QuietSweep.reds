module Vantorel.World

// The world rules' quiet sweep of the game's own traffic and crowds, run on every sync tick. The
// feature itself is still to come: until then it does nothing.
public func VantorelQuietSweep(game: GameInstance) {}
