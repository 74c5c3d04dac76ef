module Vantorel.Tests.Stage

import Vantorel.Characters.*

// The stage's and the preview's static pieces with the test's game instance and player.

public func TestStageUsable(vista: Bool, index: Int32) -> Bool {
  return VantorelStage.Usable(GetGameInstance(), vista, index);
}

public func TestStageGround(x: Float, y: Float, z: Float) -> Bool {
  return VantorelStage.HasGround(GetGameInstance(), new Vector4(x, y, z, 1.0));
}

// "x,y,z@heading" of the spot found, or "none".
public func TestOpenStreet(x: Float, y: Float, z: Float) -> String {
  return TestSpotText(VantorelStage.FindOpenStreet(GetGameInstance(), new Vector4(x, y, z, 1.0)));
}

public func TestPreviewSpot(x: Float, y: Float, z: Float) -> String {
  return TestSpotText(VantorelStage.FindPreviewSpot(GetGameInstance(), new Vector4(x, y, z, 1.0)));
}

public func TestOpenSide(x: Float, y: Float, z: Float, heading: Float) -> Float {
  return VantorelPreview.OpenSide(GetGameInstance(), new Vector4(x, y, z, 1.0), heading);
}

public func TestFigurePlace(x: Float, y: Float, z: Float, heading: Float) -> Vector4 {
  return VantorelPreview.FigurePlace(GetGameInstance(), new Vector4(x, y, z, 1.0), heading);
}

// The figure of the body, spawned at the place facing back along the heading.
public func TestSpawnFigure(body: String, place: Vector4, heading: Float) -> ref<VantorelPreviewFigure> {
  let game = GetGameInstance();
  let figure = VantorelPreview.Figure(GameInstance.GetNetworkGameSystem(), GetPlayer(game), body);
  VantorelPreview.Spawn(game, figure, place, heading);
  return figure;
}

public func TestFigureFromParts(figure: ref<VantorelPreviewFigure>) -> Bool {
  return figure.fromParts;
}

public func TestFigureLook(figure: ref<VantorelPreviewFigure>) -> String {
  return figure.look;
}

public func TestFigureBlueprint(figure: ref<VantorelPreviewFigure>) -> ref<DynamicEntitySpec> {
  return figure.blueprint;
}

public func TestTurn() -> ref<VantorelPreviewTurn> {
  return new VantorelPreviewTurn();
}

public func TestCalibrate(camera: ref<VantorelPreviewCamera>, key: Int32) -> Bool {
  return camera.Calibrate(IntEnum<EInputKey>(key));
}

public func TestCameraValues(camera: ref<VantorelPreviewCamera>, distance: Float, height: Float, yaw: Float, pitch: Float) {
  camera.distance = distance;
  camera.height = height;
  camera.yaw = yaw;
  camera.pitch = pitch;
}

// As the preview does each frame: the parent frame taken with the camera's local transform at the
// identity, then the local transform that shows the figure.
public func TestPlaceCamera(camera: ref<VantorelPreviewCamera>, figure: Vector4, heading: Float) {
  let fpp = GetPlayer(GetGameInstance()).GetFPPCameraComponent();
  fpp.SetLocalPosition(new Vector4(0.0, 0.0, 0.0, 1.0));
  fpp.SetLocalOrientation(new Quaternion(0.0, 0.0, 0.0, 1.0));
  let parent: Transform;
  GameInstance.GetCameraSystem(GetGameInstance()).GetActiveCameraWorldTransform(parent);
  let local = camera.Local(parent, figure, heading);
  fpp.SetLocalPosition(local.position);
  fpp.SetLocalOrientation(local.orientation);
}

private func TestSpotText(spot: ref<VantorelStageSpot>) -> String {
  if !IsDefined(spot) {
    return "none";
  }
  let at = spot.position;
  return FloatToStringPrec(at.X, 2) + "," + FloatToStringPrec(at.Y, 2) + "," + FloatToStringPrec(at.Z, 2) + "@"
    + FloatToStringPrec(spot.heading, 1);
}

public func TestOpenStreetAt(x: Float, y: Float, z: Float) -> Bool {
  return VantorelStage.IsOpenStreet(GetGameInstance(), new Vector4(x, y, z, 1.0));
}

// The active camera's right and up, to see its roll.
public func TestCameraRight() -> Vector4 {
  return Quaternion.GetRight(TestCameraOrientation());
}

public func TestCameraUp() -> Vector4 {
  return Quaternion.GetUp(TestCameraOrientation());
}

private func TestCameraOrientation() -> Quaternion {
  let current: Transform;
  GameInstance.GetCameraSystem(GetGameInstance()).GetActiveCameraWorldTransform(current);
  return current.orientation;
}

// A menu scenario that takes no editor request, so that the editor never opens.
public class TestStageBusyScenario extends inkMenuScenario {}
