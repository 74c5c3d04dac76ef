module Vantorel.World

// The open interiors' seam as a test probe: no device is opened by it.
public abstract class VantorelInteriors {
  public static func Log(text: String) {
    LogChannel(n"VantorelInteriors", text);
  }

  public static func IsAccessDevice(ps: ref<ScriptableDeviceComponentPS>) -> Bool {
    return false;
  }

  public static func TpFloor(game: GameInstance, line: String) -> String {
    Note("tpfloor " + line);
    return "Телепорт на x=1.0 y=2.0 z=3.0";
  }
}
