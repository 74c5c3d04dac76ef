module Vantorel.World

// Open interiors: the devices that the story would unlock are opened for everyone, and the admin
// may step onto floors that only quests stream in.
public abstract class VantorelInteriors {
  public static func Log(text: String) {
    LogChannel(n"VantorelInteriors", text);
  }

  // Lift controllers and the floor terminals beside lift doors, which the story authorises floor by floor.
  public static func IsAccessDevice(ps: ref<ScriptableDeviceComponentPS>) -> Bool {
    return IsDefined(ps as LiftControllerPS) || IsDefined(ps as ElevatorFloorTerminalControllerPS);
  }

  // "/tpfloor N [h]": N floors of h metres up (down for a negative N), onto the floor found there.
  public static func TpFloor(game: GameInstance, line: String) -> String {
    let usage = "/tpfloor N [высота этажа, по умолчанию 4]";
    let words = VantorelInteriors.Words(line);
    if ArraySize(words) < 2 {
      return usage;
    }
    let floors = StringToInt(words[1]);
    let height = ArraySize(words) > 2 ? StringToFloat(words[2]) : 4.0;
    let player = GetPlayer(game);
    if floors == 0 || height <= 0.5 || !IsDefined(player) {
      return usage;
    }
    let here = player.GetWorldPosition();
    let target = new Vector4(here.X, here.Y, here.Z + Cast<Float>(floors) * height, 1.0);
    let ground = VantorelStaticFloorBelow(game, target);
    if !ground.hit {
      return "Нет пола на " + VantorelInteriors.PositionText(target) + " (этаж не подгружен)";
    }
    let landing = new Vector4(ground.position.X, ground.position.Y, ground.position.Z + 0.1, 1.0);
    VantorelTeleport.Go(game, landing, Quaternion.ToEulerAngles(player.GetWorldOrientation()));
    return "Телепорт на " + VantorelInteriors.PositionText(landing);
  }

  public static func PositionText(position: Vector4) -> String {
    return "x=" + FloatToStringPrec(position.X, 1) + " y=" + FloatToStringPrec(position.Y, 1) + " z=" + FloatToStringPrec(position.Z, 1);
  }

  private static func Words(line: String) -> array<String> {
    let words: array<String>;
    for word in StrSplit(line, " ") {
      if StrLen(word) > 0 {
        ArrayPush(words, word);
      }
    }
    return words;
  }
}
