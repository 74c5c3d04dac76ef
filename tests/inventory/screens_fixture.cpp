/*
 * Drives the inventory scripts from C++ without a server or a real page. One script bundle is
 * started per suite and shared by its tests, so SetUp and TearDown put the menu, the player, the
 * world and the programmed answers back around each test. What the scripts do is then read from
 * the recorded native calls: page events through Emits, requests through Sent and log lines
 * through Logs. Time moves on only when Wait runs frames, so anything the scripts delay needs a
 * Wait before it is checked.
 */
#include "tests/inventory/screens_fixture.h"

#include "platform/engine/engine_time.h"
#include "platform/engine/game_world.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/world.h"

namespace InventoryScreens {
namespace {

constexpr Engine::EntityID kPlayer{0x9};

}  // namespace

void ScreensSuite::SetUpTestSuite() {
    bundle_ = new LoadedScreens();
    bundle_->Start();
}

void ScreensSuite::TearDownTestSuite() {
    bundle_->Stop();
    delete bundle_;
    bundle_ = nullptr;
}

void ScreensSuite::SetUp() {
    ASSERT_NE(bundle_, nullptr);
    Engine::CloseHubMenu();
    Engine::SetCustomPopupManagerReady(true);
    Engine::ClearWorldEntities();
    Engine::RemoveLocalPlayer();
    player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    Bundle().Forget();
    // These answers have to stand before the character packet below, because the scripts may call
    // the natives while they handle it.
    Bundle().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(true));
    Bundle().Program("NetworkGameSystem.SendCharacterPacket", ScriptVM::Answer::Value(true));
    Bundle().Program("NetworkGameSystem.LookRestore", ScriptVM::Answer::Value(false));
    Page(true, false);
    // Selects the character Ann Lee with id 12; the opening object's test expects both on the
    // page.
    Bundle().CallNetVoid("OnCharacterPacket", std::string("SELECTED|4|Ann|Lee|f|||0|texas|12"));
    Wait(0.1);
    Run("TestInvFresh", true);
    // Comes last, so that the calls made by this setup do not count as the test's own.
    Forget();
}

void ScreensSuite::TearDown() {
    // Errors are read before the cleanup, so they are those of the test and its setup.
    EXPECT_EQ(Bundle().Errors(), "");
    Run("TestInvFresh", false);
    Engine::CloseHubMenu();
    Wait(0.05);
    Engine::RemoveLocalPlayer();
    Engine::ClearWorldEntities();
    player_ = {};
}

void ScreensSuite::Page(bool ready, bool focused) {
    Bundle().Program("VantorelUI_IsReady", ScriptVM::Answer::Value(ready));
    Bundle().Program("VantorelUI_IsFocused", ScriptVM::Answer::Value(focused));
}

void ScreensSuite::Wait(double seconds) {
    // Summing steps of 0.01 is not exact in floating point. The tolerance of 1e-6 stops Wait(0.1)
    // after ten frames, where a sum just under 0.1 would otherwise cost an eleventh.
    const double from = Engine::CurrentEngineTime().Seconds();
    while (Engine::CurrentEngineTime().Seconds() - from < seconds - 1e-6) Engine::BeginFrame(0.01);
}

std::vector<std::string> ScreensSuite::Emits(const std::string& event) {
    std::vector<std::string> out;
    for (const ScriptVM::RecordedCall& call : Bundle().CallsOf("VantorelUI_Emit")) {
        // The first argument is the event's name and the second its payload, kept as text so that
        // a test can parse it or compare it as it stands.
        if (call.arguments[0] == event) out.push_back(call.arguments[1].get<std::string>());
    }
    return out;
}

std::vector<std::string> ScreensSuite::Sent() {
    std::vector<std::string> lines;
    for (const nlohmann::json& line : Bundle().FirstArguments("NetworkGameSystem.SendCharacterPacket")) {
        lines.push_back(line.get<std::string>());
    }
    return lines;
}

std::vector<std::string> ScreensSuite::Logs(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const nlohmann::json& line : Bundle().FirstArguments("NetworkGameSystem.Log")) {
        if (line.get<std::string>().starts_with(prefix)) lines.push_back(line.get<std::string>());
    }
    return lines;
}

void ScreensSuite::Forget() {
    Bundle().Recording().Clear();
    Bundle().ClearEngineCalls();
}

}  // namespace InventoryScreens
