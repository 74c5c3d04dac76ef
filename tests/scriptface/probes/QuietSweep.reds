module Vantorel.World

// The quiet sweep seam as a test probe.
public func VantorelQuietSweep(game: GameInstance) {
  Note("quiet sweep");
}
