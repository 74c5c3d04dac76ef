module Vantorel.Characters

// The character stage's places: the city vistas the screens are shown on and the street points a
// chosen character starts from, and the headings the player takes there.
public abstract class VantorelStage {
  public static func PointCount() -> Int32 {
    return 3;
  }

  // The vista of the index (0 to 2), else the spawn point.
  public static func Point(vista: Bool, index: Int32) -> Vector4 {
    let points: array<Vector4>;
    if vista {
      points = [new Vector4(-1458.282, -121.440384, 31.13163, 1.0), new Vector4(-578.942505, 812.674377, 25.100468, 1.0),
        new Vector4(-656.5038, 798.4439, 132.28801, 1.0)];
    } else {
      points = [new Vector4(-563.9425, 797.6744, 24.900467, 1.0), new Vector4(-664.977112, 847.753113, 28.499626, 1.0),
        new Vector4(-1458.282, -121.440384, 31.13163, 1.0)];
    }
    return points[index];
  }

  public static func IsLast(index: Int32) -> Bool {
    return index >= VantorelStage.PointCount() - 1;
  }

  // The skyline every vista faces.
  public static func LookTarget() -> Vector4 {
    return new Vector4(-1440.0, 140.0, 300.0, 1.0);
  }

  // On a vista the player stands with the skyline behind, facing the camera.
  public static func PointHeading(point: Vector4, vista: Bool) -> Float {
    let heading = VantorelStage.HeadingTo(point, VantorelStage.LookTarget());
    return vista ? heading + 180.0 : heading;
  }

  // The game's heading that faces from a point to another: heading a looks along (-sin a, cos a).
  public static func HeadingTo(from: Vector4, to: Vector4) -> Float {
    return Rad2Deg(AtanF(-(to.X - from.X), to.Y - from.Y));
  }

  public static func Forward(heading: Float) -> Vector4 {
    let angle = Deg2Rad(heading);
    return new Vector4(-SinF(angle), CosF(angle), 0.0, 0.0);
  }

  public static func Angles(heading: Float) -> EulerAngles {
    return new EulerAngles(0.0, 0.0, heading);
  }
}
