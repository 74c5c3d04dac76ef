module Vantorel.Tests

import Vantorel.Characters.VantorelCharacterSystem

// A character is being played from the start: the character session that decides it is not in
// the bundle yet.
@replaceMethod(VantorelCharacterSystem)
public func IsPlaying() -> Bool {
  return true;
}
