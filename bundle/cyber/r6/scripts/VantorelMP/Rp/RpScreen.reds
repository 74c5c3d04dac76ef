module Vantorel.Rp

// What the RP core reads of the game (the clock, the player's facing) and writes to its HUD.
public abstract class VantorelRpScreen {
  // The game's own on-screen message, shown for that many seconds.
  public static func Message(game: GameInstance, text: String, seconds: Float) {
    let notices = GetAllBlackboardDefs().UI_Notifications;
    let board = GameInstance.GetBlackboardSystem(game).Get(notices);
    if !IsDefined(board) {
      return;
    }
    let message: SimpleScreenMessage;
    message.isShown = true;
    message.duration = seconds;
    message.message = text;
    board.SetVariant(notices.OnscreenMessage, ToVariant(message), true);
  }

  // The heading of the player's forward direction, in degrees.
  public static func Yaw(player: ref<PlayerPuppet>) -> Float {
    let forward = Quaternion.GetForward(player.GetWorldOrientation());
    return Vector4.ToRotation(forward).Yaw;
  }

  // The engine's clock, in seconds.
  public static func Now(game: GameInstance) -> Float {
    return EngineTime.ToFloat(GameInstance.GetSimTime(game));
  }

  // 0 to 9 with a leading zero, for clock texts.
  public static func TwoDigits(value: Int32) -> String {
    return (value < 10 ? "0" : "") + IntToString(value);
  }
}
