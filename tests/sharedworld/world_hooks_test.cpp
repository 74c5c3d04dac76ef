// The game's police, phone, time skip, dialogue and voice lines in a session and outside one:
// each hook answers or does what a session needs, and the game's own outside a session.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/population.h"
#include "platform/engine/record_flats.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "tests/sharedworld/world_rules_fixture.h"

namespace SharedWorld {
namespace {

// Runs the same calls with the session on and off and expects opposite results, so that both the
// hook's own answer and the way through to the game's code are covered. SetActive switches between
// the two by scripting what VantorelMP_IsActive answers. The prevention system is one object for a
// whole test and carries its state from pass to pass, so its counters are compared before and
// after a call, while phones and screens are mostly made anew. Errors at the end catches script
// failures that left the results looking right.
class WorldHooks : public WorldRules {
protected:
    static Object Make(const char* className) { return Object(Engine::TypeSystem::Get().GetClass(className)->CreateInstance()); }
    static Object Prevention() { return Engine::FindScriptableSystem(Engine::CName("PreventionSystem")); }

    // A screen of the class over a root of its own, shown.
    struct Screen {
        Object controller;
        // Kept beside the controller because the tests set and read its visible flag directly to
        // see what the controller did.
        Engine::Handle<Engine::InkCompoundWidget> root;
    };
    static Screen MakeScreen(const char* className) {
        // The root has to exist before the controller is made over it, so the controller starts
        // empty and is filled in on the next line.
        Screen screen{{}, Engine::MakeHandle<Engine::InkCompoundWidget>()};
        screen.controller = Engine::MakeInkController(className, screen.root);
        return screen;
    }

    Object Call(const char* caller) {
        Object request = Make("TriggerCallRequest");
        // The request is reached here only as a script object, so its fields are found by name and
        // written at their offsets inside the instance. The types written, a CName and an int32_t,
        // must match the script's declarations, since nothing checks the casts.
        auto* type = request->GetType();
        *reinterpret_cast<Engine::CName*>(reinterpret_cast<char*>(request.Get()) + type->FindProperty("caller")->offset) =
            Engine::NamePool::Add(caller);
        *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(request.Get()) + type->FindProperty("callPhase")->offset) = 1;  // incoming
        return request;
    }
};

TEST_F(WorldHooks, TheGamesPolicePhoneAndTimeSkipSayNoInASession) {
    Object prevention = Prevention();
    Object phone = Make("PhoneSystem");
    Object idle = Make("MenuScenario_Idle");
    Screen notices = MakeScreen("PhoneMessageNotificationsGameController");
    ASSERT_TRUE(prevention && phone && idle && notices.controller);
    SetActive(false);
    // Has to run while the session is off: inside one HeatPipeline does nothing, and the police
    // would then have no wanted player to answer yes for.
    CallMethodVoid(prevention, "HeatPipeline");  // a wanted player
    CallMethodVoid(notices.controller, "OnInitialize");
    // Each row holds a question and not an answer, so it is put again in each pass. The lambdas
    // refer to the locals above and must not outlive this test.
    const struct {
        const char* what;
        std::function<bool()> answer;
    } cases[] = {
        {"a police car", [&] { return CallMethod<bool>(prevention, "TryRequestVehicleSpawnWithStrategy"); }},
        {"a roadblock", [&] { return CallMethod<bool>(prevention, "ShouldSpawnRoadblockade"); }},
        {"a flying police car", [&] { return CallMethod<bool>(prevention, "CanRequestAVSpawn"); }},
        {"the phone", [&] { return CallMethod<bool>(phone, "IsPhoneEnabled"); }},
        {"texting", [&] { return CallMethod<bool>(phone, "IsTextingEnabled"); }},
        {"a message notice's key", [&] { return CallMethod<bool>(notices.controller, "OnAction", Make("ListenerAction"), Make("ListenerActionConsumer")); }},
        {"the time skip", [&] { return CallStatic<bool>("GameTimeUtils", "CanPlayerTimeSkip", Object(player_.Get())); }},
        {"the time skip's menu", [&] { return CallMethod<bool>(idle, "OnOpenTimeSkip"); }},
    };
    // The pass outside a session comes first and needs a yes from every row. Without it a no in
    // the session could just as well come from something the test failed to set up.
    for (bool active : {false, true}) {
        SetActive(active);
        for (const auto& c : cases) EXPECT_EQ(c.answer(), !active) << c.what << (active ? " in a session" : " outside one");
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(WorldHooks, ThePolicesSpawnsAndHeatDoNothingInASession) {
    Object prevention = Prevention();
    // counter names the method whose number must rise when the request goes through: spawn
    // requests for units, cars and roadblocks, the heat stage for heat and damage.
    const struct {
        const char* what;
        std::function<void()> ask;
        const char* counter;
    } cases[] = {
        {"units", [&] { CallMethodVoid(prevention, "RequestUnitSpawn"); }, "GetSpawnRequestCount"},
        {"units on foot", [&] { CallMethodVoid(prevention, "TrySpawnPoliceOnFootFallback"); }, "GetSpawnRequestCount"},
        {"a flying car here", [&] { CallMethodVoid(prevention, "RequestAVSpawnAtPosition", Engine::Vector4{1, 2, 3, 1}); }, "GetSpawnRequestCount"},
        {"a roadblock", [&] { CallMethodVoid(prevention, "SpawnRoadblockade"); }, "GetSpawnRequestCount"},
        {"fallback units", [&] { CallMethod<int32_t>(prevention, "SpawnFallbackUnits"); }, "GetSpawnRequestCount"},
        {"heat", [&] { CallMethodVoid(prevention, "HeatPipeline"); }, "GetHeatStage"},
        {"damage to the police", [&] { CallMethodVoid(prevention, "ProcessPreventionDamageRequest", Make("PreventionDamageRequest")); }, "GetHeatStage"},
    };
    for (bool active : {true, false}) {
        SetActive(active);
        for (const auto& c : cases) {
            // Read again for each row, because earlier rows and the earlier pass have already
            // moved the same counters. Only a rise caused by this one call counts.
            int32_t before = CallMethod<int32_t>(prevention, c.counter);
            c.ask();
            EXPECT_EQ(CallMethod<int32_t>(prevention, c.counter) > before, !active) << c.what << (active ? " in a session" : " outside one");
        }
    }
    SetActive(true);
    // The loop drops the number this call returns and looks at the counter alone. In a session the
    // caller must also be told that no units came.
    EXPECT_EQ(CallMethod<int32_t>(prevention, "SpawnFallbackUnits"), 0);
    EXPECT_EQ(Errors(), "");
}

TEST_F(WorldHooks, TheCrowdsPoliceStayOffAfterThePoliceSwitchOnInASession) {
    Object prevention = Prevention();
    // Outside first, which leaves the crowd's police switched on. The session pass thus shows that
    // they are turned off, not merely that they were never on.
    for (bool active : {false, true}) {
        SetActive(active);
        CallMethodVoid(prevention, "TogglePreventionSystem", true);
        EXPECT_EQ(CallMethod<bool>(prevention, "AreCrowdSpawnsOn"), !active) << active;
        CallMethodVoid(prevention, "TogglePreventionCrowdSpawns", true);
        // The tick is a further way by which the game could bring the spawns back, after the
        // police switch and the direct request.
        CallMethodVoid(prevention, "OnPreventionTickRequest", Make("PreventionTickRequest"));
        EXPECT_EQ(CallMethod<bool>(prevention, "AreCrowdSpawnsOn"), !active) << active;
    }
    // The loop ended in a session, so this request and the density's step after it must also leave
    // the spawns off.
    CallMethodVoid(prevention, "TogglePreventionCrowdSpawns", true);
    CallMethodVoid(World(), "SetZoneReady", true);
    EXPECT_FALSE(CallMethod<bool>(prevention, "AreCrowdSpawnsOn")) << "the density's step";
    EXPECT_EQ(Errors(), "");
}

TEST_F(WorldHooks, ThePhoneRingsShowsAndTellsNothingInASession) {
    for (bool active : {true, false}) {
        SetActive(active);
        std::string what = active ? "in a session" : "outside one";
        // A new phone for each pass, so that neither the open state nor the caller is left over
        // from the pass before.
        Object phone = Make("PhoneSystem");
        CallMethodVoid(phone, "OnUsePhone", Make("UsePhoneRequest"));
        EXPECT_EQ(CallMethod<bool>(phone, "IsPhoneOpen"), !active) << what;
        CallMethodVoid(phone, "OnTriggerCall", Call("panam"));
        // "None" is the text of an empty name: in a session the call was not taken up at all,
        // while outside one its caller is kept.
        EXPECT_EQ(Engine::NamePool::Text(CallMethod<Engine::CName>(phone, "GetActiveCaller")), active ? "None" : "panam") << what;

        for (const char* screenClass : {"PhoneMessageNotificationsGameController", "NewHudPhoneGameController", "IncomingCallGameController"}) {
            Screen screen = MakeScreen(screenClass);
            // Hidden by hand first, so that a visible root can only come from OnInitialize. In a
            // session the root has to stay as it was.
            screen.root->visible = false;
            CallMethod<bool>(screen.controller, "OnInitialize");
            EXPECT_EQ(screen.root->visible, !active) << screenClass << " " << what;
        }
        // Tested apart from the three screens above because its entry method is Initialize and not
        // OnInitialize.
        Screen hotkey = MakeScreen("PhoneHotkeyController");
        hotkey.root->visible = false;
        CallMethod<bool>(hotkey.controller, "Initialize");
        EXPECT_EQ(hotkey.root->visible, !active) << "the hotkey " << what;

        // Three kinds of notice go to one fresh controller, so outside a session the count must be
        // exactly 3; a lower number would mean that one kind was swallowed there too.
        Screen hud = MakeScreen("NewHudPhoneGameController");
        CallMethodVoid(hud.controller, "ShowNewMessage");
        CallMethodVoid(hud.controller, "ShowContactUpdate");
        CallMethodVoid(hud.controller, "PushSMSNotification", Engine::String("Встреча в 8"));
        EXPECT_EQ(CallMethod<int32_t>(hud.controller, "GetNoticeCount"), active ? 0 : 3) << what;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(WorldHooks, NoDialogueChoicesAndNoVoiceLinesOfThePlayerOrJohnnyInASession) {
    Engine::TweakDBID johnny = Engine::DescribePopulationRecord("Character.Silverhand", {.displayName = "Johnny Silverhand"});
    Engine::TweakDBID panam = Engine::TweakDBIdOf("Character.Panam");
    auto johnnyNpc = Engine::SpawnFromRecord(johnny, {2, 0, 0, 1}, {0, 0, 0, 1}, "");
    auto panamNpc = Engine::SpawnFromRecord(panam, {3, 0, 0, 1}, {0, 0, 0, 1}, "");
    // None of the speakers counts as a remote entity, so a missing voice line can only be due to
    // who is speaking.
    Program("NetworkGameSystem.IsRemoteEntity", ScriptVM::Answer::Value(false));
    for (bool active : {true, false}) {
        SetActive(active);
        std::string what = active ? "in a session" : "outside one";
        Screen dialogue = MakeScreen("dialogWidgetGameController");
        CallGlobalVoid("Vantorel.Tests.World.TestOfferChoices", dialogue.controller, int32_t{2});
        // Two hubs are offered in both passes; the controller shows both outside a session and
        // none inside.
        EXPECT_EQ(CallMethod<int32_t>(dialogue.controller, "GetShownHubCount"), active ? 0 : 2) << what;

        // Sounds pile up across passes, so the list is emptied to hold only the three lines played
        // next.
        Engine::ClearPlayedSounds();
        for (const auto& speaker : {Object(player_.Get()), Object(johnnyNpc.Get()), Object(panamNpc.Get())}) {
            CallStaticVoid("GameObject", "PlayVoiceOver", speaker, Engine::CName("vo_line"), Engine::CName("context"));
        }
        std::vector<const Engine::IScriptable*> speakers;
        for (const Engine::PlayedSound& sound : Engine::PlayedSounds()) speakers.push_back(sound.object);
        // Compared by object and in the order of speaking. Panam is the control: her line must
        // come through in a session, which shows that the hook does not silence everyone.
        std::vector<const Engine::IScriptable*> expected{panamNpc.Get()};
        if (!active) expected = {player_.Get(), johnnyNpc.Get(), panamNpc.Get()};
        EXPECT_EQ(speakers, expected) << what;
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SharedWorld
