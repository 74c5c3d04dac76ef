module Vantorel.Tests.Played

import Vantorel.Characters.*

// A played character the test names, and none.
@addMethod(VantorelCharacterSystem)
public func TestPlay(name: String, surname: String, publicId: Int32) {
  let character = new VantorelCharacter();
  character.name = name;
  character.surname = surname;
  character.publicId = publicId;
  this.selected = character;
}

@addMethod(VantorelCharacterSystem)
public func TestStopPlaying() {
  this.selected = null;
}
