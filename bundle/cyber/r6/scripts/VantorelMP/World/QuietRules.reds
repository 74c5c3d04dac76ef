module Vantorel.World

import Vantorel.Strip.VantorelIsWorldNpc

// Which of the game's own characters and cars a session puts away: the story's people, the
// police, and the crowd and traffic that the server's players replace.

// Johnny Silverhand, by his record, or by a record's name (a look-alike "replacer" is no Johnny).
public func VantorelIsJohnny(object: ref<GameObject>) -> Bool {
  let puppet = object as ScriptedPuppet;
  if !IsDefined(puppet) {
    return false;
  }
  let record = puppet.GetRecordID();
  if record == t"Character.Silverhand" {
    return true;
  }
  let name = StrLower(TDBID.ToStringDEBUG(record));
  return StrContains(name, "silverhand") || StrContains(name, "johnny") && !StrContains(name, "replacer");
}

public func VantorelIsGang(affiliation: gamedataAffiliation) -> Bool {
  switch affiliation {
    case gamedataAffiliation.TygerClaws:
    case gamedataAffiliation.Maelstrom:
    case gamedataAffiliation.Valentinos:
    case gamedataAffiliation.SixthStreet:
    case gamedataAffiliation.Animals:
    case gamedataAffiliation.VoodooBoys:
    case gamedataAffiliation.Wraiths:
    case gamedataAffiliation.Scavengers:
    case gamedataAffiliation.Mox:
    case gamedataAffiliation.Barghest:
      return true;
    default:
      return false;
  }
}

public func VantorelIsStoryKind(kind: gamedataNPCQuestAffiliation) -> Bool {
  return !Equals(kind, gamedataNPCQuestAffiliation.General);
}

// The police, Johnny, and the story's people, vendors and civilians among the humans that are
// neither crowd nor gang.
public func VantorelMustHide(npc: ref<ScriptedPuppet>) -> Bool {
  if npc.IsCharacterPolice() || Equals(npc.GetAffiliation(), gamedataAffiliation.NCPD) || VantorelIsJohnny(npc) {
    return true;
  }
  if !Equals(npc.GetNPCType(), gamedataNPCType.Human) || npc.IsCrowd() || VantorelIsGang(npc.GetAffiliation()) {
    return false;
  }
  return VantorelIsStoryKind(npc.GetQuestAffiliation()) || npc.IsQuest() || npc.IsVendor() || Equals(npc.GetAffiliation(), gamedataAffiliation.Civilian);
}

// A living pedestrian of the game's crowd on foot.
public func VantorelIsVanillaPedestrian(game: GameInstance, npc: ref<ScriptedPuppet>) -> Bool {
  return npc.IsCrowd() && !npc.IsDead() && !VehicleComponent.IsMountedToVehicle(game, npc);
}

// A police car, or, when the world system trims it, a moving car of the game's traffic; never
// one of the player's own or the one the player sits in.
public func VantorelIsPoliceCar(car: ref<VehicleObject>) -> Bool {
  return Equals(car.GetAffiliation(), gamedataAffiliation.NCPD);
}

public func VantorelIsVanillaTrafficCar(car: ref<VehicleObject>) -> Bool {
  return car.IsCrowdVehicle() && !car.IsParked();
}

// Out of sight and out of the way: every component off, 300 m below where it stood.
public func VantorelPutAway(game: GameInstance, object: ref<GameObject>) {
  for component in object.ListComponents() {
    let part = component as IComponent;
    if IsDefined(part) {
      part.Toggle(false);
    }
  }
  let position = object.GetWorldPosition();
  position.Z -= 300.0;
  GameInstance.GetTeleportationFacility(game).Teleport(object, position, Quaternion.ToEulerAngles(object.GetWorldOrientation()));
}
