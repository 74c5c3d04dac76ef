module Vantorel.Network.Managers

import Vantorel.World.*
import Vantorel.Camera.*
import Vantorel.Characters.*
import Vantorel.Inventory.*

// The plug-in's game system as it registers it, and the callbacks it calls by name: the ticks,
// the server's text lines and the fatal screen. The other by-name methods live beside this
// file, each group in its own.
public native class NetworkGameSystem extends IGameSystem {
  public native let FullyConnected: Bool;
  public native let playerActionTracker: ref<PlayerActionTracker>;

  public native func EnqueueLoadLastCheckpoint(handler: ref<inkISystemRequestsHandler>);
  public native func EnqueueLoadSave(handler: ref<inkISystemRequestsHandler>, saveIndex: Int32);
  public native func SendCharacterPacket(payload: String) -> Bool;
  public native func Log(text: String);
  public native func QuitGame();
  public native func ResolveRemoteEntity(networkedId: String) -> EntityID;
  public native func IsRemoteKnown(networkedId: String) -> Bool;
  public native func SetPuppetMounted(networkedId: String, mounted: Bool);
  public native func SetSlowWalk(slow: Bool);
  public native func SlowWalk() -> Bool;
  public native func SetPuppetDown(networkedId: String, down: Bool);
  public native func ParseHexTweakDBID(hex: String) -> TweakDBID;
  public native func VPuppetsEnabled() -> Bool;
  public native func AvatarMode() -> String;
  public native func AvatarBench() -> Bool;
  public native func IsRemoteEntity(entityId: EntityID) -> Bool;
  public native func CaptureLook(state: ref<IScriptable>, male: Bool) -> String;
  public native func ApplyLook(entity: ref<Entity>, body: String) -> Int32;
  public native func LookBuilt(entity: ref<Entity>) -> Bool;
  public native func DriveDouble(entity: ref<Entity>, position: Vector4, yaw: Float, speed: Float, style: Int32, action: Int32) -> Bool;
  public native func ReleaseDouble();
  public native func LookTest() -> Bool;
  public native func LookRestore() -> Bool;
  public native func LookCrowd() -> Bool;
  public native func RespawnRemote(networkedId: String);
  public native func DriveRemote(entityId: EntityID, on: Bool);
  public native func HoldCopyAction(entityId: EntityID, seconds: Float);
  public native func LayerPause(entityId: EntityID, seconds: Float);
  public native func OwnTraversal(text: String);
  public native func AnimLayerOn() -> Bool;
  public native func AnimLayerItp() -> Bool;
  public native func LayerStrike(entityId: EntityID, weapon: Int32, index: Int32) -> Bool;
  public native func DoorsSync() -> Bool;
  public native func DoorAttach(door: ref<Entity>) -> String;
  public native func DoorKey(entityId: EntityID) -> String;
  public native func DoorDetach(key: String);
  public native func DoorLocal(key: String, open: Bool, force: Bool) -> Int32;
  public native func DoorTake() -> String;
  public native func DoorDesired(key: String) -> Int32;
  public native func DoorBacklog() -> Bool;
  public native func DoorRemote(key: String, version: Int32, open: Bool) -> Int32;
  public native func RunLater(callback: ref<IScriptable>, delay: Float);
  public native func OnGameThread() -> Bool;
  public native func ConfigNumber(key: String, fallback: Float) -> Float;
  public native func VehicleGridHex(entity: ref<Entity>) -> String;
  public native func PassengerCameraSeat(seated: Bool);
  public native func WorldDestructionPoll() -> String;
  public native func WorldDestructionApply(id: String, comp: String, velocity: Float, x: Float, y: Float, z: Float) -> Int32;

  public func OnFatalDisconnect(reason: String) -> Bool {
    let fatal = VantorelFatalSystem.Get(this.GetGameInstance());
    if !IsDefined(fatal) {
      return false;
    }
    return fatal.Ensure(reason);
  }

  // Each feature's frame work, in this order, for the features that exist.
  public func OnFrameTick(dt: Float) {
    let game = this.GetGameInstance();
    let acts = VantorelRemoteActs.Get(game);
    if IsDefined(acts) {
      acts.WatchLocal();
    }
    let bench = VantorelTestBench.Get(game);
    if IsDefined(bench) {
      bench.OnFrame(dt);
    }
    let fall = VantorelFallGuard.Get(game);
    if IsDefined(fall) {
      fall.OnFrame(dt);
    }
    let camera = VantorelThirdPersonSystem.Get(game);
    if IsDefined(camera) {
      camera.SetFrameDelta(dt);
      camera.OnFrame();
    }
    let weapons = VantorelCopyWeapons.Get(game);
    if IsDefined(weapons) {
      weapons.OnFrame();
    }
    let worn = VantorelWornReport.Get(game);
    if IsDefined(worn) {
      worn.OnFrame(dt);
    }
    let aim = VantorelRemoteAim.Get(game);
    if IsDefined(aim) {
      aim.OnFrame(dt);
    }
  }

  public func OnCharacterPacket(payload: String) {
    let game = this.GetGameInstance();
    if StrBeginsWith(payload, "TEST|") {
      let bench = VantorelTestBench.Get(game);
      if IsDefined(bench) {
        bench.OnCommand(payload);
      }
      return;
    }
    if StrBeginsWith(payload, "INV|") {
      let inventory = VantorelServerInventory.Get(game);
      if IsDefined(inventory) {
        inventory.OnPacket(payload);
      }
      return;
    }
    let characters = VantorelCharacterSystem.Get(game);
    if IsDefined(characters) {
      characters.OnPacket(payload);
    }
  }

  public func OnSyncPacket(payload: String) {
    let sync = VantorelRemoteSync.Get(this.GetGameInstance());
    if IsDefined(sync) {
      sync.OnSyncPacket(this, payload);
    }
  }

  public func OnRemoteSpawned(netId: String, id: EntityID) {
    let sync = VantorelRemoteSync.Get(this.GetGameInstance());
    if IsDefined(sync) {
      sync.OnRemoteSpawned(netId, id);
    }
  }

  public func OnSyncTick() {
    let game = this.GetGameInstance();
    if VantorelMP_IsActive() {
      VantorelQuietSweep(game);
    }
    let sync = VantorelRemoteSync.Get(game);
    if IsDefined(sync) {
      sync.OnSyncTick(this);
    }
    let gone = VantorelEntityGone.Get(game);
    if IsDefined(gone) {
      gone.Check(this);
    }
  }

  // A timer: in a session the plug-in runs it on real time; otherwise the game's delay system.
  public static func Later(game: GameInstance, callback: ref<DelayCallback>, delay: Float) {
    let system = GameInstance.GetNetworkGameSystem();
    if IsDefined(system) && VantorelMP_IsActive() {
      system.RunLater(callback, delay);
      return;
    }
    GameInstance.GetDelaySystem(game).DelayCallback(callback, delay, false);
  }
}

@addMethod(GameInstance)
public static native func GetNetworkGameSystem() -> ref<NetworkGameSystem>;
