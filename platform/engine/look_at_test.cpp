// The object under the crosshair: the first box the active camera's ray meets, and the world's
// terminals and computers it finds.
#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/targeting_system.h"
#include "platform/engine/terminals.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

ScriptExecutor GameExecutor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

// The camera's height of 1.6 and the terminals' 1.5 differ by 0.1, well below the 0.5 given here
// for Z, so a level ray meets these boxes.
constexpr Vector4 kDesk{0.5f, 0.3f, 0.5f, 0};

// Each test starts with an empty world and a camera at the origin, 1.6 up and looking along +Y, so
// an object's Y is its distance ahead.
class LookAtTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        SetCameraPosition({0, 0, 1.6f, 1});
        SetCameraForward({0, 1, 0, 0});
    }
    void TearDown() override {
        ClearWorldEntities();
        StopEngine();
    }

    // What the targeting system answers for the instigator.
    IScriptable* LookAt(Handle<IScriptable> instigator = {}) {
        // Takes the route a script takes, first the static getter for the system and then the
        // method on it, so the registered names and signatures are tested along with the ray.
        Handle<IScriptable> targeting;
        ScriptArgument system = Arg(targeting);
        ScriptGameInstance instance{CurrentGameInstance()};
        ScriptArgument game[] = {Arg(instance)};
        EXPECT_TRUE(CallStatic(GameExecutor(), "ScriptGameInstance", "GetTargetingSystem", &system, game));
        bool requireVisible = false;
        bool ignoreTransparent = false;
        Handle<IScriptable> seen;
        ScriptArgument out = Arg(seen);
        ScriptArgument arguments[] = {Arg(instigator), Arg(requireVisible), Arg(ignoreTransparent)};
        EXPECT_TRUE(CallMethod(GameExecutor(), targeting.Get(), "GetLookAtObject", &out, arguments));
        // The handle ends with this return, so the pointer serves for comparison while the world
        // or the test still holds the entity.
        return seen.Get();
    }
};

TEST_F(LookAtTest, TheNearestBoxOnTheRayIsSeen) {
    // The farther box is placed first, so a search that merely took the first entity added would
    // fail.
    Handle<Entity> far = PlaceTerminal(EntityID{2}, TerminalKind::Terminal, {0, 6, 1.5f, 1}, kDesk);
    Handle<Entity> near = PlaceTerminal(EntityID{3}, TerminalKind::Computer, {0, 3, 1.5f, 1}, kDesk);
    EXPECT_EQ(LookAt(), near.Get());
    RemoveWorldEntity(EntityID{3});
    EXPECT_EQ(LookAt(), far.Get());
    // At 6 m ahead this ray is 0.3 * 6 = 1.8 to the side, clear of a box of 0.5 in X.
    SetCameraForward({0.3f, 1, 0, 0});
    EXPECT_EQ(LookAt(), nullptr) << "the ray passes beside the box 6 m ahead";
}

TEST_F(LookAtTest, OnlyBoxedObjectsWithinReachAndNotTheInstigatorAreSeen) {
    // Stands straight on the ray at 2 m, so its lack of a box is the one reason not to see it.
    AddWorldEntity(EntityID{4}, {0, 2, 1.6f, 1});
    EXPECT_EQ(LookAt(), nullptr) << "no box";
    // Even with the box's 0.3 in Y taken off, its near side is 100.7 m away, still past the limit.
    PlaceTerminal(EntityID{5}, TerminalKind::Terminal, {0, 101, 1.6f, 1}, kDesk);
    EXPECT_EQ(LookAt(), nullptr) << "beyond 100 m";
    Handle<Entity> around = PlaceTerminal(EntityID{6}, TerminalKind::Terminal, {0, 0, 1.6f, 1}, kDesk);
    EXPECT_EQ(LookAt(), around.Get()) << "a camera inside a box sees it";
    // With its own box left out nothing remains to be seen: entity 4 has no box and entity 5 is
    // out of reach.
    EXPECT_EQ(LookAt(Handle<IScriptable>(around.Get())), nullptr) << "the instigator's own box is left out";
}

TEST_F(LookAtTest, AComputerIsATerminal) {
    Handle<Entity> computer = PlaceTerminal(EntityID{7}, TerminalKind::Computer, {0, 3, 1.5f, 1}, kDesk);
    Handle<Entity> terminal = PlaceTerminal(EntityID{8}, TerminalKind::Terminal, {0, 6, 1.5f, 1}, kDesk);
    Class* terminalClass = TypeSystem::Get().GetClass("Terminal");
    ASSERT_NE(terminalClass, nullptr);
    EXPECT_TRUE(computer->GetType()->IsA(terminalClass));
    // IsA alone would also pass for a plain terminal, so the exact classes are compared to show
    // that each kind makes its own.
    EXPECT_EQ(computer->GetType(), TypeSystem::Get().GetClass("Computer"));
    EXPECT_EQ(terminal->GetType(), terminalClass);
    EXPECT_TRUE(terminal->GetType()->IsA(TypeSystem::Get().GetClass("gameObject")));
}

}  // namespace
