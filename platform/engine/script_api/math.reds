// Vectors, rotations and their statics; the language has no operators on structs.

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
  public static native func Length(a: Vector4) -> Float;
  public static native func Normalize(a: Vector4) -> Vector4;
  public static native func Dot(a: Vector4, b: Vector4) -> Float;
  public static native func ToRotation(a: Vector4) -> EulerAngles;
  public static native func Vector4To3(a: Vector4) -> Vector3;
  public static native func Vector3To4(a: Vector3) -> Vector4;
}

public native struct Quaternion {
  native let i: Float;
  native let j: Float;
  native let k: Float;
  native let r: Float;
  public static native func ToEulerAngles(q: Quaternion) -> EulerAngles;
}

public native struct EulerAngles {
  native let Roll: Float;
  native let Pitch: Float;
  native let Yaw: Float;
  public static native func ToQuat(e: EulerAngles) -> Quaternion;
}

public static native func ToEulerAngles(q: Quaternion) -> EulerAngles;
