module Vantorel.Network.Managers

import Vantorel.World.VantorelTeleport

// The watch over removed entities: each entity the plug-in had deleted is kept by a weak
// reference, and once a minute a line reports those that still live 30 s after their removal.
public class VantorelEntityGone extends ScriptableSystem {
  private let entities: array<wref<Entity>>;
  private let removedAt: array<Float>;
  private let vehicles: array<Bool>;
  private let deleted: Int32;
  private let freed: Int32;
  private let nextReport: Float;

  public static func Get(game: GameInstance) -> ref<VantorelEntityGone> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelEntityGone") as VantorelEntityGone;
  }

  private func OnAttach() {
    this.nextReport = 60.0;
  }

  public func Track(game: GameInstance, id: EntityID) {
    let entity = GameInstance.FindEntityByID(game, id);
    if !IsDefined(entity) {
      return;
    }
    let weak: wref<Entity> = entity;
    ArrayPush(this.entities, weak);
    ArrayPush(this.removedAt, VantorelSimSeconds(game));
    ArrayPush(this.vehicles, IsDefined(entity as VehicleObject));
    this.deleted += 1;
  }

  public func Check(net: ref<NetworkGameSystem>) {
    let now = VantorelSimSeconds(net.GetGameInstance());
    if now < this.nextReport {
      return;
    }
    this.nextReport = now + 60.0;
    this.DropFreed();
    let cars = 0;
    let copies = 0;
    let oldest = 0.0;
    let i = 0;
    while i < ArraySize(this.entities) {
      let age = now - this.removedAt[i];
      if age > 30.0 {
        if this.vehicles[i] {
          cars += 1;
        } else {
          copies += 1;
        }
        oldest = MaxF(oldest, age);
      }
      i += 1;
    }
    if cars + copies == 0 {
      return;
    }
    net.Log("[entgone] deleted " + IntToString(this.deleted) + ", freed " + IntToString(this.freed) + ", alive after 30 s: cars " + IntToString(cars) + ", copies " + IntToString(copies) + ", oldest " + FloatToStringPrec(oldest, 0) + " s");
  }

  private func DropFreed() {
    let i = ArraySize(this.entities) - 1;
    while i >= 0 {
      if !IsDefined(this.entities[i]) {
        ArrayErase(this.entities, i);
        ArrayErase(this.removedAt, i);
        ArrayErase(this.vehicles, i);
        this.freed += 1;
      }
      i -= 1;
    }
  }
}

// Deletes a removed car once the local player is out of it, trying 12 times 0.25 s apart.
public class VantorelDeleteEntityLater extends DelayCallback {
  public let game: GameInstance;
  public let id: EntityID;
  public let tries: Int32;

  public func Call() {
    let net = GameInstance.GetNetworkGameSystem();
    if this.tries < 12 && Equals(VantorelLocalSeat(this.game), this.id) {
      this.tries += 1;
      if this.tries == 1 || this.tries == 12 {
        VantorelTeleport.Unmount(this.game);
      }
      NetworkGameSystem.Later(this.game, this, 0.25);
      return;
    }
    if this.tries > 0 && IsDefined(net) {
      net.Log("[wv] the removed vehicle waited " + IntToString(this.tries) + " more times for the player to get out");
    }
    GameInstance.GetDynamicEntitySystem(this.game).DeleteEntity(this.id);
  }
}

public func VantorelSimSeconds(game: GameInstance) -> Float {
  return EngineTime.ToFloat(GameInstance.GetSimTime(game));
}
