// The game's clock of day and night (game_time.h) and the player's waiting for time to pass.

public native class TimeSystem extends IGameSystem {
  // Seconds since the game's first midnight.
  public final native func GetGameTimeStamp() -> Float;
  public final native func SetGameTimeBySeconds(seconds: Int32);
}

@addMethod(GameInstance)
public static native func GetTimeSystem(self: GameInstance) -> ref<TimeSystem>;

public abstract class GameTimeUtils extends IScriptable {
  // The player may wait for hours to pass (nothing here keeps a player from it).
  public static func CanPlayerTimeSkip(player: ref<PlayerPuppet>) -> Bool {
    return IsDefined(player);
  }
}

