module Vantorel.Network.Managers

import Vantorel.Camera.VantorelThirdPersonSystem

// The avatar bench (the plug-in's "avatarbench" option): the player's own body built in front of
// the camera, to see a copy as the others will see it. Parts mode builds one copy beside a crowd
// citizen for reference; the other modes show the runtime variants side by side.
public class VantorelAvatarBench extends ScriptableSystem {
  private let body: String;
  private let mode: String;
  private let started: Bool;
  private let ticksLeft: Int32;
  private let spawned: array<EntityID>;
  private let variants: array<Int32>;
  private let done: array<Bool>;

  public static func Get(game: GameInstance) -> ref<VantorelAvatarBench> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Network.Managers.VantorelAvatarBench") as VantorelAvatarBench;
  }

  public func OnOwnBodySent(net: ref<NetworkGameSystem>, body: String, mode: String) {
    if this.started || !net.AvatarBench() {
      return;
    }
    this.body = body;
    this.mode = mode;
  }

  public func Tick(net: ref<NetworkGameSystem>) {
    if Equals(this.body, "") {
      return;
    }
    if !this.started {
      this.Start(net);
      return;
    }
    if this.ticksLeft <= 0 {
      return;
    }
    this.ticksLeft -= 1;
    if Equals(this.mode, "parts") {
      this.KeepInFront(net);
    } else {
      this.InjectVariants(net);
    }
    if this.ticksLeft == 0 {
      this.Clear(net.GetGameInstance());
    }
  }

  private func Start(net: ref<NetworkGameSystem>) {
    let game = net.GetGameInstance();
    if !Equals(this.mode, "parts") {
      this.started = true;
      this.ticksLeft = 400;
      let offsets: array<Int32> = [0, 1, 3, 5, 7];
      let i = 0;
      while i < 5 {
        let side = (Cast<Float>(i) - 2.0) * 0.75;
        this.Spawn(game, t"Character.CitizenRichMaleCasual", null, 2.0, side, 0.0, offsets[i]);
        i += 1;
      }
      return;
    }
    let bodies = VantorelAvatarParts.Get(game);
    let spec = bodies.AvatarSpec(net, "bench", "m", this.body);
    if !IsDefined(spec) {
      return;
    }
    this.started = true;
    this.ticksLeft = 6000;
    this.Spawn(game, spec.recordID, spec, 2.2, 0.0, 0.8, -1);
    this.Spawn(game, t"Character.CitizenRichMaleCasual", null, 2.2, 1.0, 0.8, -1);
    NetworkGameSystem.Later(game, new VantorelBenchSelfTest(), 2.0);
  }

  // Ahead of the camera by `ahead`, `side` to its right and `up` above it, facing the camera.
  private func Spawn(game: GameInstance, record: TweakDBID, spec: ref<DynamicEntitySpec>, ahead: Float, side: Float, up: Float, variant: Int32) {
    let blueprint = IsDefined(spec) ? spec : new DynamicEntitySpec();
    blueprint.recordID = record;
    blueprint.position = VantorelAvatarBench.InFront(game, ahead, side, up);
    blueprint.orientation = VantorelAvatarBench.FacingCamera(game);
    ArrayPush(this.spawned, GameInstance.GetDynamicEntitySystem(game).CreateEntity(blueprint));
    ArrayPush(this.variants, variant);
    ArrayPush(this.done, false);
  }

  // Each citizen gets its variant once it is there.
  private func InjectVariants(net: ref<NetworkGameSystem>) {
    let game = net.GetGameInstance();
    let parts = VantorelAvatarParts.Get(game).PartsFor("bench", this.body);
    if !VantorelAvatarParts.Get(game).ResolveMorphs(parts) {
      return;
    }
    let i = 0;
    while i < ArraySize(this.spawned) {
      let citizen = GameInstance.FindEntityByID(game, this.spawned[i]);
      if !this.done[i] && IsDefined(citizen) && citizen.IsAttached() {
        VantorelAvatarRuntime.ApplyRuntime(citizen, parts, this.variants[i]);
        this.done[i] = true;
      }
      i += 1;
    }
  }

  // The bench copy 3 m ahead, half a metre to one side, the reference a metre to the other;
  // dressed like the player and given the face morphs once it is there; the camera on its chest.
  private func KeepInFront(net: ref<NetworkGameSystem>) {
    let game = net.GetGameInstance();
    let teleports = GameInstance.GetTeleportationFacility(game);
    let facing = Quaternion.ToEulerAngles(VantorelAvatarBench.FacingCamera(game));
    let sides: array<Float> = [-0.5, 1.0];
    let i = 0;
    while i < ArraySize(this.spawned) {
      let copy = GameInstance.FindEntityByID(game, this.spawned[i]) as ScriptedPuppet;
      if IsDefined(copy) && copy.IsAttached() {
        teleports.Teleport(copy, VantorelAvatarBench.InFront(game, 3.0, sides[i], 0.0), facing);
        if i == 0 {
          VantorelAvatarBench.TurnCamera(game, VantorelAvatarBench.PitchOnChest(game, copy));
        }
        if i == 0 && !this.done[i] {
          this.done[i] = true;
          VantorelAvatarRuntime.DressLike(game, GetPlayer(game), copy);
          VantorelAvatarRuntime.ApplyMorphs(net, copy, VantorelAvatarParts.Get(game).PartsFor("bench", this.body));
        }
      }
      i += 1;
    }
  }

  // Yaw and roll stay the player's: only the pitch that brings the chest, 1.3 m above the feet,
  // to the middle of the view.
  private static func PitchOnChest(game: GameInstance, copy: ref<GameObject>) -> Quaternion {
    let cameras = GameInstance.GetCameraSystem(game);
    let camera: Transform;
    cameras.GetActiveCameraWorldTransform(camera);
    let forward = cameras.GetActiveCameraForward();
    let feet = copy.GetWorldPosition();
    let offset = new Vector4(feet.X - camera.position.X, feet.Y - camera.position.Y, 0.0, 0.0);
    let ahead = Vector4.Dot2D(offset, Vector4.Normalize2D(forward));
    let angles: EulerAngles;
    angles.Pitch = Rad2Deg(AtanF(feet.Z + 1.3 - camera.position.Z, ahead));
    return EulerAngles.ToQuat(angles);
  }

  private static func TurnCamera(game: GameInstance, turn: Quaternion) {
    let player = GetPlayer(game);
    if IsDefined(player) {
      player.GetFPPCameraComponent().SetLocalOrientation(turn);
    }
  }

  // The camera goes back to the player's own view with the copies.
  private func Clear(game: GameInstance) {
    let level: EulerAngles;
    VantorelAvatarBench.TurnCamera(game, EulerAngles.ToQuat(level));
    for id in this.spawned {
      GameInstance.GetDynamicEntitySystem(game).DeleteEntity(id);
    }
    ArrayClear(this.spawned);
    ArrayClear(this.variants);
    ArrayClear(this.done);
  }

  public static func InFront(game: GameInstance, ahead: Float, side: Float, up: Float) -> Vector4 {
    let cameras = GameInstance.GetCameraSystem(game);
    let camera: Transform;
    cameras.GetActiveCameraWorldTransform(camera);
    let forward = cameras.GetActiveCameraForward();
    let flat = Vector4.Normalize(new Vector4(forward.X, forward.Y, 0.0, 0.0));
    let right = new Vector4(flat.Y, -flat.X, 0.0, 0.0);
    return new Vector4(camera.position.X + flat.X * ahead + right.X * side, camera.position.Y + flat.Y * ahead + right.Y * side, camera.position.Z + up, 1.0);
  }

  public static func FacingCamera(game: GameInstance) -> Quaternion {
    let forward = GameInstance.GetCameraSystem(game).GetActiveCameraForward();
    let back = new Vector4(-forward.X, -forward.Y, 0.0, 0.0);
    return EulerAngles.ToQuat(Vector4.ToRotation(back));
  }
}

public class VantorelBenchSelfTest extends DelayCallback {
  public func Call() {
    let camera = VantorelThirdPersonSystem.Get(GetGameInstance());
    if IsDefined(camera) {
      camera.SelfTest();
    }
  }
}
