module Vantorel.Camera

import Vantorel.Network.Managers.*

// The double that stands in for the player's own body while the camera is behind it. In look
// mode it is a look copy that the plug-in's direct controller drives after the player; in parts
// mode a copy of the player's parts in the reserved slot "self", walked by the AI. It stays
// hidden until it is dressed and built; then it shows and the player's own meshes hide.
public class VantorelTppDouble {
  private let game: GameInstance;
  private let id: EntityID;
  private let lookMode: Bool;
  private let poseView: Bool;
  private let held: Bool;
  private let heldAt: Vector4;
  private let heldYaw: Float;
  private let body: String;
  private let captured: Bool;
  private let dressed: Bool;
  private let refusals: Int32;
  // Frames without an attached body to try the look on.
  private let absentFrames: Int32;
  private let age: Int32;
  private let shown: Bool;
  private let isolated: Bool;
  private let crouch: Bool;
  private let stanceSent: Bool;
  private let strafe: Bool;
  private let sinceWant: Float;
  private let sinceGuard: Float;
  private let drive: ref<VantorelDoubleDrive>;
  private let walk: ref<VantorelPartsWalk>;

  // Look refusals after which the double is given up.
  public static func MostRefusals() -> Int32 {
    return 300;
  }

  // A double for the player: at once in look mode, once the parts are known in parts mode; none
  // in the other avatar modes.
  public static func Spawn(player: ref<PlayerPuppet>, poseView: Bool) -> ref<VantorelTppDouble> {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) || !IsDefined(player) {
      return null;
    }
    let mode = net.AvatarMode();
    if !Equals(mode, "look") && !Equals(mode, "parts") {
      return null;
    }
    let double = new VantorelTppDouble();
    double.game = GetGameInstance();
    double.lookMode = Equals(mode, "look");
    double.poseView = poseView;
    double.drive = VantorelDoubleDrive.Create(net);
    double.walk = new VantorelPartsWalk();
    if double.lookMode {
      double.id = VantorelDoubleBody.SpawnLook(double.game, player);
      VantorelDoubleBody.Log("double spawned");
    }
    return double;
  }

  // Fills a spawn description with the double's look, layer or ITP record and template; the layer ones
  // only while "double_layer" allows and the plug-in's layer is on.
  public static func Template(blueprint: ref<DynamicEntitySpec>, female: Bool) {
    let net = GameInstance.GetNetworkGameSystem();
    let layer = IsDefined(net) && net.ConfigNumber("double_layer", 1.0) >= 0.5 && net.AnimLayerOn();
    VantorelAvatarLook.FillSpec(blueprint, female, layer, layer && net.AnimLayerItp());
  }

  // One frame: dressing, the drive after the player, showing it. `dt` is real seconds.
  public func Tick(player: ref<PlayerPuppet>, dt: Float) {
    let net = GameInstance.GetNetworkGameSystem();
    if !IsDefined(net) || !IsDefined(player) || this.GaveUp() {
      return;
    }
    this.drive.Observe(player.GetWorldPosition(), dt);
    if !this.lookMode && !VantorelIdSet(this.id) {
      this.SpawnParts(net, player);
      if !VantorelIdSet(this.id) {
        this.absentFrames += 1;
      }
      return;
    }
    let copy = this.Entity();
    if !IsDefined(copy) || !copy.IsAttached() {
      // A body that never comes can never take the look either.
      this.absentFrames += 1;
      return;
    }
    this.age += 1;
    if !this.isolated {
      this.isolated = true;
      VantorelDoubleBody.Isolate(copy);
      VantorelAvatarLook.SetShown(copy, false);
    }
    this.Guard(copy, dt);
    if !this.dressed {
      this.Dress(net, player, copy);
    }
    if this.lookMode {
      this.Drive(net, player, copy, dt);
    } else {
      this.walk.Step(net, copy, player, this.drive, dt);
    }
    if !this.shown {
      this.ShowWhenBuilt(net, copy);
      return;
    }
    this.WhileShown(net, player, copy, dt);
  }

  public func Entity() -> ref<ScriptedPuppet> {
    return VantorelDoubleBody.Find(this.game, this.id);
  }

  public func IsShown() -> Bool {
    return this.shown;
  }

  // The look was refused too often: third person goes off with "no double".
  public func GaveUp() -> Bool {
    let most = VantorelTppDouble.MostRefusals();
    return this.refusals >= most || this.absentFrames >= most;
  }

  public func IsLookMode() -> Bool {
    return this.lookMode;
  }

  // The pose view the double was made for; a change makes a fresh double.
  public func PoseView() -> Bool {
    return this.poseView;
  }

  // While held the double waits where it stands (getting in and out of a car).
  public func Hold(on: Bool) {
    let copy = this.Entity();
    if on && !this.held && IsDefined(copy) {
      this.heldAt = copy.GetWorldPosition();
      this.heldYaw = Quaternion.ToEulerAngles(copy.GetWorldOrientation()).Yaw;
    }
    this.held = on && IsDefined(copy);
  }

  // Releases the plug-in's drive, deletes the body and shows the own meshes again.
  public func Remove() {
    let net = GameInstance.GetNetworkGameSystem();
    let copy = this.Entity();
    if IsDefined(net) && this.lookMode {
      net.ReleaseDouble();
    }
    if IsDefined(net) && IsDefined(copy) && IsDefined(this.walk.command) {
      net.StopAICommand(copy, this.walk.command);
    }
    VantorelDoubleBody.Delete(this.game, this.id);
    let none: EntityID;
    this.id = none;
    this.shown = false;
    VantorelOwnMeshes.ShowAll(GetPlayer(this.game));
  }

  // The player's captured body in the reserved slot "self", once its parts are known.
  private func SpawnParts(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>) {
    let parts = VantorelAvatarParts.Get(this.game);
    if !IsDefined(parts) {
      return;
    }
    if !this.captured {
      this.captured = true;
      this.body = VantorelAvatarCapture.Capture(net, player);
    }
    let customization = GameInstance.GetCharacterCustomizationSystem(this.game);
    let gender = IsDefined(customization) && !customization.IsMale() ? "f" : "m";
    let blueprint = parts.AvatarSpec(net, "self", gender, this.body);
    if !IsDefined(blueprint) {
      return;
    }
    this.id = VantorelDoubleBody.Spawn(this.game, player, blueprint);
    VantorelDoubleBody.Log("double spawned");
  }

  // Look mode: the plug-in's look until it is taken, then the player's clothes. Parts mode: the
  // clothes and the face morphs at once.
  private func Dress(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, copy: ref<ScriptedPuppet>) {
    if this.lookMode && !this.TakeLook(net, player, copy) {
      return;
    }
    this.dressed = true;
    let transactions = GameInstance.GetTransactionSystem(this.game);
    for slot in VantorelWearableSlots() {
      transactions.InitializeSlot(copy, slot);
    }
    VantorelAvatarRuntime.DressLike(this.game, player, copy);
    if !this.lookMode {
      VantorelAvatarRuntime.ApplyMorphs(net, copy, VantorelAvatarParts.Get(this.game).PartsFor("self", this.body));
    }
  }

  private func TakeLook(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, copy: ref<ScriptedPuppet>) -> Bool {
    if !this.captured {
      this.captured = true;
      this.body = VantorelAvatarCapture.CaptureLook(net, player);
    }
    if !Equals(this.body, "") && net.ApplyLook(copy, this.body) > 0 {
      VantorelDoubleBody.Log("double took the look after " + IntToString(this.refusals + 1) + " tries");
      return true;
    }
    this.refusals += 1;
    if this.GaveUp() {
      VantorelDoubleBody.Log("double refused its look " + IntToString(this.refusals) + " times, given up");
    }
    return false;
  }

  // Guarded as remote copies are, twice a second; a pose may hold it in the pose view.
  private func Guard(copy: ref<ScriptedPuppet>, dt: Float) {
    this.sinceGuard -= dt;
    if this.sinceGuard > 0.001 {
      return;
    }
    this.sinceGuard = 0.5;
    let guard = VantorelCopyGuard.Get(this.game);
    if IsDefined(guard) {
      guard.Guard(copy, this.poseView);
    }
  }

  // The plug-in's direct controller after the player; not in the pose view, where a pose plays
  // on the double, and on the spot while held.
  private func Drive(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, copy: ref<ScriptedPuppet>, dt: Float) {
    if this.poseView {
      return;
    }
    if this.held {
      net.DriveDouble(copy, this.heldAt, this.heldYaw, 0.0, 0, 0);
      return;
    }
    let flags = net.LocalMoveFlags();
    let drive = this.drive;
    drive.Decide(Quaternion.ToEulerAngles(player.GetWorldOrientation()).Yaw, IsDefined(player.GetActiveWeapon()), this.Crouching(net),
      (flags & 2) != 0, (flags & 4) != 0, dt);
    if !Equals(drive.strafe, this.strafe) {
      this.strafe = drive.strafe;
      net.SetRemoteStrafe(copy, this.strafe);
    }
    net.DriveDouble(copy, player.GetWorldPosition(), drive.yaw, drive.speed, drive.Style(), drive.Action());
  }

  // Dressed, and built and past its sixth frame, or past its 240th.
  private func ShowWhenBuilt(net: ref<NetworkGameSystem>, copy: ref<ScriptedPuppet>) {
    if !this.dressed {
      return;
    }
    let built = !this.lookMode || net.LookBuilt(copy);
    if !(built && this.age > 6) && this.age <= 240 {
      return;
    }
    this.shown = true;
    VantorelAvatarLook.SetShown(copy, true);
    VantorelDoubleBody.Log("double shown after " + IntToString(this.age) + " frames, built " + (built ? "true" : "false"));
  }

  // The own meshes stay hidden, the stance follows the player's, and five times a second the
  // hand is told what the player (or the test bench) holds.
  private func WhileShown(net: ref<NetworkGameSystem>, player: ref<PlayerPuppet>, copy: ref<ScriptedPuppet>, dt: Float) {
    VantorelOwnMeshes.Hide(player);
    let crouch = this.Crouching(net);
    if !Equals(crouch, this.crouch) || !this.stanceSent {
      this.crouch = crouch;
      this.stanceSent = true;
      net.SetRemoteCrouch(copy, crouch);
    }
    // Frame times add up to a little more or less than the period.
    this.sinceWant -= dt;
    if this.sinceWant > 0.001 {
      return;
    }
    this.sinceWant = 0.2;
    let weapons = VantorelCopyWeapons.Get(this.game);
    if IsDefined(weapons) {
      weapons.Want(copy, this.HeldItem(player));
    }
  }

  private func Crouching(net: ref<NetworkGameSystem>) -> Bool {
    return net.IsLocalCrouching() || VantorelTestBench.Crouch(this.game);
  }

  // The test bench's item when it names one, else the weapon in the player's hand.
  private func HeldItem(player: ref<PlayerPuppet>) -> TweakDBID {
    let bench = VantorelTestBench.Get(this.game);
    if IsDefined(bench) && !Equals(bench.hold, "") {
      return TDBID.Create(bench.hold);
    }
    let none: TweakDBID;
    let weapon = player.GetActiveWeapon();
    return IsDefined(weapon) ? ItemID.GetTDBID(weapon.GetItemID()) : none;
  }
}
