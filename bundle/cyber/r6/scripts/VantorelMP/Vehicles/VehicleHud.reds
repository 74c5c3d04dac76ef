module Vantorel.Vehicles

import Vantorel.Network.Managers.VantorelNoEntity

// The car part of the HUD page's state: the speedometer of the vehicle the player sits in. The
// slow part (name, caption, condition, fuel, lock) is rebuilt every fifth call only.
public class VantorelVehicleHud {
  private let game: GameInstance;
  private let vehicleId: EntityID;
  private let maxRpm: Float;
  private let calls: Int32;
  private let slow: String;
  private let measured: ref<VantorelMeasuredSpeed>;

  public static func Create(game: GameInstance) -> ref<VantorelVehicleHud> {
    let hud = new VantorelVehicleHud();
    hud.game = game;
    hud.measured = new VantorelMeasuredSpeed();
    return hud;
  }

  // The speedometer record as JSON; empty on foot.
  public func Json(now: Float) -> String {
    let player = GetPlayer(this.game);
    let vehicle = IsDefined(player) ? GetMountedVehicle(player) : null;
    if !IsDefined(vehicle) {
      this.Reset(VantorelNoEntity());
      return "";
    }
    if !Equals(vehicle.GetEntityID(), this.vehicleId) {
      this.Reset(vehicle.GetEntityID());
      this.maxRpm = VantorelCarRecord.MaxRpm(vehicle.GetRecordID());
    }
    if this.calls % 5 == 0 {
      this.slow = VantorelVehicleHudSlow.Json(this.game, vehicle);
    }
    this.calls += 1;
    let driver = VehicleComponent.IsDriver(this.game, player);
    let board = vehicle.GetBlackboard();
    let signed = IsDefined(board) ? board.GetFloat(n"SpeedValue") : 0.0;
    let rpm = IsDefined(board) ? board.GetFloat(n"RPMValue") : 0.0;
    let measured = this.measured.Measure(vehicle.GetWorldPosition(), now);
    let speed = AbsF(signed);
    // A passenger's copy moved by the network reads still: the distance it covered tells.
    if !driver && speed < 0.3 && measured > 0.5 {
      speed = measured;
    }
    let json = "{\"spd\":" + IntToString(RoundF(speed * 3.6));
    if this.maxRpm > 0.0 && (driver || rpm > 1.0) {
      json += ",\"rpm\":" + IntToString(RoundF(rpm)) + ",\"max\":" + IntToString(RoundF(this.maxRpm))
        + ",\"gear\":" + VantorelGearText(IsDefined(board) ? board.GetInt(n"GearValue") : 0, signed);
    }
    let lights = IsDefined(board) ? board.GetInt(n"HeadLightMode") : 0;
    return json + ",\"lights\":" + IntToString(lights) + ",\"drv\":" + (driver ? "1" : "0") + this.slow + "}";
  }

  private func Reset(vehicle: EntityID) {
    this.vehicleId = vehicle;
    this.maxRpm = 0.0;
    this.calls = 0;
    this.slow = "";
    this.measured.Reset();
  }
}

// The gear as the speedometer shows it: its number when in gear, else "R" backwards, else "N".
public func VantorelGearText(gear: Int32, signedSpeed: Float) -> String {
  if gear > 0 {
    return IntToString(gear);
  }
  return signedSpeed < -0.5 ? "\"R\"" : "\"N\"";
}
