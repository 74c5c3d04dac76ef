// What the scripts ask of the world around the player: the objects within a radius, the
// characters' and cars' records, what the dynamic entity system spawned, the clock of day and
// night, and a global function found by its name.
#include "platform/engine/population.h"

#include <gtest/gtest.h>

#include "platform/engine/address_table.h"
#include "platform/engine/array_type.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_time.h"
#include "platform/engine/native_function.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/variant.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

// Resolves the script executor through the address table at each call; the tests run their script
// calls with it.
ScriptExecutor GameExecutor() { return reinterpret_cast<ScriptExecutor>(ResolveAddress(kScriptExecutorAddressId)); }

// Each test gets a newly started engine with a game instance, and asks through script calls rather
// than through the C++ functions behind them.
class PopulationTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
    }
    void TearDown() override {
        // The entities go first, while the engine and the types they were made from are still
        // there.
        ClearWorldEntities();
        StopEngine();
    }

    // Fetches a game system through the static accessor that scripts use. The handle stays empty
    // when the call fails, and the failed expectation doesn't stop the test.
    static Handle<IScriptable> System(const char* accessor) {
        Handle<IScriptable> system;
        ScriptArgument out = Arg(system);
        ScriptGameInstance instance{CurrentGameInstance()};
        ScriptArgument game[] = {Arg(instance)};
        EXPECT_TRUE(CallStatic(GameExecutor(), "ScriptGameInstance", accessor, &out, game));
        return system;
    }

    // The values are taken as copies that live until the call returns, since each argument refers
    // to its variable.
    template <class Result, class... Values>
    static Result Ask(IScriptable* object, const char* method, Values... values) {
        Result result{};
        ScriptArgument out = Arg(result);
        // The extra empty element keeps the array from having length zero when there are no
        // values; the span's count leaves it out.
        ScriptArgument arguments[] = {Arg(values)..., {}};
        EXPECT_TRUE(CallMethod(GameExecutor(), object, method, &out, std::span<const ScriptArgument>(arguments, sizeof...(Values))));
        return result;
    }
};

// The near entity is at the square root of 149² + 10², about 149.3, and so inside 150, with its
// height counted; the next one at 150.5 is outside. The origin is at distance 0 and must still be
// missing from the list.
TEST_F(PopulationTest, TheObjectsAroundAreThoseWithinTheRadiusWithoutTheOrigin) {
    TweakDBID citizen = TweakDBIdOf("Character.CitizenRichMaleCasual");
    Handle<Entity> origin = SpawnFromRecord(citizen, {0, 0, 0, 1}, {0, 0, 0, 1}, "");
    Handle<Entity> near = SpawnFromRecord(citizen, {0, 149, 10, 1}, {0, 0, 0, 1}, "");
    SpawnFromRecord(citizen, {0, 150.5f, 0, 1}, {0, 0, 0, 1}, "");
    Handle<IScriptable> targeting = System("GetTargetingSystem");
    auto* listType = static_cast<ArrayType*>(TypeSystem::Get().ResolveTypeName("array:handle:gameObject"));
    ArrayValue list{};
    // The list is raw storage to the engine, so the array type has to construct it before the call
    // and destruct it at the end to release the handles in it.
    listType->Construct(&list);
    ScriptArgument out{listType, &list};
    Handle<IScriptable> centre(origin.Get());
    float radius = 150;
    ScriptArgument arguments[] = {Arg(centre), Arg(radius)};
    ASSERT_TRUE(CallMethod(GameExecutor(), targeting.Get(), "GetObjectsAround", &out, arguments));
    // Fatal on a wrong length, because the next line reads element 0.
    ASSERT_EQ(ArrayType::Length(&list), 1u);
    EXPECT_EQ(static_cast<Handle<IScriptable>*>(listType->At(&list, 0))->Get(), near.Get());
    listType->Destruct(&list);
}

TEST_F(PopulationTest, AnEntityReadsItsRecordsFactsAndTheRecordItsDebugName) {
    TweakDBID officer = DescribePopulationRecord("Character.pt_officer", {.displayName = "Officer", .police = true, .vendor = true});
    Handle<Entity> npc = SpawnFromRecord(officer, {}, {0, 0, 0, 1}, "");
    // This record is never described, so its facts are the defaults.
    Handle<Entity> citizen = SpawnFromRecord(TweakDBIdOf("Character.CitizenRichMaleCasual"), {}, {0, 0, 0, 1}, "");
    EXPECT_TRUE(Ask<bool>(npc.Get(), "IsCharacterPolice"));
    EXPECT_TRUE(Ask<bool>(npc.Get(), "IsVendor"));
    EXPECT_FALSE(Ask<bool>(npc.Get(), "IsCrowd"));
    EXPECT_FALSE(Ask<bool>(citizen.Get(), "IsCharacterPolice")) << "an undescribed record";
    EXPECT_EQ(Ask<String>(npc.Get(), "GetDisplayName"), "Officer");
    EXPECT_EQ(TweakDBIdText(officer), "Character.pt_officer");
    // An id without a noted name gives the hash form; its first seven characters are the fixed
    // "<TDBID:".
    EXPECT_EQ(TweakDBIdText(TweakDBIdOf("Character.pt_unnamed")).substr(0, 7), "<TDBID:");
}

TEST_F(PopulationTest, TheClockRunsWithTheSimulationFromWhereItWasSet) {
    // A new game instance starts its clock at noon, 12 * 3600 = 43200 seconds.
    EXPECT_DOUBLE_EQ(GameTimeSeconds(), 12 * 3600);
    Handle<IScriptable> time = System("GetTimeSystem");
    BeginFrame(2.5);
    // More than the 86400 seconds of a day, so the test also shows that the stamp doesn't wrap at
    // midnight. The 2.5 s before the set are overwritten, and the 4.0 s after it give 100004.
    int32_t seconds = 100000;
    ScriptArgument set[] = {Arg(seconds)};
    ASSERT_TRUE(CallMethod(GameExecutor(), time.Get(), "SetGameTimeBySeconds", nullptr, set));
    BeginFrame(4.0);
    EXPECT_FLOAT_EQ(Ask<float>(time.Get(), "GetGameTimeStamp"), 100004.0f);
}

// Read by the native at the time of the call, so the test can choose the value after registering
// the function.
int32_t answer = 0;

void Answer(IScriptable*, StackFrame* frame, void* result, IType*) {
    frame->SkipEndOfArguments();
    if (result) *static_cast<int32_t*>(result) = answer;
}

// Goes the whole way from a registered native to its reflection object, a call on that and the
// Variant it returns, then checks that the name finds nothing once the function is unregistered.
TEST_F(PopulationTest, AGlobalFunctionFoundByItsNameAnswersThroughAVariant) {
    TypeSystem::Get().RegisterFunction(AddNativeFunction(FunctionKind::Global, nullptr, "PtAnswer", &Answer, {}, "Int32"));
    answer = 86399;
    Handle<IScriptable> found;
    ScriptArgument out = Arg(found);
    CName name("PtAnswer");
    ScriptArgument byName[] = {Arg(name)};
    ASSERT_TRUE(CallStatic(GameExecutor(), "Reflection", "GetGlobalFunction", &out, byName));
    ASSERT_TRUE(found);
    Variant result;
    // The result is described as a Variant by hand, as "Call" wraps whatever the function returns.
    ScriptArgument called{TypeSystem::Get().GetType("Variant"), &result};
    ASSERT_TRUE(CallMethod(GameExecutor(), found.Get(), "Call", &called, {}));
    const void* number = result.As(TypeSystem::Get().GetType("Int32"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(*static_cast<const int32_t*>(number), 86399);
    TypeSystem::Get().UnregisterFunction(name);
    // Emptied first, so that the last check can't pass or fail on the handle from the earlier
    // lookup. The lookup itself must still succeed and answer with an empty handle.
    found = {};
    ASSERT_TRUE(CallStatic(GameExecutor(), "Reflection", "GetGlobalFunction", &out, byName));
    EXPECT_FALSE(found);
}

}  // namespace
