/*
 * Checks the save-load requests from a script call by name through to the listener, and checks
 * that engine start-up registers classes and names that scripts rely on. Each test starts the
 * engine first and stops it last.
 */
#include "platform/engine/system_requests.h"

#include <gtest/gtest.h>

#include "platform/engine/game_instance.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"

namespace {

using namespace Engine;

TEST(SystemRequestsTest, ScriptCallsByNameRecordTheLoadsAndTellTheListener) {
    StartEngine();
    std::vector<SaveLoadRequest> heard;
    // The listener captures a local vector by reference, so it has to be taken off again before
    // the test returns.
    SetSaveLoadListener([&](const SaveLoadRequest& request) { heard.push_back(request); });
    Handle<IScriptable> handler(MakeHandle<SystemRequestsHandler>());
    // The record lasts as long as the process, so only the entries after this count are compared.
    size_t before = RecordedSaveLoads().size();

    int32_t slot = 3;
    ScriptArgument slotArgument[] = {Arg(slot)};
    EXPECT_TRUE(CallMethod(&ExecuteFunction, handler.Get(), CName("LoadSavedGame"), nullptr, slotArgument));
    bool unused = false;
    ScriptArgument flagArgument[] = {Arg(unused)};
    EXPECT_TRUE(CallMethod(&ExecuteFunction, handler.Get(), CName("LoadLastCheckpoint"), nullptr, flagArgument));
    // Another argument type than the method's: nothing is recorded.
    EXPECT_FALSE(CallMethod(&ExecuteFunction, handler.Get(), CName("LoadSavedGame"), nullptr, flagArgument));

    // Exactly two entries in call order: comparing whole vectors also shows that the refused third
    // call reached neither the listener nor the record.
    const std::vector<SaveLoadRequest> expected = {{.lastCheckpoint = false, .slot = 3},
                                                   {.lastCheckpoint = true, .slot = -1}};
    EXPECT_EQ(heard, expected);
    std::vector<SaveLoadRequest> recorded = RecordedSaveLoads();
    EXPECT_EQ(std::vector<SaveLoadRequest>(recorded.begin() + static_cast<long>(before), recorded.end()), expected);
    SetSaveLoadListener({});
    StopEngine();
}

TEST(GameClassesTest, TheEngineNamesItsClassesForTheScripts) {
    StartEngine();
    TypeSystem& types = TypeSystem::Get();
    Class* entity = types.GetClass("entEntity");
    Class* gameObject = types.GetClass("gameObject");
    // These two are asserted because the next check calls through gameObject; going on with null
    // would crash the test.
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_TRUE(gameObject->IsA(entity));
    EXPECT_EQ(types.GetClass("GameObject"), gameObject);  // by its script name
    // Asks for a composed name, so it checks that a handle type can be resolved for the class.
    EXPECT_NE(types.ResolveTypeName("handle:inkISystemRequestsHandler"), nullptr);
    EXPECT_NE(types.GetType("gameinputActionType"), nullptr);
    StopEngine();
}

}  // namespace
