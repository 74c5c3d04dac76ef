module Vantorel.Vehicles

// The dealer's showroom: the player held at the camera point, the preview car turning on the
// podium, the web or ink dealer menu, and the paint of cars. Still to come: until then nobody
// enters it and nothing is painted.
public class VantorelShowroom {
  private let system: wref<VantorelVehicleSystem>;

  public static func Create(system: ref<VantorelVehicleSystem>) -> ref<VantorelShowroom> {
    let showroom = new VantorelShowroom();
    showroom.system = system;
    return showroom;
  }

  // "VEH|SHOW|…" split at "|".
  public func SetPoints(fields: array<String>) {}

  // "VEH|MENU|dealer": enter the showroom and open the dealer menu.
  public func Enter() {}

  public func IsInside() -> Bool {
    return false;
  }

  // The dealer (web or ink) is open.
  public func IsMenuOpen() -> Bool {
    return false;
  }

  public func OnWeb(event: String, payload: String) {}

  // After each car list: the dealer's wallet shown again.
  public func OnWallet() {}

  // The owned-car system's 0.3 s tick: the paint queue.
  public func OnTick(now: Float) {}

  // True and the point when the player left the showroom for a test drive: the drive returns
  // there.
  public func TestDriveReturn(out position: Vector4) -> Bool {
    return false;
  }

  public func Paint(vehicle: ref<VehicleObject>, color: String) -> Bool {
    return false;
  }
}
