module Vantorel.Tests.Factions.Downed

import Vantorel.Jobs.*

// A released key as the jobs system hands it to the downed state while down.
@addMethod(VantorelJobsSystem)
public func TestDownedKey(code: Int32) -> Bool {
  return this.downed.OnKey(IntEnum<EInputKey>(code));
}

// As the first faction state starts it.
@addMethod(VantorelJobsSystem)
public func TestDownedStartVital() {
  this.downed.StartVital();
}

// The local player loses the immortality the vital tick gave him.
@addMethod(VantorelJobsSystem)
public func TestDownedMortal() {
  let game = this.GetGameInstance();
  GameInstance.GetGodModeSystem(game).ClearGodMode(GetPlayer(game).GetEntityID(), n"VantorelDowned");
}
