// The vector, rotation and id functions of the game's API, called from scripts, against values
// worked out by hand. Angles: yaw 0 faces +Y and 90 faces -X, pitch up is positive.
#include <cmath>

#include "tests/scriptplatform/game_api_scripts.h"

namespace ScriptPlatform {
namespace {

using Engine::EulerAngles;
using Engine::Quaternion;
using Engine::Vector4;

// Wraps the API functions in one-line script functions that C++ calls by name, and compares the
// answers with tables of expected values. The wrappers for measures and vector results share one
// signature of two vectors, even where the second is ignored, so that one loop can run rows for
// different functions. Results with several components go through the ExpectNear overloads, the
// quaternion one by way of the vector one. The table of angles and quaternions is used in both
// directions, so a row's two columns must describe the same orientation.
const char* kMathScript = R"~(
module Test.Math

func Distance(a: Vector4, b: Vector4) -> Float { return Vector4.Distance(a, b); }
func Distance2D(a: Vector4, b: Vector4) -> Float { return Vector4.Distance2D(a, b); }
func DistanceSquared(a: Vector4, b: Vector4) -> Float { return Vector4.DistanceSquared(a, b); }
func Dot(a: Vector4, b: Vector4) -> Float { return Vector4.Dot(a, b); }
func Dot2D(a: Vector4, b: Vector4) -> Float { return Vector4.Dot2D(a, b); }
func Length(a: Vector4, b: Vector4) -> Float { return Vector4.Length(a); }
func Length2D(a: Vector4, b: Vector4) -> Float { return Vector4.Length2D(a); }
func LengthSquared(a: Vector4, b: Vector4) -> Float { return Vector4.LengthSquared(a); }

func Normalize(a: Vector4, b: Vector4) -> Vector4 { return Vector4.Normalize(a); }
func Normalize2D(a: Vector4, b: Vector4) -> Vector4 { return Vector4.Normalize2D(a); }
func Cross(a: Vector4, b: Vector4) -> Vector4 { return Vector4.Cross(a, b); }
func RotByAngleXY(a: Vector4, b: Vector4) -> Vector4 { return Vector4.RotByAngleXY(a, b.X); }
func RoundTrip3(a: Vector4, b: Vector4) -> Vector4 { return Vector4.Vector3To4(Vector4.Vector4To3(a)); }

func ToRotation(a: Vector4) -> EulerAngles { return Vector4.ToRotation(a); }
func ToQuat(e: EulerAngles) -> Quaternion { return EulerAngles.ToQuat(e); }
func ToEulerAngles(q: Quaternion) -> EulerAngles { return Quaternion.ToEulerAngles(q); }
func GlobalToEulerAngles(q: Quaternion) -> EulerAngles { return ToEulerAngles(q); }
func Forward(q: Quaternion) -> Vector4 { return Quaternion.GetForward(q); }
func Right(q: Quaternion) -> Vector4 { return Quaternion.GetRight(q); }
func Up(q: Quaternion) -> Vector4 { return Quaternion.GetUp(q); }
func Transform(q: Quaternion, v: Vector4) -> Vector4 { return Quaternion.Transform(q, v); }

func IsDefined(id: EntityID) -> Bool { return EntityID.IsDefined(id); }
func Hash(id: EntityID) -> Uint64 { return EntityID.GetHash(id); }
)~";

constexpr float kHalf = 0.70710678f;    // sin 45 = cos 45
// Sine and cosine of half of the 30 degree pitch, since a quaternion holds the half angle.
constexpr float kSin15 = 0.25881905f;
constexpr float kCos15 = 0.96592583f;
// Serves twice: as the cosine of half a 60 degree turn, and as sin 60, the height of a forward
// direction pitched up by 60.
constexpr float kCos30 = 0.86602540f;

// W is compared too, so a table row also fixes what a function does with it: Normalize keeps it,
// Cross gives 0 and the round trip through three components gives 1.
void ExpectNear(const Vector4& got, const Vector4& want, const std::string& what) {
    EXPECT_NEAR(got.X, want.X, 1e-5) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-5) << what;
    EXPECT_NEAR(got.Z, want.Z, 1e-5) << what;
    EXPECT_NEAR(got.W, want.W, 1e-5) << what;
}

// The braces in the tables fill roll, pitch and yaw in that order, so {0, 30, 90} is a pitch of 30
// and a yaw of 90. Angles are compared as plain numbers without wrapping: 180 and -180 would count
// as different.
void ExpectNear(const EulerAngles& got, const EulerAngles& want, const std::string& what) {
    EXPECT_NEAR(got.Roll, want.Roll, 1e-3) << what << " roll";
    EXPECT_NEAR(got.Pitch, want.Pitch, 1e-3) << what << " pitch";
    EXPECT_NEAR(got.Yaw, want.Yaw, 1e-3) << what << " yaw";
}

// A quaternion and its negative are the same rotation, but this compares component by component,
// so the expected value must have the sign that the conversion gives.
void ExpectNear(const Quaternion& got, const Quaternion& want, const std::string& what) {
    ExpectNear(Vector4{got.i, got.j, got.k, got.r}, Vector4{want.i, want.j, want.k, want.r}, what);
}

class MathFunctions : public GameApiScripts {
protected:
    // GoogleTest runs this before each test body, so a test can call the Test.Math functions
    // straight away.
    void SetUp() override {
        GameApiScripts::SetUp();
        LoadGame(kMathScript);
    }
};

TEST_F(MathFunctions, VectorMeasuresTakeXYZOrXY) {
    // The unused components are chosen to show up if they were counted. Dot is 4 - 10 + 18 = 12,
    // and W would add 49; Distance2D has differences of 3 and 4, which give 5, while the Z values
    // lie 10 apart. An empty b is a zero vector for the wrappers that ignore it.
    const struct {
        const char* function;
        Vector4 a, b;
        float expected;
    } cases[] = {
        {"Distance", {1, 2, 3, 1}, {4, 6, 3, 1}, 5},
        {"Distance", {1, 2, 3, 1}, {1, 2, 3, 0}, 0},  // W is no coordinate
        {"Distance2D", {1, 2, 9, 1}, {4, 6, -1, 1}, 5},
        {"DistanceSquared", {1, 2, 3, 1}, {4, 6, 3, 1}, 25},
        {"Dot", {1, 2, 3, 7}, {4, -5, 6, 7}, 12},
        {"Dot2D", {1, 2, 3, 7}, {4, -5, 6, 7}, -6},
        {"Length", {3, 4, 12, 1}, {}, 13},
        {"Length2D", {3, 4, 12, 1}, {}, 5},
        {"LengthSquared", {1, 2, 2, 1}, {}, 9},
    };
    for (const auto& c : cases) {
        std::string what = std::string(c.function) + " " + std::to_string(c.a.X) + "," + std::to_string(c.a.Z);
        EXPECT_NEAR(Call<float>(std::string("Test.Math.") + c.function, c.a, c.b), c.expected, 1e-5) << what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(MathFunctions, VectorResultsNormaliseCrossAndTurn) {
    // RotByAngleXY takes its angle in degrees from b.X and turns counterclockwise seen from above,
    // leaving Z and W alone. The third Cross row is 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 =
    // -3, with W 0 although both inputs have 1. Normalize2D drops Z: (3, 4, 7) becomes (0.6, 0.8,
    // 0).
    const struct {
        const char* function;
        Vector4 a, b;
        Vector4 expected;
    } cases[] = {
        {"Normalize", {0, 3, 4, 0}, {}, {0, 0.6f, 0.8f, 0}},
        {"Normalize", {0, 0, 0, 1}, {}, {0, 0, 0, 1}},  // zero stays zero, W kept
        {"Normalize2D", {3, 4, 7, 1}, {}, {0.6f, 0.8f, 0, 1}},
        {"Cross", {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"Cross", {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}},
        {"Cross", {1, 2, 3, 1}, {4, 5, 6, 1}, {-3, 6, -3, 0}},
        {"RotByAngleXY", {0, 1, 0, 0}, {90, 0, 0, 0}, {-1, 0, 0, 0}},  // as a yaw of 90 turns +Y
        {"RotByAngleXY", {1, 0, 0, 1}, {90, 0, 0, 0}, {0, 1, 0, 1}},
        {"RotByAngleXY", {1, 0, 5, 1}, {180, 0, 0, 0}, {-1, 0, 5, 1}},
        {"RoundTrip3", {1, 2, 3, 0}, {}, {1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        ExpectNear(Call<Vector4>(std::string("Test.Math.") + c.function, c.a, c.b), c.expected, c.function);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(MathFunctions, ADirectionsRotationIsItsPitchAndYaw) {
    // The length of the direction does not matter: (0, 2, -2) falls as much as it goes forward, so
    // its pitch is -45. For (-1, -1) the yaw is 135, halfway between -X at 90 and -Y at 180. A
    // zero direction gives zero angles.
    const struct {
        Vector4 direction;
        EulerAngles expected;
    } cases[] = {
        {{0, 1, 0, 0}, {0, 0, 0}},       {{-1, 0, 0, 0}, {0, 0, 90}},  {{1, 0, 0, 0}, {0, 0, -90}},
        {{-1, -1, 0, 0}, {0, 0, 135}},   {{0, 1, 1, 0}, {0, 45, 0}},   {{0, 2, -2, 1}, {0, -45, 0}},
        {{0, 0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::string what = std::to_string(c.direction.X) + " " + std::to_string(c.direction.Y) + " " + std::to_string(c.direction.Z);
        ExpectNear(Call<EulerAngles>("Test.Math.ToRotation", c.direction), c.expected, what);
    }
}

// Each orientation by hand: a turn of a degrees about an axis is (axis sin a/2, cos a/2); a yaw
// of 90 and then a pitch of 30 is (0, 0, sin 45, cos 45) x (sin 15, 0, 0, cos 15).
TEST_F(MathFunctions, AnglesAndQuaternionsConvertBothWays) {
    // The sign of j in the last row fixes the order of the two turns. Yaw times pitch gives j =
    // sin 45 * sin 15, which is positive; the product the other way round would make it negative.
    const struct {
        const char* what;
        EulerAngles angles;
        Quaternion q;
    } cases[] = {
        {"none", {0, 0, 0}, {0, 0, 0, 1}},
        {"yaw 90", {0, 0, 90}, {0, 0, kHalf, kHalf}},
        {"yaw -90", {0, 0, -90}, {0, 0, -kHalf, kHalf}},
        {"pitch 60", {0, 60, 0}, {0.5f, 0, 0, kCos30}},
        {"roll 60", {60, 0, 0}, {0, 0.5f, 0, kCos30}},
        {"yaw 90, then pitch 30", {0, 30, 90}, {kHalf * kSin15, kHalf * kSin15, kHalf * kCos15, kHalf * kCos15}},
    };
    for (const auto& c : cases) {
        ExpectNear(Call<Quaternion>("Test.Math.ToQuat", c.angles), c.q, c.what);
        ExpectNear(Call<EulerAngles>("Test.Math.ToEulerAngles", c.q), c.angles, c.what);
        ExpectNear(Call<EulerAngles>("Test.Math.GlobalToEulerAngles", c.q), c.angles, c.what);
    }
}

TEST_F(MathFunctions, AnOrientationTurnsItsForwardRightAndUp) {
    // Pitch turns about the orientation's own right side, so in the last row right is (0, 1, 0),
    // the same as for the yaw alone, while forward rises to Z = sin 30 = 0.5 and up leans back by
    // the same amount.
    const struct {
        const char* what;
        Quaternion q;
        Vector4 forward, right, up;
    } cases[] = {
        {"none", {0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}},
        {"yaw 90: facing -X", {0, 0, kHalf, kHalf}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"pitch 60: looking up", {0.5f, 0, 0, kCos30}, {0, 0.5f, kCos30, 0}, {1, 0, 0, 0}, {0, -kCos30, 0.5f, 0}},
        {"yaw 90, then pitch 30", {kHalf * kSin15, kHalf * kSin15, kHalf * kCos15, kHalf * kCos15}, {-kCos30, 0, 0.5f, 0},
         {0, 1, 0, 0}, {0.5f, 0, kCos30, 0}},
    };
    for (const auto& c : cases) {
        ExpectNear(Call<Vector4>("Test.Math.Forward", c.q), c.forward, std::string(c.what) + " forward");
        ExpectNear(Call<Vector4>("Test.Math.Right", c.q), c.right, std::string(c.what) + " right");
        ExpectNear(Call<Vector4>("Test.Math.Up", c.q), c.up, std::string(c.what) + " up");
    }
    // A yaw of 90 takes (x, y) to (-y, x), so (1, 2) becomes (-2, 1); Z and W come through
    // unchanged.
    ExpectNear(Call<Vector4>("Test.Math.Transform", Quaternion{0, 0, kHalf, kHalf}, Vector4{1, 2, 3, 1}), {-2, 1, 3, 1}, "transform");
}

TEST_F(MathFunctions, AnIdIsDefinedWhenItIsNotZeroAndItsHashIsItsValue) {
    // 0x10000 has its low 16 bits clear and the last value has all 64 bits set, so an id cut to
    // fewer bits on its way through the script would show.
    const struct {
        uint64_t hash;
        bool defined;
    } cases[] = {{0, false}, {1, true}, {0x10000, true}, {18446744073709551615u, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(Call<bool>("Test.Math.IsDefined", Engine::EntityID{c.hash}), c.defined) << c.hash;
        EXPECT_EQ(Call<uint64_t>("Test.Math.Hash", Engine::EntityID{c.hash}), c.hash);
    }
}

}  // namespace
}  // namespace ScriptPlatform
