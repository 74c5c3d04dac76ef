module Vantorel.World

// Every map pin the modules created, with what the pin style and the marker filters need of them:
// a tint per pin, the pins drawn small and the pins always shown. While a pin is being registered
// its position is expected, so that the filters let it through before its id is known.
public class VantorelMapRegistry extends ScriptableSystem {
  private let pins: ref<VantorelMapPinIndex>;
  private let expecting: Bool;
  private let expected: Vector4;

  public static func Get(game: GameInstance) -> ref<VantorelMapRegistry> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelMapRegistry") as VantorelMapRegistry;
  }

  private func OnAttach() {
    this.pins = new VantorelMapPinIndex();
  }

  public func Add(id: NewMappinID) {
    this.Record(id).registered = true;
  }

  public func Remove(id: NewMappinID) {
    this.pins.Drop(id);
  }

  public func Has(id: NewMappinID) -> Bool {
    let pin = this.Look(id);
    return IsDefined(pin) && pin.registered;
  }

  public func SetTint(id: NewMappinID, color: HDRColor) {
    let pin = this.Record(id);
    pin.tinted = true;
    pin.tint = color;
  }

  public func ClearTint(id: NewMappinID) {
    let pin = this.Look(id);
    if IsDefined(pin) {
      pin.tinted = false;
    }
  }

  public func HasTint(id: NewMappinID) -> Bool {
    let pin = this.Look(id);
    return IsDefined(pin) && pin.tinted;
  }

  // The pin's tint; white when it has none.
  public func TintOf(id: NewMappinID) -> HDRColor {
    let pin = this.Look(id);
    return IsDefined(pin) && pin.tinted ? pin.tint : new HDRColor(1.0, 1.0, 1.0, 1.0);
  }

  public func SetSmall(id: NewMappinID) {
    this.Record(id).small = true;
  }

  public func IsSmall(id: NewMappinID) -> Bool {
    let pin = this.Look(id);
    return IsDefined(pin) && pin.small;
  }

  public func SetAlways(id: NewMappinID) {
    this.Record(id).always = true;
  }

  public func IsAlways(id: NewMappinID) -> Bool {
    let pin = this.Look(id);
    return IsDefined(pin) && pin.always;
  }

  // All the style needs of a pin in one look-up; null for a pin the modules know nothing of.
  public func Look(id: NewMappinID) -> ref<VantorelMapPin> {
    return this.pins.Find(id) as VantorelMapPin;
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

  private func Record(id: NewMappinID) -> ref<VantorelMapPin> {
    let pin = this.Look(id);
    if !IsDefined(pin) {
      pin = new VantorelMapPin();
      this.pins.Put(id, pin);
    }
    return pin;
  }
}

// What the registry knows of one pin.
public class VantorelMapPin {
  public let registered: Bool;
  public let tinted: Bool;
  public let tint: HDRColor;
  public let small: Bool;
  public let always: Bool;
}
