// The local third-person double plays the player's own announced actions and looks where the
// local camera does, while it is shown.
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/camera_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/move_controllers.h"
#include "tests/remotecopies/copies_fixture.h"
#include "tests/scriptface/bundle_fixture.h"

namespace RemoteCopies {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Object = Handle<IScriptable>;
using ScriptVM::Answer;

// The entity id the double gets in the world, apart from the id 0x7 of the local player.
const Engine::EntityID kDouble{0x4500001};

// Plays the local player's side of the double. Announce hands an action to the script manager as
// the player's own, TurnCamera sets where the player looks, and ShowDouble puts the body there
// that should follow both. The results are read from three places: packets and log lines from the
// recorded native calls, the slide from the entity's animation controller, and the look direction
// from the notes of the probe scripts.
class LocalDouble : public ScriptFace::BundleScripts {
protected:
    void SetUp() override {
        BundleScripts::SetUp();
        // Set before Load, so that the probe scripts the tests call by name are loaded with the
        // bundle.
        moreProbes_ = {"tests/remotecopies/probes"};
        Load();
        // The scripts ask whether a character is being played, and this answers yes for the whole
        // test.
        Program("TestPlaying", Answer::Value(true));
        Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {0, 0, 0, 1});
    }
    void TearDown() override {
        Engine::ClearWorldEntities();
        BundleScripts::TearDown();
    }

    // The double as the third-person camera shows it: an NPC in the world.
    Object ShowDouble() {
        Object shown = SpawnAnimatedNpc(kDouble);
        // Spawning the entity is not enough: the scripts also have to be told that this one is the
        // double now shown.
        CallGlobalVoid("Vantorel.Tests.TestShowDouble", shown);
        return shown;
    }

    void Announce(const std::string& act) {
        Object acts = CallStatic<Object>("Vantorel.Network.Managers.VantorelRemoteActs", "Get", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        ASSERT_TRUE(acts);
        CallMethodVoid(acts, "Announce", Engine::String(act));
    }

    static float SlideWeight(const Object& entity) {
        Engine::AnimationControllerComponent* controller = Engine::FindAnimationController(*static_cast<Engine::Entity*>(entity.Get()));
        // Three outcomes are kept apart: -1 for an entity without an animation controller, 0 for a
        // slide weight that was never set, and otherwise the weight last set.
        if (!controller) return -1;
        auto found = controller->wrapperWeights.find(Engine::CName("VantorelSlide").hash);
        return found == controller->wrapperWeights.end() ? 0 : found->second;
    }

    std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.starts_with(prefix)) found.push_back(line);
        }
        return found;
    }
    std::vector<std::string> Logs() {
        std::vector<std::string> lines;
        for (const auto& call : CallsOf("NetworkGameSystem.Log")) lines.push_back(call.arguments[0].get<std::string>());
        return lines;
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> lines;
        for (const nlohmann::json& line : FirstArguments("NetworkGameSystem.SendCharacterPacket")) lines.push_back(line.get<std::string>());
        return lines;
    }

    // The camera looking `yaw` degrees to the left, level.
    static void TurnCamera(float yaw) {
        float radians = yaw * static_cast<float>(M_PI) / 180.0f;
        // Yaw 0 looks along +Y and positive yaw turns toward -X. For 30 degrees the vector is
        // about (-0.5, 0.87, 0).
        Engine::SetCameraForward({-std::sin(radians), std::cos(radians), 0, 0});
    }
};

TEST_F(LocalDouble, AnOwnActionIsPlayedOnTheDoubleOnlyWhileItIsShown) {
    const struct {
        const char* what;
        bool shown;
        std::vector<std::string> logs;
        float slide;
    } cases[] = {
        {"no double", false, {}, -1},
        {"a shown double", true, {"[acts] own slide1"}, 1},
    };
    // The case without a double has to run first, since a double once shown stays for the rest of
    // the test. Its slide value is not compared, there being no entity to ask.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recording().Clear();
        Object shown = c.shown ? ShowDouble() : Object();
        Announce("slide1");
        EXPECT_EQ(Sent(), std::vector<std::string>{"ACT|slide1"}) << "the server hears it either way";
        EXPECT_EQ(LinesStarting(Logs(), "[acts] "), c.logs);
        if (shown) {
            EXPECT_EQ(SlideWeight(shown), c.slide) << "the double slides";
        }
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalDouble, TheDoubleTakesTheCameraAimEveryFiftyMilliseconds) {
    ShowDouble();
    for (float yaw : {30.0f, 50.0f}) {
        SCOPED_TRACE(yaw);
        TurnCamera(yaw);
        Recording().Clear();
        // The expected note is built from the whole degrees with \".0\" added, so the yaw values
        // of this test have to be whole numbers.
        std::string look = "look yaw " + std::to_string(static_cast<int>(yaw)) + ".0 pitch 0.0 at 10.0";
        CallNetVoid("OnFrameTick", 0.025f);
        EXPECT_TRUE(LinesStarting(Notes(), look).empty()) << "25 ms after the last aim";
        // This second tick completes the 50 ms and sends the aim, which starts the count anew, so
        // the next yaw meets the same two steps.
        CallNetVoid("OnFrameTick", 0.025f);
        EXPECT_EQ(LinesStarting(Notes(), look), std::vector<std::string>{look}) << "50 ms after it";
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalDouble, NoDoubleLooksAnywhereWhileNoneIsShown) {
    TurnCamera(30);
    // Eight ticks make 0.2 s, time for four aims if a double were shown.
    for (int i = 0; i < 8; ++i) CallNetVoid("OnFrameTick", 0.025f);
    EXPECT_TRUE(LinesStarting(Notes(), "look ").empty());
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies
