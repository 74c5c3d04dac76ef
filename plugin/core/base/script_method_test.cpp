#include "plugin/core/base/script_method.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/address_table.h"
#include "platform/engine/handle.h"
#include "platform/engine/script_functions.h"
#include "platform/loader/loader.h"
#include "platform/win/modules.h"
#include "plugin/core/base/game_runtime.h"

namespace Vantorel {
namespace {

using Engine::Class;
using Engine::Handle;
using Engine::IScriptable;

// A method that answers which body ran.
Engine::Function* DefineAnswer(Class* owner, const char* name, int32_t answer) {
    return Engine::DefineScriptMethod(owner, name, {{"Int32"}, "Int32"},
                                      [answer](IScriptable*, void* const* args, void* result) {
                                          *static_cast<int32_t*>(result) = answer + *static_cast<int32_t*>(args[0]);
                                      });
}

class ScriptMethodTest : public testing::Test {
protected:
    static uintptr_t ResolveAddress(uint32_t addressId) { return Engine::ResolveAddress(addressId); }

    static void SetUpTestSuite() {
        // The loader's library, through which the plug-in reaches the engine's executor.
        Win::RegisterModule("Z:\\nowhere\\game\\red4ext\\RED4ext.dll",
                            {{Loader::kResolveAddressExport, reinterpret_cast<void*>(&ResolveAddress)}});
        base = Engine::DefineScriptClass("ScriptMethodTestBase");
        derived = Engine::DefineScriptClass("ScriptMethodTestDerived", base);
        plain = Engine::DefineScriptClass("ScriptMethodTestPlain", base);
        DefineAnswer(base, "Answer", 100);
        DefineAnswer(derived, "Answer", 200);
    }

    // The answer of one call, or -1 when it failed (the result left alone).
    static int32_t Ask(ScriptMethod& method, const Handle<IScriptable>& receiver, int32_t given = 1) {
        int32_t answer = -1;
        Engine::ScriptArgument result = Engine::Arg(answer);
        bool called = method.CallWith(receiver.Get(), &result, given);
        EXPECT_EQ(called, answer != -1) << "a failed call wrote its result, or a call gave none";
        return answer;
    }

    static Handle<IScriptable> Make(Class* type) { return Handle<IScriptable>(type->CreateInstance()); }

    static inline Class* base = nullptr;
    static inline Class* derived = nullptr;
    static inline Class* plain = nullptr;
};

TEST_F(ScriptMethodTest, EachReceiverReachesItsOwnClasssFunction) {
    ScriptMethod answer("Answer");
    Handle<IScriptable> baseObject = Make(base), derivedObject = Make(derived), plainObject = Make(plain);
    const struct {
        const Handle<IScriptable>* receiver;
        int32_t expected;
    } calls[] = {{&baseObject, 101}, {&derivedObject, 201}, {&derivedObject, 201},
                 {&plainObject, 101}, {&baseObject, 101}, {&derivedObject, 201}};
    for (const auto& call : calls) {
        SCOPED_TRACE(call.expected);
        EXPECT_EQ(Ask(answer, *call.receiver), call.expected);
    }
}

TEST_F(ScriptMethodTest, FailsAsACallByNameDoes) {
    Handle<IScriptable> object = Make(derived);
    ScriptMethod missing("NoSuchAnswer");
    EXPECT_EQ(Ask(missing, object), -1);
    EXPECT_EQ(Ask(missing, object), -1) << "a second call after the first failed";

    ScriptMethod answer("Answer");
    int32_t answerOut = -1;
    Engine::ScriptArgument result = Engine::Arg(answerOut);
    float otherType = 1;
    EXPECT_FALSE(answer.CallWith(object.Get(), &result, otherType));
    EXPECT_FALSE(answer.CallWith(object.Get(), &result));
    EXPECT_FALSE(answer.Call(nullptr, &result, {}));
    EXPECT_EQ(answerOut, -1);
    int32_t given = 1;
    EXPECT_FALSE(CallScriptMethodWith(object.Get(), "NoSuchAnswer", &result, given)) << "by name alike";
    EXPECT_EQ(answerOut, -1);
}

TEST_F(ScriptMethodTest, AKeptFunctionGoesWhenItsClassesFunctionsChange) {
    Class* changing = Engine::DefineScriptClass("ScriptMethodTestChanging");
    DefineAnswer(changing, "Answer", 300);
    Handle<IScriptable> object = Make(changing);
    ScriptMethod answer("Answer");
    EXPECT_EQ(Ask(answer, object), 301);

    ASSERT_TRUE(changing->RemoveFunction(Engine::CName("Answer")));
    EXPECT_EQ(Ask(answer, object), -1) << "the function was taken away";

    DefineAnswer(changing, "Answer", 400);
    EXPECT_EQ(Ask(answer, object), 401) << "a new function of the name";
    DefineAnswer(changing, "Answer", 500);
    EXPECT_EQ(Ask(answer, object), 501) << "replaced by name";

    Class* child = Engine::DefineScriptClass("ScriptMethodTestChangingChild", changing);
    Handle<IScriptable> childObject = Make(child);
    EXPECT_EQ(Ask(answer, childObject), 501) << "inherited";
    DefineAnswer(child, "Answer", 600);
    EXPECT_EQ(Ask(answer, childObject), 601) << "its own, once it has one";
}

}  // namespace
}  // namespace Vantorel
