module Vantorel.World

// The world rules, the fall guard and the shared doors as missing features answer: lines, frames
// and sweeps change nothing.
public class VantorelWorldSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelWorldSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelWorldSystem") as VantorelWorldSystem;
  }

  public func SetZoneReady(ready: Bool) {}

  public func SetServerTraffic(on: Bool) {}
}

public class VantorelFallGuard extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelFallGuard> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelFallGuard") as VantorelFallGuard;
  }

  public func OnFrame(dt: Float) {}
}

public class VantorelDoorSync extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelDoorSync> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelDoorSync") as VantorelDoorSync;
  }

  public func OnPacket(key: String, open: Bool) {}

  public func OnPacket2(packed: String, open: Bool) {}
}

public func VantorelQuietSweep(game: GameInstance) {}

public func VantorelWorldKnob(key: String, fallback: Float) -> Float {
  return fallback;
}

public func VantorelWorldLog(text: String) {}
