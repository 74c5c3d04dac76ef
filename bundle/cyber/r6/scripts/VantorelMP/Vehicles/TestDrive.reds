module Vantorel.Vehicles

import Vantorel.Rp.VantorelRpScreen
import Vantorel.World.VantorelTeleport

// The test drive: warnings as the time runs out, then the player out of the test car and, 1.5 s
// later, back where the drive began. The server removes the test car itself.
public class VantorelTestDrive {
  // The test car's network id.
  private let netId: String;
  private let active: Bool;
  // 0 driving, 1 returning.
  private let phase: Int32;
  private let endsAt: Float;
  private let returnAt: Float;
  private let back: Vector4;
  private let warned30: Bool;
  private let warned10: Bool;

  // False while one runs or without a player.
  public func Start(system: ref<VantorelVehicleSystem>, record: String, seconds: Int32, netId: String) -> Bool {
    let player = GetPlayer(system.GetGameInstance());
    if this.active || !IsDefined(player) {
      return false;
    }
    let back: Vector4;
    if !system.showroom.TestDriveReturn(back) {
      back = player.GetWorldPosition();
    }
    this.back = back;
    this.netId = netId;
    this.active = true;
    this.phase = 0;
    this.endsAt = system.Now() + Cast<Float>(seconds);
    this.warned30 = false;
    this.warned10 = false;
    system.Notify("Тест-драйв " + system.CarName(record) + ": " + IntToString(seconds) + " секунд", 5.0);
    return true;
  }

  public func IsActive() -> Bool {
    return this.active;
  }

  public func Tick(system: ref<VantorelVehicleSystem>, now: Float) {
    if !this.active {
      return;
    }
    if this.phase == 1 {
      if now >= this.returnAt {
        this.Return(system);
      }
      return;
    }
    let left = CeilF(this.endsAt - now);
    if left <= 0 {
      this.End(system, now);
      return;
    }
    if left == 30 && !this.warned30 {
      this.warned30 = true;
      system.Notify("Тест-драйв: осталось 30 с", 2.0);
    }
    if left == 10 && !this.warned10 {
      this.warned10 = true;
      system.Notify("Тест-драйв: осталось 10 с", 2.0);
    }
  }

  private func End(system: ref<VantorelVehicleSystem>, now: Float) {
    let game = system.GetGameInstance();
    if this.InTestCar(game) {
      VantorelTeleport.Unmount(game);
    }
    this.phase = 1;
    this.returnAt = now + 1.5;
  }

  private func Return(system: ref<VantorelVehicleSystem>) {
    this.active = false;
    let game = system.GetGameInstance();
    let player = GetPlayer(game);
    if !IsDefined(player) {
      return;
    }
    let angles: EulerAngles;
    angles.Yaw = VantorelRpScreen.Yaw(player);
    VantorelTeleport.Go(game, this.back, angles);
    system.Notify("Тест-драйв окончен, вы вернулись в автосалон", 4.0);
  }

  private func InTestCar(game: GameInstance) -> Bool {
    let player = GetPlayer(game);
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(player) || !IsDefined(net) || StrLen(this.netId) == 0 {
      return false;
    }
    let vehicle = GetMountedVehicle(player);
    return IsDefined(vehicle) && Equals(vehicle.GetEntityID(), net.ResolveRemoteEntity(this.netId));
  }
}
