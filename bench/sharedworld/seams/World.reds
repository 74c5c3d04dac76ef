module Vantorel.World

// The world rules, the fall guard, the shared doors, the lift floors and the floor scan as missing
// features answer: lines, frames and sweeps change nothing.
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

public class VantorelLiftFloors extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelLiftFloors> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelLiftFloors") as VantorelLiftFloors;
  }

  public func SetFloors(packet: String) {}
}

public class VantorelFloorScan extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelFloorScan> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelFloorScan") as VantorelFloorScan;
  }

  public func Start(arguments: String) {}
}

public func VantorelQuietSweep(game: GameInstance) {}

public func VantorelWorldKnob(key: String, fallback: Float) -> Float {
  return fallback;
}

public func VantorelWorldLog(text: String) {}
