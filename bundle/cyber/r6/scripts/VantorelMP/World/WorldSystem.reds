module Vantorel.World

import Vantorel.Rp.VantorelRpScreen

// The session's crowd and traffic: how many of the game's own pedestrians and cars fill the
// streets, and which of the cars around the quiet sweep takes away.
public class VantorelWorldSystem extends ScriptableSystem {
  private let zoneReady: Bool;
  private let serverTraffic: Bool;
  private let applied: Bool;
  private let lastDensity: Float;
  private let trimShare: Float;
  private let trimUntil: Float;
  // A newer step makes the older timers stale.
  private let serial: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelWorldSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelWorldSystem") as VantorelWorldSystem;
  }

  public static func VanillaTraffic() -> Bool {
    return VantorelWorldKnob("vanilla_traffic", 0.0) > 0.5;
  }

  public static func VanillaCrowd() -> Bool {
    return VantorelWorldKnob("vanilla_crowd", 0.0) > 0.5;
  }

  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    let game = this.GetGameInstance();
    if !VantorelMP_IsActive() {
      GameInstance.GetCommunitySystem(game).SetDensityModifier(1.0);
      return;
    }
    this.Apply();
  }

  // The server says the zone around the player is ready.
  public func SetZoneReady(ready: Bool) {
    this.zoneReady = ready;
    this.Apply();
  }

  // The server moves the traffic instead of the game.
  public func SetServerTraffic(on: Bool) {
    this.serverTraffic = on;
    let line = "[traffic] server traffic " + (on ? "on" : "off");
    if VantorelWorldSystem.VanillaTraffic() {
      line += ", vanilla_traffic=1 keeps the game's traffic";
    }
    VantorelWorldLog(line);
    this.Apply();
  }

  public func ServerTraffic() -> Bool {
    return this.serverTraffic;
  }

  public func Modifier() -> Float {
    if VantorelWorldSystem.VanillaCrowd() {
      return this.zoneReady ? 0.02 : 0.5;
    }
    if this.serverTraffic && !VantorelWorldSystem.VanillaTraffic() {
      return 0.0;
    }
    return ClampF(VantorelWorldKnob("traffic_density", 0.3), 0.0, 1.0);
  }

  // Hands the density to the game once the player is in the world, then again every 30 s.
  public func Apply() {
    if !VantorelMP_IsActive() {
      return;
    }
    let game = this.GetGameInstance();
    let player = GetPlayer(game);
    if !IsDefined(player) || !player.IsAttached() {
      this.ApplyLater(3.0);
      return;
    }
    let density = this.Modifier();
    let old = this.applied ? this.lastDensity : 1.0;
    if old - density > 0.01 {
      this.trimShare = density / old;
      this.trimUntil = VantorelRpScreen.Now(game) + 3.5;
      VantorelWorldLog("[traffic] density " + FloatToStringPrec(old, 2) + " -> " + FloatToStringPrec(density, 2) + ", vanilla traffic cars around are cut to " + IntToString(RoundF(this.trimShare * 100.0)) + "%");
    }
    this.applied = true;
    this.lastDensity = density;
    GameInstance.GetCommunitySystem(game).SetDensityModifier(density);
    VantorelPreventionCrowdOff(game);
    this.ApplyLater(30.0);
  }

  // Whether the quiet sweep takes this vanilla traffic car away: all of them under the server's
  // traffic, else, for a moment after the density dropped, those whose hash falls outside the
  // share kept, so that the same cars stay from one sweep to the next.
  public func TrimVanillaCar(car: ref<VehicleObject>) -> Bool {
    if this.serverTraffic {
      return true;
    }
    if VantorelRpScreen.Now(this.GetGameInstance()) >= this.trimUntil {
      return false;
    }
    let rest = Cast<Int32>(Cast<Int64>(EntityID.GetHash(car.GetEntityID())) % Cast<Int64>(1000));
    if rest < 0 {
      rest += 1000;
    }
    return Cast<Float>(rest) >= this.trimShare * 1000.0;
  }

  public func Step(serial: Int32) {
    if serial == this.serial {
      this.Apply();
    }
  }

  private func ApplyLater(delay: Float) {
    this.serial += 1;
    let later = new VantorelWorldApplyLater();
    later.system = this;
    later.serial = this.serial;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(later, delay, false);
  }
}

public class VantorelWorldApplyLater extends DelayCallback {
  public let system: wref<VantorelWorldSystem>;
  public let serial: Int32;

  public func Call() {
    if IsDefined(this.system) {
      this.system.Step(this.serial);
    }
  }
}

public func VantorelWorldKnob(key: String, fallback: Float) -> Float {
  let net = GameInstance.GetNetworkGameSystem();
  return IsDefined(net) ? net.ConfigNumber(key, fallback) : fallback;
}

public func VantorelWorldLog(text: String) {
  let net = GameInstance.GetNetworkGameSystem();
  if IsDefined(net) {
    net.Log(text);
  }
}
