module Vantorel.World

import Vantorel.Rp.VantorelRpScreen
import Vantorel.Strip.VantorelIsWorldNpc

@addField(PlayerPuppet)
public let m_vantorelQuietAt: Float;

@addField(PlayerPuppet)
public let m_vantorelCrowdHidden: Int32;

@addField(PlayerPuppet)
public let m_vantorelCrowdLogAt: Float;

@addField(PlayerPuppet)
public let m_vantorelTrafficHidden: Int32;

// Once a second of simulation time, puts away around the player what a session has no place
// for (QuietRules.reds). Run from every sync tick in a session.
public func VantorelQuietSweep(game: GameInstance) {
  let player = GetPlayer(game);
  if !IsDefined(player) {
    return;
  }
  let now = VantorelRpScreen.Now(game);
  // A time far ahead is left from an earlier game instance's clock.
  if now < player.m_vantorelQuietAt && player.m_vantorelQuietAt - now <= 5.0 {
    return;
  }
  player.m_vantorelQuietAt = now + 1.0;
  VantorelPreventionCrowdOff(game);
  let world = VantorelWorldSystem.Get(game);
  let seat = GetMountedVehicle(player);
  let spawned = GameInstance.GetDynamicEntitySystem(game);
  for object in GameInstance.GetTargetingSystem(game).GetObjectsAround(player, 150.0) {
    if object.IsAttached() && !spawned.IsManaged(object.GetEntityID()) {
      VantorelQuietOne(game, player, world, seat, object);
    }
  }
  VantorelQuietReport(player, now);
}

public func VantorelQuietOne(game: GameInstance, player: ref<PlayerPuppet>, world: ref<VantorelWorldSystem>, seat: ref<VehicleObject>, object: ref<GameObject>) {
  let npc = object as ScriptedPuppet;
  if IsDefined(npc) {
    VantorelQuietNpc(game, player, npc);
    return;
  }
  let car = object as VehicleObject;
  if !IsDefined(car) || car == seat || car.IsPlayerVehicle() {
    return;
  }
  if VantorelIsPoliceCar(car) {
    VantorelPutAway(game, car);
    return;
  }
  if VantorelIsVanillaTrafficCar(car) && IsDefined(world) && world.TrimVanillaCar(car) {
    VantorelPutAway(game, car);
    player.m_vantorelTrafficHidden += 1;
  }
}

public func VantorelQuietNpc(game: GameInstance, player: ref<PlayerPuppet>, npc: ref<ScriptedPuppet>) {
  if !VantorelIsWorldNpc(npc) {
    return;
  }
  if VantorelMustHide(npc) {
    VantorelWorldLog("[quiet] hide npc " + TDBID.ToStringDEBUG(npc.GetRecordID()) + " name=" + npc.GetDisplayName());
    VantorelPutAway(game, npc);
    return;
  }
  if !VantorelWorldSystem.VanillaCrowd() && VantorelIsVanillaPedestrian(game, npc) {
    VantorelPutAway(game, npc);
    player.m_vantorelCrowdHidden += 1;
  }
}

// The counts of every 30 s, then from nothing again.
public func VantorelQuietReport(player: ref<PlayerPuppet>, now: Float) {
  if player.m_vantorelCrowdLogAt <= 0.0 || player.m_vantorelCrowdLogAt - now > 30.0 {
    player.m_vantorelCrowdLogAt = now + 30.0;
    return;
  }
  if now < player.m_vantorelCrowdLogAt {
    return;
  }
  VantorelWorldLog("[crowd] vanilla pedestrians put away in 30 s: " + IntToString(player.m_vantorelCrowdHidden));
  VantorelWorldLog("[traffic] vanilla traffic cars put away in 30 s: " + IntToString(player.m_vantorelTrafficHidden));
  player.m_vantorelCrowdHidden = 0;
  player.m_vantorelTrafficHidden = 0;
  player.m_vantorelCrowdLogAt = now + 30.0;
}
