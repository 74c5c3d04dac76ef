module Vantorel.Camera

import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.World.VantorelGameThread

// The third-person camera and the local double: the first-person camera moved back over the
// shoulder in its own local space, the own vehicle, passenger, pose and seat views, the car
// head, and the guard of the first-person camera. Runs from the frame tick on the game thread.
public class VantorelThirdPersonSystem extends ScriptableSystem {
  // Wanted on; the camera moved; the on-foot tick running.
  private let enabled: Bool;
  private let applied: Bool;
  private let ticking: Bool;
  // F5 released: switched in the next frame.
  private let toggleAsked: Bool;
  // From other threads: 1 enable, 2 disable (with its reason); the last request wins.
  private let asked: Int32;
  private let askedReason: String;
  // The camera's local transform when it was applied, and where the camera goes back to.
  private let base: Vector4;
  private let baseRotation: Quaternion;
  private let distance: Float;
  private let altDown: Bool;
  // The wall check's state: the plain share of the full length, the smooth camera length (-1
  // before the first frame), the pivot height the smooth check follows.
  private let scale: Float;
  private let cameraDistance: Float;
  private let pivotHeight: Float;
  private let hasPivot: Bool;
  private let aimBlend: Float;
  private let wideFov: Float;
  private let suspension: String;
  private let poseOn: Bool;
  private let poseYaw: Float;
  private let carWanted: Bool;
  private let carApplied: Bool;
  private let passengerOn: Bool;
  private let passengerSeated: Bool;
  private let seatCheckAt: Float;
  private let seatView: Bool;
  private let seatViewTime: Float;
  // The last seated frame showed the body from outside: getting out may take up the seat view.
  private let outsideSeated: Bool;
  private let benchSeat: Bool;
  private let tppDouble: ref<VantorelTppDouble>;
  private let warmUp: ref<VantorelTppWarmUp>;
  // The third-person representation was switched on by this system.
  private let representation: Bool;
  private let head: ref<VantorelCarHead>;
  // Real seconds summed from the frame time: simulation time as a float is too coarse after long play.
  private let clock: Float;
  private let dt: Float;
  private let logLines: Int32;

  public static func Get(game: GameInstance) -> ref<VantorelThirdPersonSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Camera.VantorelThirdPersonSystem") as VantorelThirdPersonSystem;
  }

  // Screens with a camera of their own call this: third person goes off for good.
  public static func ForceFirst(game: GameInstance, reason: String) {
    let system = VantorelThirdPersonSystem.Get(game);
    if IsDefined(system) {
      system.Disable(reason);
    }
  }

  // Fills a spawn description with the double's look, layer or ITP record and template.
  public static func DoubleTemplate(blueprint: ref<DynamicEntitySpec>, female: Bool) {
    VantorelTppDouble.Template(blueprint, female);
  }

  private func OnAttach() {
    this.distance = 2.5;
    this.scale = 1.0;
    this.cameraDistance = -1.0;
    this.warmUp = new VantorelTppWarmUp();
    this.head = new VantorelCarHead();
    if VantorelMP_IsActive() {
      GameInstance.GetCallbackSystem(this.GetGameInstance()).RegisterCallback(n"Input/Key", this, n"OnTppKey");
    }
  }

  public func Toggle() {
    if this.enabled {
      this.Disable("toggle");
      return;
    }
    this.Enable();
  }

  public func Enable() {
    if VantorelGameThread.IsOff() {
      this.asked = 1;
      return;
    }
    let player = this.Player();
    if !IsDefined(player) {
      return;
    }
    let blocker = this.Blocker(player);
    if StrLen(blocker) > 0 && !Equals(blocker, "vehicle") {
      this.Log("third person refused: " + blocker);
      return;
    }
    this.enabled = true;
    this.ticking = true;
  }

  public func Disable(reason: String) {
    if VantorelGameThread.IsOff() {
      this.asked = 2;
      this.askedReason = reason;
      return;
    }
    let wasOn = this.enabled || this.applied;
    this.enabled = false;
    this.Restore();
    if wasOn {
      this.Log("first person (" + reason + ")");
    }
  }

  public func IsEnabled() -> Bool {
    return this.enabled;
  }

  public func SetFrameDelta(dt: Float) {
    this.dt = ClampF(dt, 0.0, 0.5);
    this.clock += this.dt;
  }

  // The frame's steps in their order.
  public func OnFrame() {
    let player = this.Player();
    if !IsDefined(player) {
      return;
    }
    if this.toggleAsked {
      this.toggleAsked = false;
      this.ToggleByKey(player);
    }
    this.TakeAsked();
    if this.ticking {
      this.TickOnFoot(player);
    }
    if !this.warmUp.Done() {
      this.warmUp.Tick(player, this.dt);
    }
    if this.carWanted || this.carApplied {
      this.TickCarView(player);
    }
    if this.passengerOn {
      this.TickPassengerView(player);
    }
    if this.clock >= this.seatCheckAt {
      this.seatCheckAt = this.clock + 0.2;
      this.CheckPassengerSeat(player);
    }
  }

  // In a vehicle F5 belongs to the vehicle camera.
  private func ToggleByKey(player: ref<PlayerPuppet>) {
    if IsDefined(GetMountedVehicle(player)) {
      this.Log("F5 in a vehicle: left to the vehicle camera");
      return;
    }
    this.Toggle();
  }

  private func TakeAsked() {
    let asked = this.asked;
    this.asked = 0;
    if asked == 1 {
      this.Enable();
    } else if asked == 2 {
      this.Disable(this.askedReason);
    }
  }

  // The local double while it is shown; none otherwise.
  public func Double() -> ref<ScriptedPuppet> {
    if !IsDefined(this.tppDouble) || !this.tppDouble.IsShown() {
      return null;
    }
    return this.tppDouble.Entity();
  }

  // The emotes' fixed camera side: on with the pose's heading in degrees, or off.
  public func SetPoseView(on: Bool, yaw: Float) {
    this.poseOn = on;
    this.poseYaw = yaw;
  }

  // The double body a pose plays on while the pose view is on; none otherwise.
  public func PoseDouble() -> ref<ScriptedPuppet> {
    if !this.poseOn || !IsDefined(this.tppDouble) || !this.tppDouble.PoseView() {
      return null;
    }
    return this.tppDouble.Entity();
  }

  // The local double's check against the avatar bench's copy of the player.
  public func SelfTest() {
    this.Log("self test: " + (IsDefined(this.Double()) ? "double shown" : "no double shown"));
  }

  // The test bench's seat pose: the camera stays behind and the double waits.
  public func BenchSeat(on: Bool) {
    this.benchSeat = on;
    this.Log("bench seat " + (on ? "on" : "off"));
  }

  // The camera's step that keeps the third-person head on a seated player whose body shows, from
  // the cars' tick and on every view change.
  public func CarHeadTick() {
    let player = this.Player();
    if IsDefined(player) {
      this.head.Check(this, player, this.ShowsBodyInCar(player));
    }
  }

  // Our own camera over the car, for cars whose cameras the game does not switch.
  public func SetCarView(on: Bool) {
    if this.carWanted == on {
      return;
    }
    this.carWanted = on;
    this.Log("own car view " + (on ? "on" : "off"));
    this.CarHeadTick();
  }

  public func IsCarView() -> Bool {
    return this.carWanted;
  }

  // True when this system took the passenger's camera key.
  public func TogglePassengerView() -> Bool {
    let player = this.Player();
    if !IsDefined(player) {
      return false;
    }
    if this.carWanted {
      this.SetCarView(false);
      return true;
    }
    if this.Knob("tpp_passenger", 0.0) < 0.5 || !this.InPassengerSeat(player) {
      return false;
    }
    this.SetPassengerView(player, !this.passengerOn);
    return true;
  }

  // The inventory tick's safety check of the first-person camera.
  public func GuardCamera() {
    let player = this.Player();
    if IsDefined(player) {
      this.Guard(player);
    }
  }

  // The double that a frame of third person drives; tests replace what it makes.
  public func NewDouble(player: ref<PlayerPuppet>, poseView: Bool) -> ref<VantorelTppDouble> {
    return VantorelTppDouble.Spawn(player, poseView);
  }

  public func Player() -> ref<PlayerPuppet> {
    return GetPlayer(this.GetGameInstance()) as PlayerPuppet;
  }

  public func Knob(key: String, fallback: Float) -> Float {
    let net = GameInstance.GetNetworkGameSystem();
    return IsDefined(net) ? net.ConfigNumber(key, fallback) : fallback;
  }

  public func Log(text: String) {
    if this.logLines >= 200 {
      return;
    }
    this.logLines += 1;
    let net = GameInstance.GetNetworkGameSystem();
    if IsDefined(net) {
      net.Log("[tpp] " + text);
    }
  }
}
