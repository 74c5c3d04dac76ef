module Vantorel.Vehicles

// The last fuel level the server told of one world vehicle.
public class VantorelFuelLevel {
  public let netId: String;
  // -1: no fuel level (endless or not told).
  public let percent: Float;
  // Litres.
  public let tank: Float;
  public let price: Int64;
}

// The last 64 levels told; a newer one beyond that drops the one told longest ago.
public class VantorelFuelLevels {
  private let levels: array<ref<VantorelFuelLevel>>;

  public func Find(netId: String) -> ref<VantorelFuelLevel> {
    for level in this.levels {
      if Equals(level.netId, netId) {
        return level;
      }
    }
    return null;
  }

  // The level told again moves to the newest place.
  public func Keep(level: ref<VantorelFuelLevel>) {
    let old = this.Find(level.netId);
    if IsDefined(old) {
      ArrayRemove(this.levels, old);
    }
    if ArraySize(this.levels) >= 64 {
      ArrayErase(this.levels, 0);
    }
    ArrayPush(this.levels, level);
  }

  public func PercentOf(netId: String) -> Float {
    let level = this.Find(netId);
    return IsDefined(level) ? level.percent : -1.0;
  }

  public func Count() -> Int32 {
    return ArraySize(this.levels);
  }
}
