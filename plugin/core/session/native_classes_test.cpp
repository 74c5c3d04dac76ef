#include "plugin/core/session/native_classes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <thread>

#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/system_requests.h"
#include "plugin/core/session/global_natives.h"
#include "plugin/core/session/network_game_system_natives.h"
#include "plugin/core/session/session_test_fixture.h"

namespace {

using Engine::Arg;
using Engine::ScriptArgument;
using Vantorel::NetworkGameSystem;
using Vantorel::Natives::NativeMethod;
using Vantorel::Testing::LoginAnswer;
using Vantorel::Testing::SessionTest;
using Handle = Engine::Handle<Engine::IScriptable>;

// A script's call of a native by name, through the engine's executor.
template <class... Values>
bool CallNative(Engine::IScriptable* object, const char* name, const ScriptArgument* result, Values&... values) {
    std::array<ScriptArgument, sizeof...(Values)> arguments{Arg(values)...};
    return Engine::CallMethod(&Engine::ExecuteFunction, object, Engine::CName(name), result, arguments);
}

void ExpectTypesResolveWithTheBodiesSizes(const std::vector<NativeMethod>& methods) {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    for (const NativeMethod& method : methods) {
        SCOPED_TRACE(method.name);
        ASSERT_EQ(method.parameterTypes.size(), method.parameterSizes.size());
        for (size_t i = 0; i < method.parameterTypes.size(); ++i) {
            Engine::IType* type = types.ResolveTypeName(method.parameterTypes[i]);
            ASSERT_NE(type, nullptr) << method.parameterTypes[i];
            EXPECT_EQ(type->Size(), method.parameterSizes[i]) << method.parameterTypes[i];
        }
        if (*method.resultType == '\0') {
            EXPECT_EQ(method.resultSize, 0u);
            continue;
        }
        Engine::IType* result = types.ResolveTypeName(method.resultType);
        ASSERT_NE(result, nullptr) << method.resultType;
        EXPECT_EQ(result->Size(), method.resultSize) << method.resultType;
    }
}

class NativeClassesTest : public SessionTest {};

TEST_F(NativeClassesTest, EveryDeclaredTypeResolvesToTheBodysOwnType) {
    EXPECT_EQ(Vantorel::NetworkGameSystemMethods().size(), 48u);
    EXPECT_EQ(Vantorel::PlayerActionTrackerMethods().size(), 9u);
    EXPECT_EQ(Vantorel::AvatarAssemblerMethods().size(), 6u);
    EXPECT_EQ(Vantorel::GlobalFunctions().size(), 24u);
    ExpectTypesResolveWithTheBodiesSizes(Vantorel::NetworkGameSystemMethods());
    ExpectTypesResolveWithTheBodiesSizes(Vantorel::PlayerActionTrackerMethods());
    ExpectTypesResolveWithTheBodiesSizes(Vantorel::AvatarAssemblerMethods());
    ExpectTypesResolveWithTheBodiesSizes(Vantorel::GlobalFunctions());
}

TEST_F(NativeClassesTest, TheScriptNamesFindTheNativeClasses) {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    const std::pair<const char*, const char*> names[] = {
        {"Vantorel.Network.Managers.NetworkGameSystem", "NetworkGameSystem"},
        {"Vantorel.Network.Managers.PlayerActionTracker", "PlayerActionTracker"},
        {"Vantorel.Network.Managers.VantorelAvatarAssembler", "AvatarAssembler"},
    };
    for (auto [script, native] : names) {
        Engine::Class* type = types.GetClass(native);
        ASSERT_NE(type, nullptr) << native;
        EXPECT_EQ(types.GetClass(script), type) << script;
        EXPECT_TRUE(type->flags & Engine::kClassNative);
    }
    Engine::Class* system = types.GetClass("NetworkGameSystem");
    EXPECT_EQ(system->parent, types.GetClass("IGameSystem"));
    EXPECT_EQ(System().GetType(), system);
    ASSERT_EQ(system->Properties().size(), 2u);
    EXPECT_EQ(system->Properties()[0].name, "FullyConnected");
    EXPECT_EQ(system->Properties()[1].type->Name(), "handle:PlayerActionTracker");
    // The property reads what the system holds.
    System().FullyConnected = true;
    EXPECT_TRUE(*reinterpret_cast<bool*>(reinterpret_cast<char*>(&System()) + system->Properties()[0].offset));
}

// GetNetworkGameSystem as the engine calls it: a frame with or without the game instance that
// the scripts may pass.
Handle CallGetNetworkGameSystem(bool withArgument, Handle before = {}) {
    Engine::Function* function =
        Engine::FindStaticFunction(Engine::CName("ScriptGameInstance"), Engine::CName("GetNetworkGameSystem"));
    EXPECT_NE(function, nullptr);
    if (!function) return before;
    Engine::ScriptGameInstance game{Engine::CurrentGameInstance()};
    std::vector<ScriptArgument> arguments;
    if (withArgument) arguments.push_back(Arg(game));
    Engine::StackFrame frame(nullptr, arguments);
    Handle result = before;
    function->handler(nullptr, &frame, &result, function->ReturnType());
    return result;
}

TEST_F(NativeClassesTest, GetNetworkGameSystemWithAndWithoutTheGameInstance) {
    EXPECT_EQ(CallGetNetworkGameSystem(false).Get(), &System());
    EXPECT_EQ(CallGetNetworkGameSystem(true).Get(), &System());
    // The scripts' own call, by name, without arguments.
    Handle byName;
    ScriptArgument result = Arg(byName);
    EXPECT_TRUE(Engine::CallStatic(&Engine::ExecuteFunction, "GameInstance", "GetNetworkGameSystem", &result, {}));
    EXPECT_EQ(byName.Get(), &System());

    Engine::DestroyGameInstance();
    Handle untouched = Engine::MakeHandle<Engine::SystemRequestsHandler>();
    EXPECT_EQ(CallGetNetworkGameSystem(true, untouched).Get(), untouched.Get());
    EXPECT_EQ(Vantorel::GetNetworkGameSystemInstance(), nullptr);
}

// The network game systems among the game instance's systems (the engine has its own there).
size_t NetworkGameSystems() {
    const auto& systems = Engine::CurrentGameInstance()->systems;
    return std::count_if(systems.begin(), systems.end(), [](const Engine::Handle<Engine::IGameSystem>& system) {
        return system->GetType() == Engine::TypeSystem::Get().GetClass("NetworkGameSystem");
    });
}

TEST_F(NativeClassesTest, TheSystemIsMadeOncePerGameInstanceOnTheLoaderThreadOnly) {
    Vantorel::CreateNetworkGameSystem();
    EXPECT_EQ(NetworkGameSystems(), 1u);

    Engine::DestroyGameInstance();
    Vantorel::CreateNetworkGameSystem();  // no game instance: waits for the next pass
    Engine::CreateGameInstance();
    Vantorel::RecordLoaderThread();
    std::thread other([] { Vantorel::CreateNetworkGameSystem(); });  // not the loader thread: waits too
    other.join();
    EXPECT_EQ(Vantorel::GetNetworkGameSystemInstance(), nullptr);

    Vantorel::HandRunnersToTypeSystem();
    Engine::TypeSystem::Get().RunPostRegisterPass();
    NetworkGameSystem* created = Vantorel::GetNetworkGameSystemInstance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->gameInstance, Engine::CurrentGameInstance());
    EXPECT_EQ(NetworkGameSystems(), 1u);
    EXPECT_TRUE(created->playerActionTracker);
}

TEST_F(NativeClassesTest, ASaveLoadAskedForBeforeTheLoginRunsWithIt) {
    struct Case {
        const char* what;
        std::vector<int32_t> requests;  // a slot, or -1 for the last checkpoint
        Engine::SaveLoadRequest load;
    };
    const Case cases[] = {
        {"a save", {3}, {.lastCheckpoint = false, .slot = 3}},
        {"the last checkpoint", {-1}, {.lastCheckpoint = true, .slot = -1}},
        // The checkpoint request leaves the slot chosen before.
        {"a save, then the checkpoint", {5, -1}, {.lastCheckpoint = false, .slot = 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Handle handler = Engine::MakeHandle<Engine::SystemRequestsHandler>();
        for (int32_t slot : c.requests) {
            if (slot < 0) {
                ASSERT_TRUE(CallNative(&System(), "EnqueueLoadLastCheckpoint", nullptr, handler));
            } else {
                ASSERT_TRUE(CallNative(&System(), "EnqueueLoadSave", nullptr, handler, slot));
            }
        }
        size_t before = Engine::RecordedSaveLoads().size();
        Connect();
        Deliver(LoginAnswer(0));
        System().GameTick(0.1f);
        std::vector<Engine::SaveLoadRequest> loads = Engine::RecordedSaveLoads();
        ASSERT_EQ(loads.size(), before + 1);
        EXPECT_EQ(loads.back(), c.load);
        EXPECT_TRUE(Logged("Loading the savegame"));
        EXPECT_TRUE(System().loadPending);
    }
}

TEST_F(NativeClassesTest, ASaveLoadFromAnotherThreadWaitsForTheNextTick) {
    Handle handler = Engine::MakeHandle<Engine::SystemRequestsHandler>();
    std::thread worker([&] {
        int32_t slot = 3;
        CallNative(&System(), "EnqueueLoadSave", nullptr, handler, slot);
    });
    worker.join();
    EXPECT_FALSE(System().loadPending);
    size_t before = Engine::RecordedSaveLoads().size();
    System().HandleLoginResult(0, 9);  // accepted before the request reached the game thread
    System().GameTick(0.1f);
    EXPECT_TRUE(System().loadPending);
    EXPECT_EQ(System().loadSlot, 3);
    EXPECT_EQ(Engine::RecordedSaveLoads().size(), before);
}

TEST_F(NativeClassesTest, SlowWalkIsOffUntilSet) {
    bool slow = true;
    ScriptArgument result = Arg(slow);
    ASSERT_TRUE(CallNative(&System(), "SlowWalk", &result));
    EXPECT_FALSE(slow);
    bool on = true;
    std::thread([&] { CallNative(&System(), "SetSlowWalk", nullptr, on); }).join();
    ASSERT_TRUE(CallNative(&System(), "SlowWalk", &result));
    EXPECT_TRUE(slow);
}

TEST_F(NativeClassesTest, SendCharacterPacketNeedsTheLoginAndEndsAtAZeroByte) {
    Engine::String text("hi\0there", 8);
    bool sent = true;
    ScriptArgument result = Arg(sent);
    ASSERT_TRUE(CallNative(&System(), "SendCharacterPacket", &result, text));
    EXPECT_FALSE(sent);
    Connect();
    ASSERT_TRUE(CallNative(&System(), "SendCharacterPacket", &result, text));
    EXPECT_FALSE(sent);  // connected, not logged in
    Deliver(LoginAnswer(0));
    System().GameTick(0.1f);
    sockets_.TakeSent();
    ASSERT_TRUE(CallNative(&System(), "SendCharacterPacket", &result, text));
    EXPECT_TRUE(sent);
    std::vector<Vantorel::Net::SentMessage> messages = sockets_.TakeSent();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].bytes, (std::vector<uint8_t>{0, 11, 0, 0, 'h', 'i'}));
    EXPECT_EQ(messages[0].sendFlags, k_nSteamNetworkingSend_Reliable);
    sockets_.FailSends(k_EResultLimitExceeded);
    ASSERT_TRUE(CallNative(&System(), "SendCharacterPacket", &result, text));
    EXPECT_FALSE(sent);
}

TEST_F(NativeClassesTest, RunLaterCallsTheScriptsCallWhenDueAtMost256AFrame) {
    Engine::Class* type = Engine::DefineScriptClass("RunLaterTestCallback");
    int calls = 0;
    Engine::DefineScriptMethod(type, "Call", {{}, ""}, [&](Engine::IScriptable*, void* const*, void*) { ++calls; });
    Engine::Class* silent = Engine::DefineScriptClass("RunLaterTestWithoutCall");
    for (int i = 0; i < 300; ++i) {
        Handle callback(type->CreateInstance());
        float delay = -1;  // due at the next tick
        ASSERT_TRUE(CallNative(&System(), "RunLater", nullptr, callback, delay));
    }
    Handle withoutCall(silent->CreateInstance());
    float later = 1;
    CallNative(&System(), "RunLater", nullptr, withoutCall, later);
    Handle empty;
    CallNative(&System(), "RunLater", nullptr, empty, later);
    EXPECT_EQ(System().runLater.Size(), 301u);
    System().GameTick(0.5f);
    EXPECT_EQ(calls, 256);
    System().GameTick(0.5f);
    EXPECT_EQ(calls, 300);
    System().GameTick(0.5f);  // the object without a "Call" is dropped silently
    EXPECT_EQ(System().runLater.Size(), 0u);
}

TEST_F(NativeClassesTest, RegistryLookupsAnswerFromAnyThread) {
    {
        std::unique_lock lock(System().registry.srwLock);
        System().registry.entityByNetId[1001] = Engine::EntityID{77};
        System().registry.remoteEntities.insert(Engine::EntityID{77});
    }
    std::thread([&] {
        Engine::String id = "1001";
        Engine::EntityID entity{0};
        ScriptArgument result = Arg(entity);
        EXPECT_TRUE(CallNative(&System(), "ResolveRemoteEntity", &result, id));
        EXPECT_EQ(entity.hash, 77u);
        bool remote = false;
        ScriptArgument remoteResult = Arg(remote);
        EXPECT_TRUE(CallNative(&System(), "IsRemoteEntity", &remoteResult, entity));
        EXPECT_TRUE(remote);
        EXPECT_EQ(System().FindRemoteNetId(entity), 1001u);
    }).join();
    EXPECT_EQ(System().ResolveRemoteEntity("1001x").hash, 77u);  // reading stops at the first non-digit
    EXPECT_EQ(System().ResolveRemoteEntity("x1001").hash, 0u);
    EXPECT_EQ(System().ResolveRemoteEntity("99").hash, 0u);
    EXPECT_FALSE(System().IsRemoteEntity(Engine::EntityID{78}));
    EXPECT_FALSE(System().FindRemoteNetId(Engine::EntityID{78}));
}

TEST(ParseHexTweakDBIDTest, ReadsHexadecimal) {
    const std::pair<const char*, uint64_t> cases[] = {
        {"0x1A2b3C", 0x1A2B3C}, {"ff", 0xFF}, {"0X10", 0x10}, {"12zz", 0x12}, {"", 0}, {"zz", 0},
        {"ffffffffffffffff", UINT64_MAX}, {"1ffffffffffffffff", 0},
    };
    for (auto [text, value] : cases) EXPECT_EQ(Vantorel::ParseHexTweakDBID(text).value, value) << text;
}

TEST_F(NativeClassesTest, LogFromAScriptNamesTheScript) {
    Engine::String text = "hello";
    ASSERT_TRUE(CallNative(&System(), "Log", nullptr, text));
    std::thread([&] { CallNative(&System(), "Log", nullptr, text); }).join();  // thread_log is off
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[script] hello"), 2);
}

TEST_F(NativeClassesTest, ConfigNumberGivesTheFallbackForAnAbsentKey) {
    Engine::String key = "no_such_option";
    float fallback = 2.5f;
    float value = 0;
    ScriptArgument result = Arg(value);
    ASSERT_TRUE(CallNative(&System(), "ConfigNumber", &result, key, fallback));
    EXPECT_FLOAT_EQ(value, 2.5f);
}

}  // namespace
