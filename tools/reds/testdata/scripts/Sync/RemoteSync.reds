module Vantorel.Network.Managers

// Remote copies: a scriptable system with a periodic timer.
public class VantorelRemoteSync extends ScriptableSystem {
  private let ticks: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelRemoteSync> {
    let container = GameInstance.GetScriptableSystemsContainer(game);
    return container.Get(n"Vantorel.Network.Managers.VantorelRemoteSync") as VantorelRemoteSync;
  }

  private func OnAttach() {
    if !VantorelMP_IsActive() {
      return;
    }
    let tick = new VantorelSyncTick();
    tick.system = this;
    NetworkGameSystem.Later(this.GetGameInstance(), tick, 0.25);
  }

  public func Tick() {
    this.ticks += 1;
  }
}

public class VantorelSyncTick extends DelayCallback {
  public let system: wref<VantorelRemoteSync>;

  public func Call() {
    if IsDefined(this.system) {
      this.system.Tick();
    }
  }
}
