module Vantorel.Characters

import Vantorel.Camera.VantorelThirdPersonSystem
import Vantorel.Network.Managers.NetworkGameSystem
import Vantorel.Network.Managers.VantorelAvatarParts
import Vantorel.World.VantorelTeleport

// The preview on the stage: the figure of the shown character 5 m ahead of the player, the
// first-person camera pulled out between the two and the figure's turns.

@addField(VantorelCharacterSystem)
private let previewOn: Bool;

@addField(VantorelCharacterSystem)
private let figure: ref<VantorelPreviewFigure>;

// The heading the figure faces (back to the player).
@addField(VantorelCharacterSystem)
private let figureHeading: Float;

@addField(VantorelCharacterSystem)
private let figurePlace: Vector4;

@addField(VantorelCharacterSystem)
private let previewTurn: ref<VantorelPreviewTurn>;

@addField(VantorelCharacterSystem)
private let previewCamera: ref<VantorelPreviewCamera>;

// The camera's world transform taken while its local one was the identity; valid once taken.
@addField(VantorelCharacterSystem)
private let cameraParent: Transform;

@addField(VantorelCharacterSystem)
private let cameraParentTaken: Bool;

// The camera's own local transform, put back when the preview ends.
@addField(VantorelCharacterSystem)
private let storedCameraPosition: Vector4;

@addField(VantorelCharacterSystem)
private let storedCameraOrientation: Quaternion;

// The calibration keys' listener, beside the session's own key callback.
@addField(VantorelCharacterSystem)
private let previewKeys: ref<VantorelPreviewKeys>;

@addMethod(VantorelCharacterSystem)
public func PreviewOn() {
  let game = this.GetGameInstance();
  let player = GetPlayer(game);
  let net = GameInstance.GetNetworkGameSystem();
  if !IsDefined(player) || !this.stageActive || this.previewOn || !IsDefined(net) || net.ConfigNumber("preview", 1.0) < 0.5 {
    return;
  }
  VantorelThirdPersonSystem.ForceFirst(game, "preview");
  this.previewOn = true;
  this.previewRebuilds = 0;
  if !IsDefined(this.previewTurn) {
    this.previewTurn = new VantorelPreviewTurn();
  }
  this.previewTurn.Reset();
  if !IsDefined(this.previewCamera) {
    this.previewCamera = VantorelPreviewCamera.FirstUse();
  }
  if !IsDefined(this.previewKeys) {
    this.previewKeys = new VantorelPreviewKeys();
    this.previewKeys.system = this;
    GameInstance.GetCallbackSystem(game).RegisterCallback(n"Input/Key", this.previewKeys, n"OnKey");
  }
  let feet = player.GetWorldPosition();
  VantorelTeleport.Go(game, feet, VantorelStage.Angles(0.0));
  let side = this.ShowPreview(player);
  this.SpawnFigure(player, side);
  this.cameraParentTaken = false;
  this.Schedule(n"camparent", 0.6);
  this.Schedule(n"camframe", 0.0);
}

// The player turns to the open side; the camera's local transform is kept and set to the
// identity. Answers the open side's heading.
@addMethod(VantorelCharacterSystem)
private func ShowPreview(player: ref<PlayerPuppet>) -> Float {
  let game = this.GetGameInstance();
  let feet = player.GetWorldPosition();
  let side = VantorelPreview.OpenSide(game, feet, 0.0);
  if side != 0.0 {
    VantorelTeleport.Go(game, feet, VantorelStage.Angles(side));
  }
  let camera = player.GetFPPCameraComponent();
  if IsDefined(camera) {
    this.storedCameraPosition = camera.GetLocalPosition();
    this.storedCameraOrientation = camera.GetLocalOrientation();
    camera.SetLocalPosition(new Vector4(0.0, 0.0, 0.0, 0.0));
    camera.SetLocalOrientation(new Quaternion(0.0, 0.0, 0.0, 1.0));
  }
  return side;
}

@addMethod(VantorelCharacterSystem)
private func SpawnFigure(player: ref<PlayerPuppet>, side: Float) {
  let game = this.GetGameInstance();
  let body = IsDefined(this.shown) ? this.shown.body : "";
  this.figure = VantorelPreview.Figure(GameInstance.GetNetworkGameSystem(), player, body);
  this.figure.worn = IsDefined(this.shown) ? this.shown.worn : "";
  this.figurePlace = VantorelPreview.FigurePlace(game, player.GetWorldPosition(), side);
  this.figureHeading = side + 180.0;
  VantorelPreview.Spawn(game, this.figure, this.figurePlace, side);
  this.StartDressing();
}

// A figure built from parts gives its avatar slot back with it.
@addMethod(VantorelCharacterSystem)
private func DeleteFigure() {
  let game = this.GetGameInstance();
  if IsDefined(this.figure) {
    GameInstance.GetDynamicEntitySystem(game).DeleteEntity(this.figure.id);
    let bodies = VantorelAvatarParts.Get(game);
    if this.figure.fromParts && IsDefined(bodies) {
      bodies.Release(VantorelPreview.SlotOwner());
    }
  }
  this.figure = null;
}

// A new figure of the shown character where the old one stood.
@addMethod(VantorelCharacterSystem)
private func RebuildFigure() {
  let player = GetPlayer(this.GetGameInstance());
  if !this.previewOn || !IsDefined(player) {
    return;
  }
  this.DeleteFigure();
  this.SpawnFigure(player, this.figureHeading - 180.0);
}

@addMethod(VantorelCharacterSystem)
public func PreviewOff() {
  if !this.previewOn {
    return;
  }
  this.previewOn = false;
  this.DeleteFigure();
  let player = GetPlayer(this.GetGameInstance());
  let camera = IsDefined(player) ? player.GetFPPCameraComponent() : null;
  if IsDefined(camera) {
    camera.SetLocalPosition(this.storedCameraPosition);
    camera.SetLocalOrientation(this.storedCameraOrientation);
  }
}

@addMethod(VantorelCharacterSystem)
public func IsPreviewOn() -> Bool {
  return this.previewOn;
}

@addMethod(VantorelCharacterSystem)
public func FigureID() -> EntityID {
  return IsDefined(this.figure) ? this.figure.id : new EntityID();
}

// Gathered drags turn the figure in place once they reach 3 degrees.
@addMethod(VantorelCharacterSystem)
private func TurnFigure(degrees: Float) {
  if !IsDefined(this.previewTurn) {
    this.previewTurn = new VantorelPreviewTurn();
  }
  let turn = this.previewTurn.Add(degrees);
  let game = this.GetGameInstance();
  let entity = IsDefined(this.figure) ? GameInstance.FindEntityByID(game, this.figure.id) as GameObject : null;
  if turn == 0.0 || !IsDefined(entity) {
    return;
  }
  this.figureHeading += turn;
  GameInstance.GetTeleportationFacility(game).Teleport(entity, this.figurePlace, VantorelStage.Angles(this.figureHeading));
}

// 0.6 s after the preview came on, with the camera's local transform still the identity.
@addMethod(VantorelCharacterSystem)
private func TakeCameraParent() {
  if !this.previewOn {
    return;
  }
  let parent: Transform;
  if GameInstance.GetCameraSystem(this.GetGameInstance()).GetActiveCameraWorldTransform(parent) {
    this.cameraParent = parent;
    this.cameraParentTaken = true;
  }
}

// The game puts the first-person camera back each frame: it is set again on every one.
@addMethod(VantorelCharacterSystem)
private func CameraFrame() {
  if !this.previewOn {
    return;
  }
  this.PlaceCamera();
  this.Schedule(n"camframe", 0.0);
}

@addMethod(VantorelCharacterSystem)
private func PlaceCamera() {
  let player = GetPlayer(this.GetGameInstance());
  let camera = IsDefined(player) ? player.GetFPPCameraComponent() : null;
  if !this.cameraParentTaken || !IsDefined(camera) {
    return;
  }
  let local = this.previewCamera.Local(this.cameraParent, this.figurePlace, this.figureHeading);
  camera.SetLocalPosition(local.position);
  camera.SetLocalOrientation(local.orientation);
}

public class VantorelPreviewKeys extends IScriptable {
  public let system: wref<VantorelCharacterSystem>;

  private cb func OnKey(evt: ref<KeyInputEvent>) {
    let system = this.system;
    if IsDefined(system) {
      system.OnPreviewKey(evt);
    }
  }
}

@addMethod(VantorelCharacterSystem)
public func OnPreviewKey(evt: ref<KeyInputEvent>) {
  if !this.previewOn || !Equals(evt.GetAction(), EInputAction.IACT_Release) {
    return;
  }
  let key = evt.GetKey();
  if !this.previewCamera.Calibrate(key) {
    return;
  }
  if Equals(key, EInputKey.IK_F10) {
    this.Log("preview camera defaults " + this.previewCamera.Text());
    this.Notify("Настройки камеры записаны в лог", 3.0);
    return;
  }
  this.PlaceCamera();
  this.Log("preview camera " + this.previewCamera.Text());
}
