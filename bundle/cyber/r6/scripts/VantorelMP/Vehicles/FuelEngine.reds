module Vantorel.Vehicles

// The engine of an empty car the player drives: off at once and held off the way quests hold it,
// the brakes applied while it still rolls 6 s later, and running again once refuelled.
public class VantorelFuelEngine {
  // The car whose tank was found empty and whose engine was cut.
  private let entity: EntityID;
  private let cut: Bool;
  // When the tank was found empty; -1 when not empty.
  private let emptySince: Float;

  public static func Create() -> ref<VantorelFuelEngine> {
    let engine = new VantorelFuelEngine();
    engine.emptySince = -1.0;
    return engine;
  }

  public func Run(vehicle: ref<VehicleObject>, percent: Float, now: Float) {
    let id = vehicle.GetEntityID();
    if percent > 0.0 {
      if this.cut && Equals(this.entity, id) {
        vehicle.LockEngineState(false);
        vehicle.TurnEngineOn(true);
        this.cut = false;
      }
      this.emptySince = -1.0;
      return;
    }
    if this.emptySince < 0.0 || !Equals(this.entity, id) {
      this.emptySince = now;
      this.entity = id;
      this.cut = false;
    }
    if !this.cut || vehicle.IsEngineTurnedOn() {
      vehicle.LockEngineState(false);
      vehicle.TurnEngineOn(false);
      vehicle.LockEngineState(true);
      this.cut = true;
    }
    if now - this.emptySince > 6.0 && vehicle.GetCurrentSpeed() > 1.5 {
      let brakes = new vehicleForceBrakesEvent();
      brakes.forceBrakesFor = 0.6;
      vehicle.QueueEvent(brakes);
    }
  }

  // On foot the empty tank is forgotten; a cut engine stays held until its car is refuelled.
  public func Reset() {
    this.emptySince = -1.0;
  }
}
