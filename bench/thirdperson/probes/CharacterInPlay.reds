module Vantorel.Bench.ThirdPerson

import Vantorel.Characters.VantorelCharacterSystem

// A character in play, as the character session answers once the server selected one.
@wrapMethod(VantorelCharacterSystem)
public func IsPlaying() -> Bool {
  return true;
}
