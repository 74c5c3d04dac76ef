// The engine's script classes that every module builds on: the scriptable root, the game
// instance, game systems and the scriptable systems with their container. Declarations only:
// the engine gives the bodies. To review against the game's own scripts on Windows.

public native class IScriptable {}

public native class IGameSystem extends IScriptable {
  public final native func GetGameInstance() -> GameInstance;
}

public native struct GameInstance {
  public static native func GetScriptableSystemsContainer(self: GameInstance) -> ref<ScriptableSystemsContainer>;
  public static native func GetDelaySystem(self: GameInstance) -> ref<DelaySystem>;
}

public native class PlayerAttachRequest extends IScriptable {}

// A script system: the container creates one per game instance and calls these on it.
public native class ScriptableSystem extends IScriptable {
  private func OnAttach() {}
  private func OnDetach() {}
  private func OnPlayerAttach(request: ref<PlayerAttachRequest>) {}
  private func OnPlayerDetach(request: ref<PlayerAttachRequest>) {}
  public final native func GetGameInstance() -> GameInstance;
}

public native class ScriptableSystemsContainer extends IScriptable {
  public final native func Get(systemName: CName) -> ref<ScriptableSystem>;
}

public static native func GetGameInstance() -> GameInstance;
public static native func LogChannel(channel: CName, text: String);
