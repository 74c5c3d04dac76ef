module Vantorel.World

// Every map pin the modules created, with what the pin style and the marker filters need of them:
// a tint per pin, the pins drawn small and the pins always shown. While a pin is being registered
// its position is expected, so that the filters let it through before its id is known.
public class VantorelMapRegistry extends ScriptableSystem {
  private let ids: array<Uint64>;
  private let tinted: array<Uint64>;
  private let tints: array<HDRColor>;
  private let small: array<Uint64>;
  private let always: array<Uint64>;
  private let expecting: Bool;
  private let expected: Vector4;

  public static func Get(game: GameInstance) -> ref<VantorelMapRegistry> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelMapRegistry") as VantorelMapRegistry;
  }

  public func Add(id: NewMappinID) {
    if !ArrayContains(this.ids, id.value) {
      ArrayPush(this.ids, id.value);
    }
  }

  public func Remove(id: NewMappinID) {
    ArrayRemove(this.ids, id.value);
    ArrayRemove(this.small, id.value);
    ArrayRemove(this.always, id.value);
    this.ClearTint(id);
  }

  public func Has(id: NewMappinID) -> Bool {
    return ArrayContains(this.ids, id.value);
  }

  public func SetTint(id: NewMappinID, color: HDRColor) {
    this.ClearTint(id);
    ArrayPush(this.tinted, id.value);
    ArrayPush(this.tints, color);
  }

  public func ClearTint(id: NewMappinID) {
    let i = ArraySize(this.tinted) - 1;
    while i >= 0 {
      if this.tinted[i] == id.value {
        ArrayErase(this.tinted, i);
        ArrayErase(this.tints, i);
      }
      i -= 1;
    }
  }

  public func HasTint(id: NewMappinID) -> Bool {
    return ArrayContains(this.tinted, id.value);
  }

  // The pin's tint; white when it has none.
  public func TintOf(id: NewMappinID) -> HDRColor {
    let i = 0;
    while i < ArraySize(this.tinted) {
      if this.tinted[i] == id.value {
        return this.tints[i];
      }
      i += 1;
    }
    return new HDRColor(1.0, 1.0, 1.0, 1.0);
  }

  public func SetSmall(id: NewMappinID) {
    if !ArrayContains(this.small, id.value) {
      ArrayPush(this.small, id.value);
    }
  }

  public func IsSmall(id: NewMappinID) -> Bool {
    return ArrayContains(this.small, id.value);
  }

  public func SetAlways(id: NewMappinID) {
    if !ArrayContains(this.always, id.value) {
      ArrayPush(this.always, id.value);
    }
  }

  public func IsAlways(id: NewMappinID) -> Bool {
    return ArrayContains(this.always, id.value);
  }

  public func Expect(position: Vector4) {
    this.expecting = true;
    this.expected = position;
  }

  public func StopExpecting() {
    this.expecting = false;
  }

  public func IsExpected(position: Vector4) -> Bool {
    return this.expecting && Vector4.Distance(position, this.expected) < 0.001;
  }
}
