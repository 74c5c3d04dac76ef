// Scenes as the scripts reach them: the scene system's fast-forward, and how far a playing scene
// takes the player's controls (the "SceneTier" of his state machine blackboard).

enum GameplayTier {
  Undefined = 0,
  Tier1_FullGameplay = 1,
  Tier2_StagedGameplay = 2,
  Tier3_LimitedGameplay = 3,
  Tier4_FPPCinematic = 4,
  Tier5_Cinematic = 5,
}

enum scnFastForwardMode {
  Default = 0,
  GameplayReview = 1,
}

// A fast-forward runs the playing scene to its end; the scene says whether it may.
public native class SceneSystemInterface extends IScriptable {
  public final native func IsFastForwardingAllowed() -> Bool;
  public final native func IsFastForwardingActive() -> Bool;
  public final native func FastForwardingActivate(mode: scnFastForwardMode);
}

public native class SceneSystem extends IGameSystem {
  public final native func GetScriptInterface() -> ref<SceneSystemInterface>;
}

@addMethod(GameInstance)
public static native func GetSceneSystem(self: GameInstance) -> ref<SceneSystem>;
