/*
 * Gives the scripts their vector, quaternion and angle functions. Each is a plain function on
 * values, wrapped by ValueHandler and registered as a static of its struct under the name scripts
 * use, which can differ from the one here: Forward is "GetForward". Lengths, distances and
 * products leave W out, so points and directions measure alike.
 */
#include "platform/engine/math_functions.h"

#include <cmath>

#include "platform/engine/native_function.h"
#include "platform/engine/rotations.h"
#include "platform/engine/struct_statics.h"
#include "platform/engine/value_function.h"

namespace Engine {
namespace {

float Dot(Vector4 a, Vector4 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
float Dot2D(Vector4 a, Vector4 b) { return a.X * b.X + a.Y * b.Y; }
float LengthSquared(Vector4 a) { return Dot(a, a); }
float Length(Vector4 a) { return std::sqrt(LengthSquared(a)); }
float Length2D(Vector4 a) { return std::sqrt(Dot2D(a, a)); }
// W is 0 because the difference of two points is a direction.
Vector4 Minus(Vector4 a, Vector4 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, 0}; }
float DistanceSquared(Vector4 a, Vector4 b) { return LengthSquared(Minus(a, b)); }
float Distance(Vector4 a, Vector4 b) { return Length(Minus(a, b)); }
float Distance2D(Vector4 a, Vector4 b) { return Length2D(Minus(a, b)); }

Vector4 Scaled(Vector4 a, float length) {
    // Written as a negation so that a NaN length is caught along with 0. Such a vector becomes
    // zero instead of being divided, and W is kept in both cases.
    if (!(length > 0)) return {0, 0, 0, a.W};
    return {a.X / length, a.Y / length, a.Z / length, a.W};
}
Vector4 Normalize(Vector4 a) { return Scaled(a, Length(a)); }
// Z is cleared and left out of the length: {3, 4, 12} is divided by 5, not 13, and gives {0.6,
// 0.8, 0}.
Vector4 Normalize2D(Vector4 a) { return Scaled({a.X, a.Y, 0, a.W}, Length2D(a)); }

// X cross Y gives +Z: {1, 0, 0} and {0, 1, 0} make {0, 0, 1}. Swapping the arguments flips the
// sign.
Vector4 Cross(Vector4 a, Vector4 b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X, 0}; }

// The angles that turn the forward direction (+Y) onto the vector.
EulerAngles ToRotation(Vector4 a) {
    // A zero vector has no direction, so it gets zero angles by rule rather than from the signs of
    // its zeros.
    if (Length(a) == 0) return {0, 0, 0};
    // The second angle is the rise above the XY plane and the third the turn about Z; the first
    // stays 0, as a direction says nothing of it. {0, 1, 1} gives 45 for the second, and {1, 0, 0}
    // gives -90 for the third, because X is negated.
    return {0, ToDegrees(std::atan2(a.Z, Length2D(a))), ToDegrees(std::atan2(-a.X, a.Y))};
}

Vector4 RotByAngleXY(Vector4 a, float degrees) { return Rotate(ToQuaternion({0, 0, degrees}), a); }
Vector3 Vector4To3(Vector4 a) { return {a.X, a.Y, a.Z}; }
// W becomes 1, marking a point, so a vector taken to three components and back does not keep a W
// of 0.
Vector4 Vector3To4(Vector3 a) { return {a.X, a.Y, a.Z, 1}; }

// The local axes are +Y forward, +X right and +Z up, the same forward that ToRotation measures
// from. Their W of 0 makes them directions.
Vector4 Forward(Quaternion q) { return Rotate(q, {0, 1, 0, 0}); }
Vector4 Right(Quaternion q) { return Rotate(q, {1, 0, 0, 0}); }
Vector4 Up(Quaternion q) { return Rotate(q, {0, 0, 1, 0}); }
Vector4 Transform(Quaternion q, Vector4 v) { return Rotate(q, v); }
EulerAngles ToEulerAngles(Quaternion q) { return QuaternionToEulerAngles(q); }
Quaternion ToQuat(EulerAngles angles) { return ToQuaternion(angles); }

// The type names are written by hand and must match the wrapped function's parameters in number
// and order, and its result, since scripts call by this signature.
void AddStatic(const char* owner, const char* name, NativeHandler handler, std::initializer_list<const char*> parameters,
               const char* result) {
    AddNativeFunction(FunctionKind::Static, StructStatics(CName(owner)), name, handler, parameters, result);
}

}  // namespace

void RegisterMathFunctions(TypeSystem& types) {
    AddStatic("Vector4", "Distance", &ValueHandler<&Distance>, {"Vector4", "Vector4"}, "Float");
    AddStatic("Vector4", "Distance2D", &ValueHandler<&Distance2D>, {"Vector4", "Vector4"}, "Float");
    AddStatic("Vector4", "DistanceSquared", &ValueHandler<&DistanceSquared>, {"Vector4", "Vector4"}, "Float");
    AddStatic("Vector4", "Length", &ValueHandler<&Length>, {"Vector4"}, "Float");
    AddStatic("Vector4", "Length2D", &ValueHandler<&Length2D>, {"Vector4"}, "Float");
    AddStatic("Vector4", "LengthSquared", &ValueHandler<&LengthSquared>, {"Vector4"}, "Float");
    AddStatic("Vector4", "Normalize", &ValueHandler<&Normalize>, {"Vector4"}, "Vector4");
    AddStatic("Vector4", "Normalize2D", &ValueHandler<&Normalize2D>, {"Vector4"}, "Vector4");
    AddStatic("Vector4", "Dot", &ValueHandler<&Dot>, {"Vector4", "Vector4"}, "Float");
    AddStatic("Vector4", "Dot2D", &ValueHandler<&Dot2D>, {"Vector4", "Vector4"}, "Float");
    AddStatic("Vector4", "Cross", &ValueHandler<&Cross>, {"Vector4", "Vector4"}, "Vector4");
    AddStatic("Vector4", "ToRotation", &ValueHandler<&ToRotation>, {"Vector4"}, "EulerAngles");
    AddStatic("Vector4", "RotByAngleXY", &ValueHandler<&RotByAngleXY>, {"Vector4", "Float"}, "Vector4");
    AddStatic("Vector4", "Vector4To3", &ValueHandler<&Vector4To3>, {"Vector4"}, "Vector3");
    AddStatic("Vector4", "Vector3To4", &ValueHandler<&Vector3To4>, {"Vector3"}, "Vector4");
    AddStatic("Quaternion", "ToEulerAngles", &ValueHandler<&ToEulerAngles>, {"Quaternion"}, "EulerAngles");
    AddStatic("Quaternion", "GetForward", &ValueHandler<&Forward>, {"Quaternion"}, "Vector4");
    AddStatic("Quaternion", "GetRight", &ValueHandler<&Right>, {"Quaternion"}, "Vector4");
    AddStatic("Quaternion", "GetUp", &ValueHandler<&Up>, {"Quaternion"}, "Vector4");
    AddStatic("Quaternion", "Transform", &ValueHandler<&Transform>, {"Quaternion", "Vector4"}, "Vector4");
    AddStatic("EulerAngles", "ToQuat", &ValueHandler<&ToQuat>, {"EulerAngles"}, "Quaternion");
    // The same conversion again as a global function. It has no owning class to be found through,
    // so it is also registered with the type system itself.
    types.RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "ToEulerAngles", &ValueHandler<&ToEulerAngles>,
                                             {"Quaternion"}, "EulerAngles"));
}

}  // namespace Engine
