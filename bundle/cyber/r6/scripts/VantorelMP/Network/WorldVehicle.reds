module Vantorel.Network.Managers

// One server car as the server last described it, and what of that its current copy shows.
public class VantorelWorldVehicle extends IScriptable {
  public let netId: String;
  public let uid: Int32;
  public let plate: String;
  public let kind: String;
  public let color: String;
  // Bit 1 locked, bit 2 the player holds a key, bit 4 somebody drives it.
  public let flags: Int32;
  public let known: Bool;
  public let entity: EntityID;
  public let painted: Bool;
  public let paintTries: Int32;
  public let hp: Float;
  public let hpEntity: EntityID;
  public let hpReady: Bool;
  public let hpTicks: Int32;
  public let hpSeen: Float;
  public let parts: array<CName>;
  public let applied: array<CName>;
  public let partsEntity: EntityID;
  public let grid: String;
  public let gridApplied: String;
  public let gridEntity: EntityID;
  public let gridSent: String;
  public let gridRead: Bool;
  public let glass: Int32;
  public let glassApplied: Int32;
  public let glassEntity: EntityID;
  public let glassSent: Int32;
  public let tires: Int32;
  public let tiresApplied: Int32;
  public let tiresEntity: EntityID;
  public let tiresSent: Int32;

  public static func Create(netId: String) -> ref<VantorelWorldVehicle> {
    let car = new VantorelWorldVehicle();
    car.netId = netId;
    car.hp = 100.0;
    return car;
  }

  public func Locked() -> Bool {
    return VantorelHasBit(this.flags, 1);
  }

  public func HasKey() -> Bool {
    return VantorelHasBit(this.flags, 2);
  }

  public func Driven() -> Bool {
    return VantorelHasBit(this.flags, 4);
  }

  public func IsTraffic() -> Bool {
    return Equals(this.kind, "traffic");
  }
}

// A street object that a car broke elsewhere, waiting until its object is loaded here.
public class VantorelWorldBreak extends IScriptable {
  public let id: String;
  public let component: String;
  public let x: Float;
  public let y: Float;
  public let z: Float;
  public let speed: Float;
  public let tries: Int32;
}

public func VantorelDriverSeat() -> CName {
  return n"seat_front_left";
}

// A number field, or the fallback when the field is no finite number.
public func VantorelNumberOr(field: String, fallback: Float) -> Float {
  let value = StringToFloat(field);
  if value - value != 0.0 {
    return fallback;
  }
  if value == 0.0 && !StrBeginsWith(field, "0") && !StrBeginsWith(field, "-0") && !StrBeginsWith(field, ".0") {
    return fallback;
  }
  return value;
}

// A dent grid as the server keeps it: 60 lower-case hexadecimal characters; "" for anything else.
public func VantorelDentGrid(text: String) -> String {
  let grid = StrLower(text);
  if StrLen(grid) != 60 {
    return "";
  }
  let i = 0;
  while i < 60 {
    if StrFindFirst("0123456789abcdef", StrMid(grid, i, 1)) < 0 {
      return "";
    }
    i += 1;
  }
  return grid;
}

public func VantorelAllZeros(grid: String) -> Bool {
  return StrLen(StrReplaceAll(grid, "0", "")) == 0;
}

// The game's part name that a server part name means (ignoring case and "_"); None when none.
public func VantorelGamePart(name: String) -> CName {
  let wanted = StrLower(StrReplaceAll(name, "_", ""));
  let parts = [n"Hood", n"HoodLeft", n"HoodRight", n"Trunk", n"BumperFront", n"BumperBack", n"DoorFrontLeft", n"DoorFrontLeft_A", n"DoorFrontLeft_B", n"DoorFrontLeft_C", n"DoorFrontRight", n"DoorFrontRight_A", n"DoorFrontRight_B", n"DoorFrontRight_C", n"DoorBackLeft", n"DoorBackRight"];
  for part in parts {
    if Equals(StrLower(StrReplaceAll(NameToString(part), "_", "")), wanted) {
      return part;
    }
  }
  return n"None";
}

public func VantorelHasBit(mask: Int32, bit: Int32) -> Bool {
  return (mask / bit) % 2 == 1;
}

// The bits of both masks (up to 16 bits).
public func VantorelJoinBits(a: Int32, b: Int32) -> Int32 {
  let joined = 0;
  let bit = 1;
  let i = 0;
  while i < 16 {
    if VantorelHasBit(a, bit) || VantorelHasBit(b, bit) {
      joined += bit;
    }
    bit *= 2;
    i += 1;
  }
  return joined;
}
