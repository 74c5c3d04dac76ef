// Vectors, rotations and their statics; the language has no operators on structs. Lengths and
// products take X, Y and Z (the 2D ones X and Y). Angles are degrees: yaw about Z (0 faces +Y,
// 90 faces -X), pitch about X (up is positive), roll about Y.

public native struct Vector3 {
  native let X: Float;
  native let Y: Float;
  native let Z: Float;
}

public native struct Vector4 {
  native let X: Float;
  native let Y: Float;
  native let Z: Float;
  native let W: Float;
  public static native func Distance(a: Vector4, b: Vector4) -> Float;
  public static native func Distance2D(a: Vector4, b: Vector4) -> Float;
  public static native func DistanceSquared(a: Vector4, b: Vector4) -> Float;
  public static native func Length(a: Vector4) -> Float;
  public static native func Length2D(a: Vector4) -> Float;
  public static native func LengthSquared(a: Vector4) -> Float;
  // A zero vector stays zero; W is kept (the 2D one also zeroes Z).
  public static native func Normalize(a: Vector4) -> Vector4;
  public static native func Normalize2D(a: Vector4) -> Vector4;
  public static native func Dot(a: Vector4, b: Vector4) -> Float;
  public static native func Dot2D(a: Vector4, b: Vector4) -> Float;
  public static native func Cross(a: Vector4, b: Vector4) -> Vector4;
  // The pitch and yaw that turn the forward direction (+Y) onto the vector; roll 0.
  public static native func ToRotation(a: Vector4) -> EulerAngles;
  // The vector turned about Z as a yaw of that many degrees turns.
  public static native func RotByAngleXY(a: Vector4, angleDeg: Float) -> Vector4;
  public static native func Vector4To3(a: Vector4) -> Vector3;
  public static native func Vector3To4(a: Vector3) -> Vector4;
}

public native struct Quaternion {
  native let i: Float;
  native let j: Float;
  native let k: Float;
  native let r: Float;
  public static native func ToEulerAngles(q: Quaternion) -> EulerAngles;
  // +Y, +X and +Z turned by the orientation.
  public static native func GetForward(q: Quaternion) -> Vector4;
  public static native func GetRight(q: Quaternion) -> Vector4;
  public static native func GetUp(q: Quaternion) -> Vector4;
  public static native func Transform(q: Quaternion, v: Vector4) -> Vector4;
}

public native struct EulerAngles {
  native let Roll: Float;
  native let Pitch: Float;
  native let Yaw: Float;
  public static native func ToQuat(e: EulerAngles) -> Quaternion;
}

public native struct Transform {
  native let position: Vector4;
  native let orientation: Quaternion;
}

public static native func ToEulerAngles(q: Quaternion) -> EulerAngles;
