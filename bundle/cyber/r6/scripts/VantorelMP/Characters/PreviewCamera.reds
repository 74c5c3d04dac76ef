module Vantorel.Characters

import Vantorel.Camera.VantorelTppVectors

// The camera that looks at the preview figure: where it stands and where it looks for the
// figure's pose, carried into the first-person camera's local transform, and the calibration keys.
public class VantorelPreviewCamera {
  public let distance: Float;
  public let height: Float;
  public let yaw: Float;
  public let pitch: Float;

  public static func FirstUse() -> ref<VantorelPreviewCamera> {
    let camera = new VantorelPreviewCamera();
    camera.distance = 3.6;
    camera.height = -0.3;
    return camera;
  }

  // Ahead of the figure by the distance, 1.6 m above its feet plus the height.
  public func Wanted(figure: Vector4, heading: Float) -> Vector4 {
    let forward = VantorelStage.Forward(heading);
    return new Vector4(figure.X + forward.X * this.distance, figure.Y + forward.Y * this.distance, figure.Z + 1.6 + this.height, 1.0);
  }

  // The horizontal way to the figure turned by the yaw offset, as far as the distance, raised
  // to 1 m above the figure's feet and by the pitch.
  public func LookPoint(figure: Vector4, wanted: Vector4) -> Vector4 {
    let toFigure = Vector4.Normalize2D(VantorelTppVectors.From(wanted, figure));
    let way = Vector4.RotByAngleXY(toFigure, this.yaw);
    return new Vector4(wanted.X + way.X * this.distance, wanted.Y + way.Y * this.distance,
      figure.Z + 1.0 + this.distance * TanF(Deg2Rad(this.pitch)), 1.0);
  }

  // The camera's local transform that brings it to the wanted place looking at the look point
  // with world up. `parent` is the camera's world transform taken while its local one was the
  // identity: its inverse carries world points into the camera's local space.
  public func Local(parent: Transform, figure: Vector4, heading: Float) -> Transform {
    let wanted = this.Wanted(figure, heading);
    let look = this.LookPoint(figure, wanted);
    let up = new Vector4(wanted.X, wanted.Y, wanted.Z + 1.0, 1.0);
    let at = VantorelPreviewCamera.IntoParent(parent, wanted);
    let local: Transform;
    local.position = at;
    local.orientation = VantorelPreviewCamera.Orientation(VantorelTppVectors.From(at, VantorelPreviewCamera.IntoParent(parent, look)),
      VantorelTppVectors.From(at, VantorelPreviewCamera.IntoParent(parent, up)));
    return local;
  }

  // A world point in the parent's frame: X right, Y forward, Z up.
  public static func IntoParent(parent: Transform, point: Vector4) -> Vector4 {
    let offset = VantorelTppVectors.From(parent.position, point);
    let q = parent.orientation;
    return new Vector4(Vector4.Dot(offset, Quaternion.GetRight(q)), Vector4.Dot(offset, Quaternion.GetForward(q)),
      Vector4.Dot(offset, Quaternion.GetUp(q)), 1.0);
  }

  // The orientation that looks along the direction with its up towards `up`: the yaw and pitch of
  // the direction, and the roll that turns the unrolled up onto `up`.
  public static func Orientation(direction: Vector4, up: Vector4) -> Quaternion {
    let angles = Vector4.ToRotation(direction);
    let unrolled = EulerAngles.ToQuat(angles);
    let roll = Rad2Deg(AtanF(Vector4.Dot(up, Quaternion.GetRight(unrolled)), Vector4.Dot(up, Quaternion.GetUp(unrolled))));
    return EulerAngles.ToQuat(new EulerAngles(roll, angles.Pitch, angles.Yaw));
  }

  // A released key's change of the parameters; false for a key the preview does not take. F10
  // changes nothing: its caller logs the values as defaults.
  public func Calibrate(key: EInputKey) -> Bool {
    switch key {
      case EInputKey.IK_Left:
        this.yaw -= 15.0;
        return true;
      case EInputKey.IK_Right:
        this.yaw += 15.0;
        return true;
      case EInputKey.IK_Up:
        this.pitch += 5.0;
        return true;
      case EInputKey.IK_Down:
        this.pitch -= 5.0;
        return true;
      case EInputKey.IK_PageUp:
        this.distance += 0.5;
        return true;
      case EInputKey.IK_PageDown:
        this.distance = MaxF(this.distance - 0.5, 0.5);
        return true;
      case EInputKey.IK_Home:
        this.height += 0.1;
        return true;
      case EInputKey.IK_End:
        this.height -= 0.1;
        return true;
      case EInputKey.IK_F10:
        return true;
    }
    return false;
  }

  // "distance=D height=H yaw=Y pitch=P", as the calibration logs it.
  public func Text() -> String {
    return "distance=" + FloatToStringPrec(this.distance, 2) + " height=" + FloatToStringPrec(this.height, 2) + " yaw="
      + FloatToStringPrec(this.yaw, 1) + " pitch=" + FloatToStringPrec(this.pitch, 1);
  }
}
