module Vantorel.Jobs

import Vantorel.World.VantorelMap

// The spots and zones of all factions (the server's JOBPTS text) and the map pins of the own
// faction's lockers.
public class VantorelJobSpots {
  private let game: GameInstance;
  private let spots: array<ref<VantorelJobSpot>>;
  private let zones: array<ref<VantorelJobZone>>;

  public static func Create(game: GameInstance) -> ref<VantorelJobSpots> {
    let spots = new VantorelJobSpots();
    spots.game = game;
    return spots;
  }

  // "JOBPTS~Z|…~S|…~…": both lists are replaced.
  public func Set(text: String) {
    this.Unpin();
    ArrayClear(this.spots);
    ArrayClear(this.zones);
    for record in VantorelJobsText.Records(text) {
      let fields = StrSplit(record, "|");
      switch fields[0] {
        case "Z":
          this.AddZone(VantorelJobZone.Read(fields));
          break;
        case "S":
          this.AddSpot(VantorelJobSpot.Read(fields));
          break;
      }
    }
  }

  private func AddZone(zone: ref<VantorelJobZone>) {
    if IsDefined(zone) {
      ArrayPush(this.zones, zone);
    }
  }

  private func AddSpot(spot: ref<VantorelJobSpot>) {
    if IsDefined(spot) {
      ArrayPush(this.spots, spot);
    }
  }

  public func ZoneCount() -> Int32 {
    return ArraySize(this.zones);
  }

  public func ZoneRadius(i: Int32) -> Float {
    return this.zones[i].radius;
  }

  // The own faction's lockers get a pin 1 m above them, whose look tells the faction's kind.
  public func PinLockers(faction: String, kind: String, type: String) {
    this.Unpin();
    if StrLen(faction) == 0 {
      return;
    }
    let mappins = GameInstance.GetMappinSystem(this.game);
    let data: MappinData;
    data.mappinType = t"Mappins.DefaultStaticMappin";
    data.variant = VantorelJobSpots.LockerVariant(kind, type);
    data.visibleThroughWalls = false;
    for spot in this.spots {
      if Equals(spot.faction, faction) && Equals(spot.kind, "locker") {
        spot.pin = VantorelMap.Pin(mappins, data, new Vector4(spot.position.X, spot.position.Y, spot.position.Z + 1.0, 1.0));
        spot.hasPin = true;
      }
    }
  }

  // The nearest own spot within 2.5 m that is no headquarters and that the player may use now.
  public func Near(faction: String, position: Vector4, onDuty: Bool) -> ref<VantorelJobSpot> {
    let best: ref<VantorelJobSpot>;
    let bestDistance = 2.5;
    for spot in this.spots {
      let distance = Vector4.Distance(spot.position, position);
      if Equals(spot.faction, faction) && !Equals(spot.kind, "hq") && distance <= bestDistance
        && (onDuty || !VantorelJobSpots.NeedsDuty(spot.kind)) {
        best = spot;
        bestDistance = distance;
      }
    }
    return best;
  }

  public func InZone(faction: String, position: Vector4) -> Bool {
    for zone in this.zones {
      if Equals(zone.faction, faction) && zone.Holds(position) {
        return true;
      }
    }
    return false;
  }

  // Lockers and stashes serve off duty too; every other spot only on duty.
  public static func NeedsDuty(kind: String) -> Bool {
    return !Equals(kind, "locker") && !Equals(kind, "stash");
  }

  public static func LockerVariant(kind: String, type: String) -> gamedataMappinVariant {
    if Equals(kind, "police") {
      return gamedataMappinVariant.Zzz04_PreventionVehicleVariant;
    }
    if Equals(kind, "medic") {
      return gamedataMappinVariant.ServicePointMedsVariant;
    }
    if Equals(type, "gang") {
      return gamedataMappinVariant.GangWatchVariant;
    }
    return gamedataMappinVariant.FixerVariant;
  }

  private func Unpin() {
    let mappins = GameInstance.GetMappinSystem(this.game);
    for spot in this.spots {
      if spot.hasPin {
        VantorelMap.Unpin(mappins, spot.pin);
        spot.hasPin = false;
      }
    }
  }
}
