// The engine's script classes that every module builds on: the scriptable root, the game
// instance, game systems and the scriptable systems with their container. Declarations only:
// the engine gives the bodies. To review against the game's own scripts on Windows.

// Every script object: its class's name, and whether it is of a class (by native or script
// name), or of exactly that class.
public native class IScriptable {
  public final native func GetClassName() -> CName;
  public final native func IsA(className: CName) -> Bool;
  public final native func IsExactlyA(className: CName) -> Bool;
}

public native class IGameSystem extends IScriptable {
  public final native func GetGameInstance() -> GameInstance;
}

public native struct GameInstance {
  public static native func GetScriptableSystemsContainer(self: GameInstance) -> ref<ScriptableSystemsContainer>;
  public static native func GetDelaySystem(self: GameInstance) -> ref<DelaySystem>;
  public static native func GetSimTime(self: GameInstance) -> EngineTime;
  public static native func GetDynamicEntitySystem(self: GameInstance) -> ref<DynamicEntitySystem>;
  public static native func FindEntityByID(self: GameInstance, entityId: EntityID) -> ref<Entity>;
  public static native func GetStatPoolsSystem(self: GameInstance) -> ref<StatPoolsSystem>;
  public static native func GetAudioSystem(self: GameInstance) -> ref<AudioSystem>;
  public static native func GetSettingsSystem(self: GameInstance) -> ref<UserSettings>;
  public static native func GetSaveLockSystem(self: GameInstance) -> ref<SaveLockSystem>;
  public static native func GetJournalManager(self: GameInstance) -> ref<JournalManager>;
  public static native func GetTransactionSystem(self: GameInstance) -> ref<TransactionSystem>;
  public static native func GetMountingFacility(self: GameInstance) -> ref<MountingFacility>;
  public static native func GetWorkspotSystem(self: GameInstance) -> ref<WorkspotGameSystem>;
  public static native func GetGodModeSystem(self: GameInstance) -> ref<GodModeSystem>;
  public static native func GetCommunitySystem(self: GameInstance) -> ref<CommunitySystem>;
  public static native func GetQuestsSystem(self: GameInstance) -> ref<QuestsSystem>;
  public static native func GetTeleportationFacility(self: GameInstance) -> ref<TeleportationFacility>;
  public static native func GetSpatialQueriesSystem(self: GameInstance) -> ref<SpatialQueriesSystem>;
  public static native func GetBlackboardSystem(self: GameInstance) -> ref<BlackboardSystem>;
  public static native func GetCameraSystem(self: GameInstance) -> ref<CameraSystem>;
  public static native func GetGameEffectSystem(self: GameInstance) -> ref<EffectSystem>;
  public static native func GetCharacterCustomizationSystem(self: GameInstance) -> ref<CharacterCustomizationSystem>;
}

// The engine's clock: simulation time since the game instance began.
public native struct EngineTime {
  public static native func ToFloat(self: EngineTime) -> Float;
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
// The local player of the game instance; null before the player is attached.
public static native func GetPlayer(game: GameInstance) -> ref<PlayerPuppet>;
public static native func LogChannel(channel: CName, text: String);
