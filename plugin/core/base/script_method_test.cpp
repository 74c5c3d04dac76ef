#include "plugin/core/base/script_method.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/address_table.h"
#include "platform/engine/handle.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/type_system.h"
#include "platform/loader/loader.h"
#include "platform/win/modules.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/registrar.h"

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

// The loader's script reload notice, as a loader that tells of reloads and one that cannot.
void (*reloadCallback)() = nullptr;
bool AddReloadCallback(Loader::PluginHandle, void (*onReloaded)()) {
    reloadCallback = onReloaded;
    return true;
}
const Loader::Scripts kScripts{&AddReloadCallback};
const Loader::Sdk kTellingLoader{{1, 0, 0, 0, 0}, {3, 0, 88, 46235}, nullptr, nullptr, nullptr, &kScripts};
const Loader::Sdk kSilentLoader{{1, 0, 0, 0, 0}, {3, 0, 88, 46235}, nullptr, nullptr, nullptr, nullptr};

// The game's scripts were reloaded: the loader calls what the plug-in added.
void ReloadScripts() {
    ASSERT_NE(reloadCallback, nullptr);
    reloadCallback();
}

Class* changing = nullptr;

class ScriptMethodTest : public testing::Test {
protected:
    static uintptr_t ResolveAddress(uint32_t addressId) { return Engine::ResolveAddress(addressId); }

    void SetUp() override {
        KeepLoaderInterface(nullptr, &kTellingLoader);
        ASSERT_TRUE(WatchScriptReloads());
    }
    void TearDown() override { KeepLoaderInterface(nullptr, nullptr); }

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

TEST_F(ScriptMethodTest, AKeptFunctionGoesAtEachScriptReloadAndRegistrationPass) {
    changing = Engine::DefineScriptClass("ScriptMethodTestChanging");
    DefineAnswer(changing, "Answer", 300);
    Handle<IScriptable> object = Make(changing);
    ScriptMethod answer("Answer");
    EXPECT_EQ(Ask(answer, object), 301);

    DefineAnswer(changing, "Answer", 400);
    ReloadScripts();
    EXPECT_EQ(Ask(answer, object), 401) << "the reloaded scripts' body";

    AppendRegisterStep([] { DefineAnswer(changing, "Answer", 500); });
    HandRunnersToTypeSystem();
    ASSERT_EQ(Engine::TypeSystem::Get().RunRegisterPass(), 1u);
    EXPECT_EQ(Ask(answer, object), 501) << "the registration pass's body";

    ASSERT_TRUE(changing->RemoveFunction(Engine::CName("Answer")));
    ReloadScripts();
    EXPECT_EQ(Ask(answer, object), -1) << "the reloaded scripts lack it";

    DefineAnswer(changing, "Answer", 600);
    ReloadScripts();
    Class* child = Engine::DefineScriptClass("ScriptMethodTestChangingChild", changing);
    Handle<IScriptable> childObject = Make(child);
    EXPECT_EQ(Ask(answer, childObject), 601) << "inherited";
    DefineAnswer(child, "Answer", 700);
    ReloadScripts();
    EXPECT_EQ(Ask(answer, childObject), 701) << "its own, once it has one";
}

// A loader that cannot tell of reloads: nothing is kept, so every change is seen at the next call.
TEST_F(ScriptMethodTest, WithoutTheReloadNoticeEveryCallFindsTheCurrentFunction) {
    KeepLoaderInterface(nullptr, &kSilentLoader);
    EXPECT_FALSE(WatchScriptReloads());
    Class* type = Engine::DefineScriptClass("ScriptMethodTestUntold");
    DefineAnswer(type, "Answer", 300);
    Handle<IScriptable> object = Make(type);
    ScriptMethod answer("Answer");
    EXPECT_EQ(Ask(answer, object), 301);
    DefineAnswer(type, "Answer", 400);
    EXPECT_EQ(Ask(answer, object), 401);
    ASSERT_TRUE(type->RemoveFunction(Engine::CName("Answer")));
    EXPECT_EQ(Ask(answer, object), -1);
}

}  // namespace
}  // namespace Vantorel
