module Vantorel.World

// The session's clock follows Moscow's: on the player's arrival and every 10 s the game's time of
// day is set to the real one, forward to the next day when that is the nearer way. Time does
// not skip.
public class VantorelClockSystem extends ScriptableSystem {
  private let ticking: Bool;

  public static func Get(game: GameInstance) -> ref<VantorelClockSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.World.VantorelClockSystem") as VantorelClockSystem;
  }

  // Seconds since midnight at UTC+3 from the plug-in, found at run time; -1 from an older
  // plug-in without the function.
  public static func MoscowDaySeconds() -> Int32 {
    let function = Reflection.GetGlobalFunction(n"VantorelMP_GetMoscowDaySeconds");
    if !IsDefined(function) {
      return -1;
    }
    return FromVariant(function.Call());
  }

  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {
    if !VantorelMP_IsActive() {
      return;
    }
    this.Sync();
    if !this.ticking {
      this.ticking = true;
      this.Later();
    }
  }

  public func Sync() {
    let seconds = VantorelMP_IsActive() ? VantorelClockSystem.MoscowDaySeconds() : -1;
    if seconds < 0 {
      return;
    }
    let time = GameInstance.GetTimeSystem(this.GetGameInstance());
    let now = time.GetGameTimeStamp();
    let midnight = Cast<Float>(FloorF(now / 86400.0)) * 86400.0;
    let target = midnight + Cast<Float>(seconds);
    if now - midnight - Cast<Float>(seconds) > 43200.0 {
      target += 86400.0;
    }
    time.SetGameTimeBySeconds(RoundF(target));
  }

  public func Later() {
    let tick = new VantorelClockTick();
    tick.clock = this;
    GameInstance.GetDelaySystem(this.GetGameInstance()).DelayCallback(tick, 10.0, false);
  }
}

public class VantorelClockTick extends DelayCallback {
  public let clock: wref<VantorelClockSystem>;

  public func Call() {
    if IsDefined(this.clock) {
      this.clock.Sync();
      this.clock.Later();
    }
  }
}

@wrapMethod(GameTimeUtils)
public static func CanPlayerTimeSkip(player: ref<PlayerPuppet>) -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod(player);
}

@wrapMethod(MenuScenario_Idle)
protected cb func OnOpenTimeSkip() -> Bool {
  return VantorelMP_IsActive() ? false : wrappedMethod();
}
