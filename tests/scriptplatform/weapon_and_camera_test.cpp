// What a shot is made of, as scripts ask the game: the item in a holder's slot with its record,
// and the active camera's world transform beside its forward direction, turned by the player's
// first-person camera.
#include <cmath>

#include "platform/engine/camera_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/item_drops.h"
#include "tests/scriptplatform/game_api_scripts.h"

namespace ScriptPlatform {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Engine::TweakDBID;
using Engine::Vector4;

// Sets up the engine from C++ with a player, a held weapon and a camera, then asks scripts what
// they see of it. The script functions build on one another: a held item's record goes through the
// slot lookup and then the item's id, and the camera's position and viewing direction both come
// from one transform. If the camera gives no transform, the script marks the position with W = -1,
// which the exact position checks in C++ would catch. The weapon and the camera are set through
// free functions rather than on a holder, so the table loops set them again for each row.
const char* kShotScript = R"~(
module Test.Shot

func Held(holder: ref<Entity>, slot: TweakDBID) -> ref<ItemObject> {
  return GameInstance.GetTransactionSystem(GetGameInstance()).GetItemInSlot(holder as GameObject, slot);
}

func IsHolding(holder: ref<Entity>, slot: TweakDBID) -> Bool { return IsDefined(Held(holder, slot)); }

func HeldRecord(holder: ref<Entity>, slot: TweakDBID) -> TweakDBID { return ItemRecord(Held(holder, slot)); }

func ItemRecord(item: ref<Entity>) -> TweakDBID { return ItemID.GetTDBID((item as ItemObject).GetItemID()); }

func CameraTransform() -> Transform {
  let transform: Transform;
  if !GameInstance.GetCameraSystem(GetGameInstance()).GetActiveCameraWorldTransform(transform) {
    transform.position.W = -1.0;
  }
  return transform;
}

func CameraPosition() -> Vector4 { return CameraTransform().position; }

func CameraTransformLooks() -> Vector4 { return Quaternion.GetForward(CameraTransform().orientation); }

func CameraForward() -> Vector4 { return GameInstance.GetCameraSystem(GetGameInstance()).GetActiveCameraForward(); }

func TurnFirstPersonCamera(turn: Quaternion) { GetPlayer(GetGameInstance()).GetFPPCameraComponent().SetLocalOrientation(turn); }

func FirstPersonCameraTurn() -> Quaternion { return GetPlayer(GetGameInstance()).GetFPPCameraComponent().GetLocalOrientation(); }
)~";

class WeaponAndCamera : public GameApiScripts {
protected:
    void SetUp() override {
        GameApiScripts::SetUp();
        LoadGame(kShotScript);
    }
};

TEST_F(WeaponAndCamera, OnlyThePlayersRightHandHoldsTheWeaponItWasGiven) {
    const TweakDBID pistol = Engine::TweakDBIdOf("Items.Preset_Lexington_Default");
    const TweakDBID rightHand = Engine::TweakDBIdOf("AttachmentSlots.WeaponRight");
    // One copy serves the whole table; the row that asks it shows that the weapon given to the
    // player does not appear in another holder's hand.
    Handle<IScriptable> copy(SpawnCopy().Get());
    const struct {
        const char* what;
        TweakDBID given;  // 0: empty hands
        bool respawned;   // a new player after the weapon was given
        bool askCopy;
        TweakDBID slot;
        bool holding;
    } cases[] = {
        {"the player's right hand", pistol, false, false, rightHand, true},
        {"the player's left hand", pistol, false, false, Engine::TweakDBIdOf("AttachmentSlots.WeaponLeft"), false},
        {"empty hands", TweakDBID{0}, false, false, rightHand, false},
        {"a copy's right hand", pistol, false, true, rightHand, false},
        {"a new player's right hand", pistol, true, false, rightHand, false},
    };
    for (const auto& c : cases) {
        Handle<IScriptable> player(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}).Get());
        // The weapon is given after the spawn because a new player starts with empty hands, as the
        // last row shows. A zero id stands for no weapon.
        Engine::HoldInRightHand(c.given);
        // The variable must take the new player's handle, even though the id is the same, or the
        // question below would go to the replaced object.
        if (c.respawned) player = Handle<IScriptable>(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}).Get());
        Handle<IScriptable> holder = c.askCopy ? copy : player;
        EXPECT_EQ(Call<bool>("Test.Shot.IsHolding", holder, c.slot), c.holding) << c.what;
        // With nothing in the slot there is no item whose record could be compared.
        if (!c.holding) continue;
        EXPECT_EQ(Call<TweakDBID>("Test.Shot.HeldRecord", holder, c.slot), c.given) << c.what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(WeaponAndCamera, AnItemLyingInTheWorldHasNoRecordToGive) {
    Handle<Engine::Entity> drop = Engine::SpawnItemDrop({0x90}, {1, 1, 0, 1}, {});
    // This item object belongs to a drop and was never given into a hand. The script still finds
    // an ItemObject to ask, but the record in its id is zero, and no error is reported.
    Handle<IScriptable> item(Engine::SpawnItemObject({0x91}, {1, 1, 0, 1}, drop).Get());
    EXPECT_EQ(Call<TweakDBID>("Test.Shot.ItemRecord", item), TweakDBID{0});
    EXPECT_EQ(Errors(), "");
}

// The transform stands where the camera was put and looks along its forward direction.
TEST_F(WeaponAndCamera, TheCamerasTransformLooksAlongItsForwardDirection) {
    // Each component of a unit vector halfway between two axes, about 0.7071: (1, -1) divided by
    // its length, the root of 2, is (0.7071, -0.7071).
    const float half = std::sqrt(0.5f);
    // The forward directions are given in different lengths on purpose, such as (-3, 0, 0), which
    // must come back as (-1, 0, 0). Straight down has no heading of its own, so the row checks
    // just the direction and leaves the turn about it open.
    const struct {
        const char* what;
        Vector4 position, forward, looks;  // looks: the forward direction made of length 1
    } cases[] = {
        {"north", {1, 2, 3, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {"west, given long", {-4, 0.5f, 10, 1}, {-3, 0, 0, 0}, {-1, 0, 0, 0}},
        {"south-east", {0, 0, 0, 1}, {1, -1, 0, 0}, {half, -half, 0, 0}},
        {"half up to the east", {7, 7, 7, 1}, {1, 0, 1, 0}, {half, 0, half, 0}},
        {"straight down", {0, 0, 50, 1}, {0, 0, -2, 0}, {0, 0, -1, 0}},
    };
    for (const auto& c : cases) {
        Engine::SetCameraPosition(c.position);
        Engine::SetCameraForward(c.forward);
        Vector4 position = Call<Vector4>("Test.Shot.CameraPosition");
        // W must be 1 whatever was put in: the first row gives 0. A failed read would show here as
        // -1.
        EXPECT_EQ(position, (Vector4{c.position.X, c.position.Y, c.position.Z, 1})) << c.what;
        Vector4 forward = Call<Vector4>("Test.Shot.CameraForward");
        Vector4 looks = Call<Vector4>("Test.Shot.CameraTransformLooks");
        // The first element names std::pair, and from it the bare braces after it take their type.
        // Both ways of asking for the direction must agree with the same expected value; W is not
        // compared.
        for (auto [got, want] : {std::pair{forward.X, c.looks.X}, {forward.Y, c.looks.Y}, {forward.Z, c.looks.Z},
                                 {looks.X, c.looks.X}, {looks.Y, c.looks.Y}, {looks.Z, c.looks.Z}}) {
            EXPECT_NEAR(got, want, 1e-4) << c.what;
        }
    }
    EXPECT_EQ(Errors(), "");
}

// A pitch of the first-person camera tilts the view about its own right-hand side, whichever way the
// host looks; the turn is kept of unit length and stays until it is set again.
TEST_F(WeaponAndCamera, TheFirstPersonCamerasPitchTiltsTheViewThatTheCameraSystemReports) {
    // The scripts reach the first-person camera through the player, so one must exist before the
    // loop. It is spawned once, and its camera's turn carries over from row to row until set
    // again; the last row therefore sets a pitch of 0 to undo the 60 before it.
    Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    const float degrees = 3.14159265f / 180;
    const struct {
        const char* what;
        Vector4 forward;  // the host's, level
        float pitch;      // degrees, up positive
        float scale;      // the turn as given, not of unit length
    } cases[] = {
        {"north, 30 up", {0, 1, 0, 0}, 30, 1},
        {"east, 20 down", {1, 0, 0, 0}, -20, 1},
        {"south-west, 60 up, given three times too long", {-1, -1, 0, 0}, 60, 3},
        {"west, level again", {-1, 0, 0, 0}, 0, 1},
    };
    for (const auto& c : cases) {
        Engine::SetCameraPosition({5, 6, 7, 1});
        Engine::SetCameraForward(c.forward);
        // A quaternion holds half the angle: a pitch of 30 is (sin 15, 0, 0, cos 15), about
        // (0.259, 0, 0, 0.966), a turn about the X axis.
        const float half = c.pitch * degrees / 2;
        const Engine::Quaternion turn{std::sin(half) * c.scale, 0, 0, std::cos(half) * c.scale};
        EXPECT_TRUE(CallVoid("Test.Shot.TurnFirstPersonCamera", turn));
        const Engine::Quaternion kept = Call<Engine::Quaternion>("Test.Shot.FirstPersonCameraTurn");
        // Compared with the turn before scaling. The row scaled by 3 hands in about (1.5, 0, 0,
        // 2.598) and must read back (0.5, 0, 0, 0.866).
        EXPECT_NEAR(kept.i, std::sin(half), 1e-4) << c.what;
        EXPECT_NEAR(kept.r, std::cos(half), 1e-4) << c.what;
        const float flat = std::hypot(c.forward.X, c.forward.Y);
        const float level = std::cos(c.pitch * degrees);
        // The heading stays, its level part shrinks by the cosine of the pitch, and the sine
        // becomes the height. For (-1, -1) at 60 up, X and Y are -0.7071 * 0.5 = -0.3536 and Z is
        // 0.866. It starts from the row's own level direction, so pitches of earlier rows must not
        // add up.
        const Vector4 want{c.forward.X / flat * level, c.forward.Y / flat * level, std::sin(c.pitch * degrees), 0};
        Vector4 forward = Call<Vector4>("Test.Shot.CameraForward");
        Vector4 looks = Call<Vector4>("Test.Shot.CameraTransformLooks");
        for (auto [got, expected] : {std::pair{forward.X, want.X}, {forward.Y, want.Y}, {forward.Z, want.Z}, {looks.X, want.X},
                                     {looks.Y, want.Y}, {looks.Z, want.Z}}) {
            EXPECT_NEAR(got, expected, 1e-4) << c.what;
        }
        EXPECT_EQ(Call<Vector4>("Test.Shot.CameraPosition"), (Vector4{5, 6, 7, 1})) << c.what << ": the turn does not move it";
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptPlatform
