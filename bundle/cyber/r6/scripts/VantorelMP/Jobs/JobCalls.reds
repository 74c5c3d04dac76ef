module Vantorel.Jobs

import Vantorel.World.VantorelMap
import Vantorel.World.VantorelPlacesSystem

// Dispatch calls and downed players on the map. Calls are kept in parallel lists by id; the one
// being routed to is remembered so that closing it drops the route.
public class VantorelJobCalls {
  private let game: GameInstance;
  private let ids: array<Int32>;
  private let pins: array<NewMappinID>;
  private let positions: array<Vector4>;
  private let routed: Int32;
  private let downedPins: array<NewMappinID>;

  public static func Create(game: GameInstance) -> ref<VantorelJobCalls> {
    let calls = new VantorelJobCalls();
    calls.game = game;
    return calls;
  }

  public func Has(id: Int32) -> Bool {
    return ArrayContains(this.ids, id);
  }

  // A pin 1 m above the ground position; false for a known id.
  public func Add(id: Int32, kind: String, ground: Vector4) -> Bool {
    if this.Has(id) {
      return false;
    }
    let police = Equals(kind, "police");
    let position = new Vector4(ground.X, ground.Y, ground.Z + 1.0, 1.0);
    let pin = this.Pin(police ? gamedataMappinVariant.HuntForPsychoVariant : gamedataMappinVariant.ServicePointMedsVariant, position,
      police ? "70,150,255" : "255,70,60");
    ArrayPush(this.ids, id);
    ArrayPush(this.pins, pin);
    ArrayPush(this.positions, position);
    return true;
  }

  // The map's path goes to the call.
  public func Take(id: Int32) {
    let i = this.IndexOf(id);
    if i < 0 {
      return;
    }
    this.routed = id;
    let places = VantorelPlacesSystem.Get(this.game);
    if IsDefined(places) {
      places.RoutePin(this.pins[i], this.positions[i]);
    }
  }

  public func Done(id: Int32) {
    let i = this.IndexOf(id);
    if i < 0 {
      return;
    }
    this.Remove(i);
  }

  // Every call and every downed pin goes.
  public func Clear() {
    while ArraySize(this.ids) > 0 {
      this.Remove(ArraySize(this.ids) - 1);
    }
    this.ClearDowned();
  }

  // "MAPDOWN~who|x|y|z~…": the downed players to mark, instead of the last ones.
  public func SetDowned(text: String) {
    this.ClearDowned();
    for record in VantorelJobsText.Records(text) {
      let fields = StrSplit(record, "|");
      if ArraySize(fields) >= 4 {
        let ground = VantorelJobsText.Position(fields, 1);
        ArrayPush(this.downedPins, this.Pin(gamedataMappinVariant.ClientInDistressVariant, new Vector4(ground.X, ground.Y, ground.Z + 1.0, 1.0), "255,150,40"));
      }
    }
  }

  public func ClearDowned() {
    let mappins = GameInstance.GetMappinSystem(this.game);
    for pin in this.downedPins {
      VantorelMap.Unpin(mappins, pin);
    }
    ArrayClear(this.downedPins);
  }

  private func Remove(i: Int32) {
    let pin = this.pins[i];
    if this.routed == this.ids[i] {
      this.routed = 0;
      let places = VantorelPlacesSystem.Get(this.game);
      if IsDefined(places) {
        places.DropPinRoute(pin);
      }
    }
    VantorelMap.Unpin(GameInstance.GetMappinSystem(this.game), pin);
    ArrayErase(this.ids, i);
    ArrayErase(this.pins, i);
    ArrayErase(this.positions, i);
  }

  // A quest pin seen through walls that every map filter keeps.
  private func Pin(variant: gamedataMappinVariant, position: Vector4, color: String) -> NewMappinID {
    let data: MappinData;
    data.mappinType = t"Mappins.QuestStaticMappinDefinition";
    data.variant = variant;
    data.active = true;
    data.visibleThroughWalls = true;
    let pin = VantorelMap.PinAlways(GameInstance.GetMappinSystem(this.game), data, position);
    VantorelMap.SetColor(pin, color);
    return pin;
  }

  private func IndexOf(id: Int32) -> Int32 {
    let i = 0;
    while i < ArraySize(this.ids) {
      if this.ids[i] == id {
        return i;
      }
      i += 1;
    }
    return -1;
  }
}
