module Vantorel.Vehicles

// The owned-car system's tick every 0.3 s; it arms the next one itself.
public class VantorelCarTick extends DelayCallback {
  public let system: wref<VantorelVehicleSystem>;

  public static func Arm(system: ref<VantorelVehicleSystem>) {
    let tick = new VantorelCarTick();
    tick.system = system;
    GameInstance.GetDelaySystem(system.GetGameInstance()).DelayCallback(tick, 0.3, false);
  }

  public func Call() {
    let system = this.system;
    if IsDefined(system) {
      system.Tick();
      VantorelCarTick.Arm(system);
    }
  }
}
