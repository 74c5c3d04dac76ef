module Vantorel.Jobs

import Vantorel.Rp.VantorelRpScreen

// The taxi driver's job car, spawned and removed by its tag, and the mechanic's repair of a
// client's car.
public abstract class VantorelCivilCar {
  public static func Tag() -> CName {
    return n"VantorelCivilCar";
  }

  // A new car of a known vehicle record 6 m ahead of the player, 0.5 m up, across the player's
  // way; the previous one goes. False for an unknown record or without a player.
  public static func Spawn(game: GameInstance, record: String) -> Bool {
    let id = TDBID.Create(record);
    let player = GetPlayer(game);
    if !TweakDBInterface.HasVehicleRecord(id) || !IsDefined(player) {
      return false;
    }
    let entities = GameInstance.GetDynamicEntitySystem(game);
    entities.DeleteTagged(VantorelCivilCar.Tag());
    let at = player.GetWorldPosition();
    let forward = Quaternion.GetForward(player.GetWorldOrientation());
    let blueprint = new DynamicEntitySpec();
    blueprint.recordID = id;
    blueprint.position = new Vector4(at.X + 6.0 * forward.X, at.Y + 6.0 * forward.Y, at.Z + 0.5, 1.0);
    let turned: EulerAngles;
    turned.Yaw = VantorelRpScreen.Yaw(player) + 90.0;
    blueprint.orientation = EulerAngles.ToQuat(turned);
    blueprint.alwaysSpawned = true;
    blueprint.persistState = false;
    blueprint.persistSpawn = false;
    let tags: array<CName>;
    ArrayPush(tags, VantorelCivilCar.Tag());
    blueprint.tags = tags;
    entities.CreateEntity(blueprint);
    return true;
  }

  public static func Remove(game: GameInstance) {
    GameInstance.GetDynamicEntitySystem(game).DeleteTagged(VantorelCivilCar.Tag());
  }

  // The car the player sits in, else the one looked at, within 12 m: made whole. False when
  // there is none.
  public static func Repair(game: GameInstance) -> Bool {
    let player = GetPlayer(game);
    if !IsDefined(player) {
      return false;
    }
    let car = GetMountedVehicle(player);
    if !IsDefined(car) {
      car = GameInstance.GetTargetingSystem(game).GetLookAtObject(player, false, false) as VehicleObject;
    }
    if !IsDefined(car) || Vector4.Distance(car.GetWorldPosition(), player.GetWorldPosition()) > 12.0 {
      return false;
    }
    car.QueueEvent(new VehicleRepairEvent());
    car.DestructionResetGrid();
    car.DestructionResetGlass();
    return true;
  }
}
