// The double in parts mode: a copy walked by the AI towards where the player will be 0.25 s on,
// its move class by speed, its orders renewed every 0.1 s or on a new class, teleported when no
// order goes or it is 6 m off, and eased onto a standing player.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/rotations.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/thirdperson/double_fixture.h"

namespace ThirdPerson {
namespace {

// Half of the 0.1 s between orders, so with an unchanged class an order is due on every second
// step.
constexpr float kWalkFrame = 0.05f;

class PartsWalk : public DoubleSuite {
protected:
    void SetUp() override {
        DoubleSuite::SetUp();
        // The walk keeps its last order and class from step to step, so each test takes a new one.
        walk_ = Bundle().CallGlobal<Object>("Vantorel.Tests.Double.TestWalk");
        drive_ = Bundle().CallStatic<Object>("Vantorel.Camera.VantorelDoubleDrive", "Create", Bundle().Network());
    }

    // The player's copy of its parts, attached, at the position facing `yaw` degrees.
    Object Copy(Engine::Vector4 at, float yaw = 0) {
        Engine::Handle<Engine::Entity> copy =
            Engine::SpawnFromRecord(Engine::TweakDBIdOf("Character.VantorelAvatarMale"), at, Engine::ToQuaternion({0, 0, yaw}), "");
        // A step of 1 ms attaches the copy with hardly any time passing in the world.
        Engine::StepWorld(0.001f);
        return Object(copy.Get());
    }

    // Sets the velocity that the walk reads from drive_, in metres per second; it stays until the
    // next call.
    void Motion(bool moving, float vx, float vy) {
        Bundle().CallGlobalVoid("Vantorel.Tests.Double.TestMotion", drive_, moving, vx, vy);
    }

    // One step of the walk; the AI commands it sent and cancelled.
    std::vector<std::string> Step(const Object& copy) {
        // Without this the orders of earlier steps would be listed again.
        Bundle().ClearEngineCalls();
        Bundle().CallMethodVoid(walk_, "Step", Bundle().Network(), copy, player_, drive_, kWalkFrame);
        std::vector<std::string> orders;
        for (const nlohmann::json& call : Bundle().EngineCalls()) {
            if (call["function"] == "CancelCommand") orders.push_back("stop");
            if (call["function"] != "SendCommand") continue;
            const nlohmann::json& command = call["args"][0];
            // A command of another class is listed as a teleport; the two keep their destination
            // in different fields, "target" and "position".
            bool move = command["class"] == "AIMoveToCommand";
            const nlohmann::json& at = command["fields"][move ? "target" : "position"];
            orders.push_back((move ? "move " + command["fields"]["movementType"].get<std::string>() : std::string("teleport")) + " to " +
                             Metres(at["X"].get<float>()) + "," + Metres(at["Y"].get<float>()));
        }
        return orders;
    }

    static std::string Metres(float value) {
        char text[32];
        // Two decimals keep float rounding out of the compared texts: 1.6 * 0.25 becomes "0.40".
        std::snprintf(text, sizeof text, "%.2f", value);
        return text;
    }

    static Engine::Vector4 At(const Object& copy) { return static_cast<Engine::Entity*>(copy.Get())->WorldPosition(); }
    static float Yaw(const Object& copy) {
        return Engine::QuaternionToEulerAngles(static_cast<Engine::Entity*>(copy.Get())->WorldOrientation()).Yaw;
    }

    Object walk_;
    Object drive_;
};

using Lines = std::vector<std::string>;

TEST_F(PartsWalk, TheMoveClassGoesBySpeed) {
    // The rows stand in pairs around the limits 0.3, 2.6 and 5.2; a speed right on a limit belongs
    // to the faster class.
    const struct {
        float speed;
        int32_t moveClass;
    } cases[] = {{0, 0}, {0.29f, 0}, {0.3f, 1}, {2.59f, 1}, {2.6f, 2}, {5.19f, 2}, {5.2f, 3}, {9, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(Bundle().CallStatic<int32_t>("Vantorel.Camera.VantorelPartsWalk", "MoveClass", c.speed), c.moveClass) << c.speed;
    }
}

TEST_F(PartsWalk, OrdersGoAQuarterSecondAheadEveryTenthOfASecondOrOnANewClass) {
    Object copy = Copy({0, 0, 0, 1});
    // At 1.6 m/s the player is 1.6 * 0.25 = 0.40 m further on after a quarter second, and the
    // class is Walk.
    Motion(true, 0, 1.6f);
    EXPECT_EQ(Step(copy), (Lines{"move Walk to 0.00,0.40"}));
    EXPECT_EQ(Step(copy), Lines{}) << "0.05 s after the order";
    EXPECT_EQ(Step(copy), (Lines{"move Walk to 0.00,0.40"})) << "0.1 s after it";
    // The last order is just 0.05 s old, so this one goes because of the class; its target is 3 *
    // 0.25 = 0.75 m ahead.
    Motion(true, 0, 3);
    EXPECT_EQ(Step(copy), (Lines{"move Run to 0.00,0.75"})) << "a new class at once";
    // The player's jump alone brings no early order: the next step sends none, and the one after
    // it aims at 2 + 0.75 = 2.75.
    Player().SetWorldPosition({0, 2, 0, 1});
    EXPECT_EQ(Step(copy), Lines{});
    EXPECT_EQ(Step(copy), (Lines{"move Run to 0.00,2.75"})) << "ahead of where the player is now";
}

TEST_F(PartsWalk, ACopyThatCannotBeOrderedOrIsSixMetresOffIsTeleportedToThePlayer) {
    // At 6 m the order and the teleport come in the same step, at 13 m the teleport alone. The
    // teleport goes to the player's own place, not to the point 0.40 m ahead.
    const struct {
        const char* what;
        Engine::Vector4 copyAt;
        Lines notes;
    } cases[] = {
        {"5.9 m off", {0, -5.9f, 0, 1}, {"move Walk to 0.00,0.40"}},
        {"6 m off", {0, -6, 0, 1}, {"move Walk to 0.00,0.40", "teleport to 0.00,0.00"}},
        {"13 m off: no order goes", {0, -13, 0, 1}, {"teleport to 0.00,0.00"}},
    };
    Motion(true, 0, 1.6f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A walk that had just sent an order would hold the next one back for 0.1 s, so each case
        // needs a new one.
        walk_ = Bundle().CallGlobal<Object>("Vantorel.Tests.Double.TestWalk");
        EXPECT_EQ(Step(Copy(c.copyAt)), c.notes);
    }
}

TEST_F(PartsWalk, StandingStopsTheOrderAndEasesTheCopyOntoThePlayerByAFifthEachFrame) {
    Object copy = Copy({1, 0, 0, 1});
    Motion(true, 0, 1.6f);
    // Sends the order that the "stop" below cancels; a walk without an order has nothing to stop.
    Step(copy);
    Motion(false, 0, 0);
    EXPECT_EQ(Step(copy), Lines{"stop"});
    EXPECT_NEAR(At(copy).X, 0.8f, 1e-4) << "a fifth of 1 m";
    EXPECT_EQ(Step(copy), Lines{}) << "stopped once";
    // The fifth is taken from what is left, not from the first distance: 1 m, then 0.8, then 0.8 *
    // 0.8 = 0.64.
    EXPECT_NEAR(At(copy).X, 0.64f, 1e-4);

    // One step for each row. A large gap is closed at once and a very small one is left alone;
    // between them a fifth goes: 0.09 * 0.8 = 0.072 m, and 4 * 0.8 = 3.2 degrees.
    const struct {
        const char* what;
        Engine::Vector4 at;
        float yaw;
        Engine::Vector4 after;
        float yawAfter;
    } cases[] = {
        {"4 m off: at once", {4, 0, 0, 1}, 0, {0, 0, 0, 1}, 0},
        {"0.079 m and 2.9 degrees off: left", {0.079f, 0, 0, 1}, 2.9f, {0.079f, 0, 0, 1}, 2.9f},
        {"0.09 m off", {0.09f, 0, 0, 1}, 0, {0.072f, 0, 0, 1}, 0},
        {"4 degrees off", {0, 0, 0, 1}, 4, {0, 0, 0, 1}, 3.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Object standing = Copy(c.at, c.yaw);
        // The motion set above still says standing, so this step eases the copy and sends no move.
        Step(standing);
        EXPECT_NEAR(At(standing).X, c.after.X, 1e-4);
        EXPECT_NEAR(Yaw(standing), c.yawAfter, 1e-3);
    }
}

}  // namespace
}  // namespace ThirdPerson
