// The game's API over the stand-in world, called from scripts: whether an entity is attached or
// the player, the teleportation facility, a puppet's state blackboard, the animation controller,
// the body's slots and what a car's state says.
#include "platform/engine/blackboards.h"
#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/engine/move_controllers.h"
#include "tests/scriptplatform/game_api_scripts.h"

namespace ScriptPlatform {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Engine::Vector4;

// Runs small script functions against a world set up in C++ and checks both what the scripts
// answer and what the engine holds afterwards. The fixture loads this one module before each test;
// a test then spawns or makes entities, hands them to a function by its full name, such as
// Test.World.IsPlayer, and compares the result. Where a script writes something, the test reads it
// back through the engine's own accessors, so a value that is right only on the script side still
// fails. The scripts take plain entities and cast them to the class they need.
const char* kWorldScript = R"~(
module Test.World

func IsPlayer(entity: ref<Entity>) -> Bool {
  let object = entity as GameObject;
  return IsDefined(object) && object.IsPlayer();
}

func IsAttached(entity: ref<Entity>) -> Bool { return entity.IsAttached(); }

func TeleportPlayer(position: Vector4, yaw: Float) {
  let game = GetGameInstance();
  let angles: EulerAngles;
  angles.Yaw = yaw;
  GameInstance.GetTeleportationFacility(game).Teleport(GetPlayer(game), position, angles);
}

func WritePuppetState(entity: ref<Entity>, value: Int32) -> Int32 {
  let board = (entity as ScriptedPuppet).GetPuppetStateBlackboard();
  board.SetInt(n"Stance", value);
  return board.GetInt(n"Stance");
}

func Animate(entity: ref<Entity>) -> Bool {
  let anim = (entity as GameObject).GetAnimationControllerComponent();
  if !IsDefined(anim) {
    return false;
  }
  anim.SetInputFloat(n"speed", 2.5);
  anim.SetAnimWrapperWeight(n"inCrouch", 0.75);
  anim.PushEvent(n"hit");
  anim.PushEvent(n"hit");
  let stance = new AnimFeature_NPCState();
  stance.state = 2;
  anim.ApplyFeature(n"stanceState", stance);
  return true;
}

func SlotAt(entity: ref<Entity>, slot: CName) -> Vector4 {
  let slots = (entity as GameObject).GetSlotComponent();
  return IsDefined(slots) ? slots.GetSlotWorldPosition(slot) : new Vector4(-1.0, -1.0, -1.0, -1.0);
}

func Text(value: Bool) -> String { return value ? "yes" : "no"; }

func CarState(entity: ref<Entity>) -> String {
  let car = entity as VehicleObject;
  return "bike " + Text(car.IsBike()) + ", centred " + Text(car.AreFrontWheelsCentered()) + ", parked " + Text(car.IsParked())
    + ", physics " + IntToString(car.GetPhysicsState());
}
)~";

class WorldFunctions : public GameApiScripts {
protected:
    // Test bodies look functions up by their full name, so the module has to be loaded here, after
    // the base class has done its own set-up.
    void SetUp() override {
        GameApiScripts::SetUp();
        LoadGame(kWorldScript);
    }
};

TEST_F(WorldFunctions, OnlyTheLocalPlayerIsAPlayer) {
    // The spawn returns a handle to a derived class. Rebuilding it from the raw pointer gives the
    // base handle, so that one table can hold players, copies, cars and placed objects alike.
    Handle<Engine::Entity> player(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}).Get());
    const struct {
        const char* what;
        Handle<Engine::Entity> entity;
        bool player;
    } cases[] = {
        {"the local player", player, true},
        {"a remote player's copy", SpawnCopy(), false},
        {"a car", Handle<Engine::Entity>(Engine::MakeHandle<Engine::VehicleObject>().Get()), false},
        {"a placed object", Engine::AddWorldEntity({0x55}, {0, 0, 0, 1}), false},
    };
    // The script's cast yields null for an entity that is no GameObject, and IsDefined is tested
    // before IsPlayer is called. Such an entity therefore answers false instead of raising a null
    // access.
    for (const auto& c : cases) EXPECT_EQ(Call<bool>("Test.World.IsPlayer", Scriptable(c.entity)), c.player) << c.what;
}

TEST_F(WorldFunctions, ASpawnedCopyIsAttachedFromTheNextWorldStepUntilItLeaves) {
    Handle<Engine::Entity> copy = SpawnCopy();
    // Spawning alone does not attach: before the first world step the script must still see the
    // copy as unattached.
    EXPECT_FALSE(Call<bool>("Test.World.IsAttached", Scriptable(copy)));
    // The length of the step plays no part in the check; one step is what turns the answer to
    // true.
    Engine::StepWorld(0.1f);
    EXPECT_TRUE(Call<bool>("Test.World.IsAttached", Scriptable(copy)));
    // Removal counts at once, with no further step, and the script can still ask the entity
    // afterwards because the test keeps its handle.
    Engine::RemoveWorldEntity(copy->entityId);
    EXPECT_FALSE(Call<bool>("Test.World.IsAttached", Scriptable(copy)));
}

TEST_F(WorldFunctions, TheTeleportationFacilityMovesAndTurnsThePlayer) {
    Handle<Engine::PlayerPuppet> player = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    // The script fills in only Yaw and leaves the other two angles at their defaults. The
    // arguments are written in the types the script declares, a Vector4 and a 32-bit Float, hence
    // 90.0f.
    EXPECT_TRUE(CallVoid("Test.World.TeleportPlayer", Vector4{5, -3, 2, 1}, 90.0f));
    EXPECT_EQ(player->WorldPosition(), (Vector4{5, -3, 2, 1}));
    // The facing is held as a quaternion, so the yaw comes back through a conversion and needs a
    // tolerance, while the position is stored as given and is compared exactly.
    EXPECT_NEAR(Engine::QuaternionToEulerAngles(player->WorldOrientation()).Yaw, 90, 1e-3);
    // The right position and yaw do not show how the player got there; the counter shows that
    // exactly one teleport was made.
    EXPECT_EQ(Engine::TeleportCount(), 1u);
    EXPECT_EQ(Errors(), "");
}

TEST_F(WorldFunctions, APuppetsStateBlackboardIsItsOwn) {
    Handle<Engine::Entity> copy = SpawnCopy();
    Handle<Engine::Entity> player(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}).Get());
    // The script reads the value back from the board it has just written, so this answer alone
    // would also hold if both puppets shared one board.
    EXPECT_EQ(Call<int32_t>("Test.World.WritePuppetState", Scriptable(copy), int32_t{3}), 3);
    EXPECT_EQ(Call<int32_t>("Test.World.WritePuppetState", Scriptable(player), int32_t{5}), 5);
    // This is the check that separates the boards: the player's 5 was written after the copy's 3,
    // so a shared board would read 5 here.
    EXPECT_EQ(Engine::LocalBlackboard(copy->entityId, Engine::kPuppetState)->GetInt("Stance"), 3);
    EXPECT_EQ(Engine::LocalBlackboard(kPlayer, Engine::kPuppetState)->GetInt("Stance"), 5);
}

TEST_F(WorldFunctions, TheAnimationControllerTakesInputsEventsAndFeaturesIntoTheGraph) {
    Handle<Engine::Entity> copy = SpawnCopy();
    // One step attaches the copy before the script asks for its animation controller.
    Engine::StepWorld(0.1f);
    // The script returns false before setting anything when there is no controller, and the checks
    // below would then have nothing to look at, so the test stops here.
    ASSERT_TRUE(Call<bool>("Test.World.Animate", Scriptable(copy)));
    Engine::AnimationControllerComponent* controller = Engine::FindAnimationController(*copy.Get());
    ASSERT_NE(controller, nullptr);
    // Whole maps are compared, keyed by the hash of the name, so an input under a second name
    // fails too. The values 2.5 and 0.75 have exact binary forms, which lets floats be compared
    // for equality.
    EXPECT_EQ(controller->floatInputs, (std::map<uint64_t, float>{{Engine::CName("speed").hash, 2.5f}}));
    EXPECT_EQ(controller->wrapperWeights, (std::map<uint64_t, float>{{Engine::CName("inCrouch").hash, 0.75f}}));
    // Events are counted rather than kept as a set: the script pushes "hit" twice and the count is
    // 2.
    EXPECT_EQ(controller->pushedEvents, (std::map<uint64_t, uint32_t>{{Engine::CName("hit").hash, 2u}}));
    EXPECT_TRUE(Engine::TakeAppliedFeatures(*copy.Get()).empty()) << "a feature waits for the animation step";
    Engine::StepWorld(0.1f);
    // The feature is listed under the name passed to ApplyFeature, not under its class
    // AnimFeature_NPCState.
    EXPECT_EQ(Engine::TakeAppliedFeatures(*copy.Get()), std::set<std::string>{"stanceState"});

    Handle<Engine::Entity> player(Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1}).Get());
    // The script's IsDefined guard turns the missing controller into a plain false; the empty
    // error text below confirms that nothing was called on null.
    EXPECT_FALSE(Call<bool>("Test.World.Animate", Scriptable(player))) << "the player has no graph here";
    EXPECT_EQ(Errors(), "");
}

// The player stands at (10, 20, 0) facing -X (yaw 90): its right is +Y, its forward -X.
TEST_F(WorldFunctions, ASlotIsPlacedWithItsBodysPositionAndFacing) {
    Handle<Engine::Entity> player(Engine::SpawnLocalPlayer(kPlayer, {10, 20, 0, 1}, 90).Get());
    Handle<Engine::Entity> car(Engine::MakeHandle<Engine::VehicleObject>().Get());
    // With this facing, left is -Y. LeftFoot lies 0.1 to the left, so y is 20 - 0.1 = 19.9.
    // RightHand lies 0.3 to the right and 0.2 forward, so y is 20.3 and x is 10 - 0.2 = 9.8. Head
    // is straight above the body's position and would not reveal a wrong turn, which is why the
    // side slots are here.
    const struct {
        const char* slot;
        Handle<Engine::Entity> entity;
        Vector4 expected;
    } cases[] = {
        {"Head", player, {10, 20, 1.7f, 1}},
        {"LeftFoot", player, {10, 19.9f, 0.05f, 1}},
        {"RightHand", player, {9.8f, 20.3f, 1, 1}},
        {"Tail", player, {0, 0, 0, 0}},       // no such slot
        {"Head", car, {-1, -1, -1, -1}},      // no slot component
    };
    for (const auto& c : cases) {
        Vector4 at = Call<Vector4>("Test.World.SlotAt", Scriptable(c.entity), Engine::CName(c.slot));
        EXPECT_NEAR(at.X, c.expected.X, 1e-4) << c.slot;
        EXPECT_NEAR(at.Y, c.expected.Y, 1e-4) << c.slot;
        EXPECT_NEAR(at.Z, c.expected.Z, 1e-4) << c.slot;
        // W tells the three outcomes apart without rounding: 1 for a placed slot, 0 for an unknown
        // slot name, and -1 for the script's own answer when the entity has no slot component.
        EXPECT_EQ(at.W, c.expected.W) << c.slot;
    }
}

TEST_F(WorldFunctions, ACarsStateIsWhatTheWorldHoldsOfIt) {
    // The text carries all four answers, so a setting that disturbs another answer shows up.
    // Parked turns to no through a traffic slot, a driver or movement, and stays yes with the body
    // off. The physics number is 0 with the body off, 1 in traffic, 2 in simple movement and 3
    // otherwise.
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; a case that
        // needed a capture would not convert to it.
        void (*set)(Engine::VehicleObject&);
        const char* state;
    } cases[] = {
        {"standing alone", [](Engine::VehicleObject&) {}, "bike no, centred yes, parked yes, physics 3"},
        {"in traffic", [](Engine::VehicleObject& car) { car.motion.trafficSlot = true; },
         "bike no, centred yes, parked no, physics 1"},
        {"driven, steering", [](Engine::VehicleObject& car) {
             car.motion.driven = true;
             // Steering is what takes the wheels off centre; being driven is what makes the car
             // not parked.
             car.steeringInput = 0.5f;
         }, "bike no, centred no, parked no, physics 3"},
        {"rolling", [](Engine::VehicleObject& car) { car.motion.velocity = {0, 2, 0, 0}; },
         "bike no, centred yes, parked no, physics 3"},
        {"its body off", [](Engine::VehicleObject& car) { car.motion.bodyOn = false; },
         "bike no, centred yes, parked yes, physics 0"},
        {"in simple movement", [](Engine::VehicleObject& car) { car.motion.simpleMovement = true; },
         "bike no, centred yes, parked yes, physics 2"},
        {"a bike", [](Engine::VehicleObject& car) {
             // Whether the car is a bike follows from the kind of its wheel physics, so the case
             // swaps that object's class table instead of setting a flag on the car.
             car.wheelPhysics->SetClassTable(Engine::WheelPhysicsClassTable(Engine::WheelPhysics::Kind::Bike));
         }, "bike yes, centred yes, parked yes, physics 3"},
    };
    for (const auto& c : cases) {
        // A new car for each case keeps one case's settings out of the next.
        Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
        c.set(*car.Get());
        EXPECT_EQ(Call<Engine::String>("Test.World.CarState", Handle<IScriptable>(car.Get())), c.state) << c.what;
    }
}

}  // namespace
}  // namespace ScriptPlatform
