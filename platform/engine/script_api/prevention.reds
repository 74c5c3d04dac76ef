// The police the game sends after a wanted player: heat, the units, cars, flying cars and
// roadblocks it asks to spawn, and the police it lets the crowd spawn. The stand-in's world has
// no police to spawn: the system counts what it asked for.

public class PreventionDamageRequest extends IScriptable {}

public enum EPreventionHeatStage {
  Heat_0 = 0,
  Heat_1 = 1,
  Heat_2 = 2,
  Heat_3 = 3,
  Heat_4 = 4,
  Heat_5 = 5,
}

public class PreventionTickRequest extends IScriptable {}

public class PreventionSystem extends ScriptableSystem {
  private let systemOn: Bool;
  private let crowdSpawnsOff: Bool;
  private let heat: Int32;
  private let spawnRequests: Int32;
  private let heatChangeReason: String;

  public static func Get(game: GameInstance) -> ref<PreventionSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"PreventionSystem") as PreventionSystem;
  }

  public final func GetHeatStage() -> Int32 {
    return this.heat;
  }
  // The stage changes at once, as a quest or a script asks; the reason is kept for the log.
  public final func ChangeHeatStage(newHeatStage: EPreventionHeatStage, heatChangeReason: String) {
    this.heat = Cast<Int32>(EnumInt(newHeatStage));
    this.heatChangeReason = heatChangeReason;
  }
  // The stand-in's record of who changed the stage last.
  public final func GetLastHeatChangeReason() -> String {
    return this.heatChangeReason;
  }
  // Units, cars, flying cars and roadblocks asked for so far.
  public final func GetSpawnRequestCount() -> Int32 {
    return this.spawnRequests;
  }
  public final func AreCrowdSpawnsOn() -> Bool {
    return !this.crowdSpawnsOff;
  }
  // The crowd's own police (patrols, traffic police) stop or start spawning.
  public final func TogglePreventionCrowdSpawns(enable: Bool) {
    this.crowdSpawnsOff = !enable;
  }

  public func TryRequestVehicleSpawnWithStrategy() -> Bool {
    this.spawnRequests += 1;
    return true;
  }
  public func ShouldSpawnRoadblockade() -> Bool {
    return this.heat > 0;
  }
  public func CanRequestAVSpawn() -> Bool {
    return this.heat > 0;
  }
  public func TrySpawnPoliceOnFootFallback() {
    this.spawnRequests += 1;
  }
  public func RequestUnitSpawn() {
    this.spawnRequests += 1;
  }
  public func RequestAVSpawnAtPosition(position: Vector4) {
    this.spawnRequests += 1;
  }
  public func SpawnRoadblockade() {
    this.spawnRequests += 1;
  }
  // Damage done to the police or to bystanders raises the heat.
  public func ProcessPreventionDamageRequest(request: ref<PreventionDamageRequest>) {
    this.HeatPipeline();
  }
  public func HeatPipeline() {
    this.heat += 1;
  }
  // The units that spawn when no car could; how many.
  public func SpawnFallbackUnits() -> Int32 {
    this.spawnRequests += 2;
    return 2;
  }
  // The system and the crowd's police come back on together.
  public func TogglePreventionSystem(toggle: Bool) {
    this.systemOn = toggle;
    this.crowdSpawnsOff = !toggle;
  }
  protected func OnPreventionTickRequest(request: ref<PreventionTickRequest>) {
    if this.systemOn {
      this.crowdSpawnsOff = false;
    }
  }
}
