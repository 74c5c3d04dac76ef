module Vantorel.Characters

// Every delayed step of the character session: the action's name goes back to the system.
public class VantorelCharacterDelay extends DelayCallback {
  public let system: wref<VantorelCharacterSystem>;
  public let action: CName;

  public func Call() {
    let system = this.system;
    if IsDefined(system) {
      system.OnDelay(this.action);
    }
  }
}
