#include "plugin/core/session/global_natives.h"

#include <gtest/gtest.h>

#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "plugin/core/base/angle.h"
#include "plugin/core/session/session_test_fixture.h"

namespace {

TEST(MoscowDaySecondsTest, CountsFromMidnightAtUtcPlusThree) {
    constexpr int64_t kDay = 86400;
    const std::pair<int64_t, int32_t> cases[] = {
        {21 * 3600, 0},                    // 1970-01-01 21:00:00 UTC
        {21 * 3600 - 1, 86399},            // 20:59:59 UTC
        {0, 3 * 3600},                     // midnight UTC is 03:00 in Moscow
        {1'700'000'000, static_cast<int32_t>((1'700'000'000 + 10800) % kDay)},
        {-1, 3 * 3600 - 1},                // before 1970 still lands in the day
    };
    for (auto [utc, seconds] : cases) EXPECT_EQ(Vantorel::MoscowDaySeconds(utc), seconds) << utc;
}

TEST(AngleDeltaTest, BringsTheDifferenceIntoHalfATurn) {
    struct Case {
        float a, b, delta;
    };
    const Case cases[] = {{170, -170, 20}, {-170, 170, -20}, {0, 540, 180}, {0, 90, 90},
                          {10, 10, 0},     {0, -540, -180},  {350, 10, 20}, {0, 720.5f, 0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(Vantorel::AngleDelta(c.a, c.b), c.delta, 1e-4) << c.a << " -> " << c.b;
}

class GlobalNativesTest : public Vantorel::Testing::SessionTest {};

TEST_F(GlobalNativesTest, AreRegisteredAsNativeStaticsAndAnswerByName) {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    for (const Vantorel::Natives::NativeMethod& method : Vantorel::GlobalFunctions()) {
        Engine::Function* function = types.GetFunction(Engine::CName(method.name));
        ASSERT_NE(function, nullptr) << method.name;
        EXPECT_EQ(function->flags, 3u) << method.name;
        EXPECT_EQ(function->Params().size(), method.parameterTypes.size()) << method.name;
        for (const Engine::Parameter& parameter : function->Params()) EXPECT_EQ(parameter.name, "arg");
    }
    bool active = false;
    Engine::ScriptArgument result = Engine::Arg(active);
    ASSERT_TRUE(Engine::CallGlobal(&Engine::ExecuteFunction, "VantorelMP_IsActive", &result, {}));
    EXPECT_TRUE(active);  // this game's command line names a server

    int32_t seconds = -1;
    Engine::ScriptArgument secondsResult = Engine::Arg(seconds);
    ASSERT_TRUE(Engine::CallGlobal(&Engine::ExecuteFunction, "VantorelMP_GetMoscowDaySeconds", &secondsResult, {}));
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 86400);

    // No script host yet: no resource takes a command.
    Engine::String line = "/help";
    bool taken = true;
    Engine::ScriptArgument takenResult = Engine::Arg(taken);
    Engine::ScriptArgument lineArgument[] = {Engine::Arg(line)};
    ASSERT_TRUE(Engine::CallGlobal(&Engine::ExecuteFunction, "VantorelLua_Command", &takenResult, lineArgument));
    EXPECT_FALSE(taken);
}

}  // namespace
