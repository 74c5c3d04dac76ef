module Vantorel.Story

// The game's master volume, silenced during a loading screen's progress bar.
public abstract class VantorelLoadingVolume {
  // The integer setting "MasterVolume" of "/audio/volume"; null when the game lacks it.
  public static func Master() -> ref<ConfigVarInt> {
    let settings = GameInstance.GetSettingsSystem(GetGameInstance());
    if !IsDefined(settings) {
      return null;
    }
    return settings.GetVar(n"/audio/volume", n"MasterVolume") as ConfigVarInt;
  }

  // For a game that ended during a loading screen: a volume left at 0 goes back to its default.
  public static func RestoreIfMuted() {
    let master = VantorelLoadingVolume.Master();
    if !IsDefined(master) || master.GetValue() != 0 {
      return;
    }
    master.SetValue(master.GetDefaultValue());
    VantorelBrand.Log("master volume was 0 after loading, restored to default " + IntToString(master.GetValue()));
  }
}
