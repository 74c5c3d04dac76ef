// The stage's flow in the character session on a box world: the walk over the vistas and the
// spawn points, the god mode, the sounds, the credits hooks, and the preview figure: its dressing,
// its turns, the camera pulled out to it and the calibration keys.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/box_world.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_world.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/rotations.h"
#include "platform/engine/session_state.h"
#include "platform/engine/world.h"
#include "tests/characters/stage_flow_fixture.h"

namespace Characters {
namespace {

// Places the scripts are expected to use, matched within 1 cm. kSpawn2, the last spawn point, also
// has the coordinates of vista 0.
const Engine::Vector4 kVista1{-578.942505f, 812.674377f, 25.100468f, 1};
const Engine::Vector4 kVista2{-656.5038f, 798.4439f, 132.28801f, 1};
const Engine::Vector4 kSpawn2{-1458.282f, -121.440384f, 31.13163f, 1};

constexpr int32_t kPageUp = 0x21;
constexpr int32_t kF9 = 0x78;
constexpr int32_t kF10 = 0x79;

class StageFlow : public StageFlowSuite {};

TEST_F(StageFlow, VistasWithoutGroundKeepTheLastAndThePreviewStillStarts) {
    OpenScreen();
    EXPECT_TRUE(CharSelectGod());
    EXPECT_EQ(Engine::PlayedSoundEvents(),
              (std::vector<std::string>{"ui_main_menu_loop_stop", "mus_game_menus_02_character_creation"}));
    // With no box under any point, each vista but the last is given up after 1.5 s: vista 1 is
    // reached at 1.5 s and vista 2 at 3.0 s. The last one needs no ground, so by 5.0 s the preview
    // is on there.
    Step(1.5);
    EXPECT_LT(Apart(PlayerAt(), kVista1), 0.01f) << "vista 0 has no ground: vista 1";
    Step(1.5);
    EXPECT_LT(Apart(PlayerAt(), kVista2), 0.01f) << "vista 1 has no ground: vista 2";
    EXPECT_FALSE(PreviewOn());
    Step(2.0);
    EXPECT_LT(Apart(PlayerAt(), kVista2), 0.01f) << "the last vista is kept";
    EXPECT_TRUE(PreviewOn());
    ASSERT_TRUE(Figure());
    EXPECT_TRUE(CharSelectGod());
}

TEST_F(StageFlow, AMoveThatDoesNotLandIsRepeatedThreeTimesThenTheNextPointIsTaken) {
    Bundle().SetKnob("probe.teleport.moves", 0);  // the player stays where he stood
    OpenScreen();
    // A move that has not landed is tried again every 1.5 s: the first move and its three repeats
    // fall at 0 to 4.5 s, and the move to the next vista at 6.0 s. The extra 0.1 s gets past that
    // moment without reaching another repeat.
    Step(4 * 1.5 + 0.1);
    auto moves = [&](const std::string& to) {
        std::vector<std::string> notes = Notes();
        return std::count_if(notes.begin(), notes.end(), [&](const std::string& note) { return note.starts_with("teleport " + to); });
    };
    EXPECT_EQ(moves("-1458.28 -121.44 31.13"), 4);
    EXPECT_EQ(moves("-578.94 812.67 25.10"), 1);
}

TEST_F(StageFlow, AVistaWithGroundGivesItsPreviewSpot) {
    Ground(kVista1);
    OpenScreen();
    // Vista 0 has no ground and uses up 1.5 s; vista 1 takes 1.5 s more before its spot is taken.
    // Its slab's top is at the vista's own height, 25.10, and the player is placed 0.2 m above
    // that.
    Step(3.1);
    Engine::Vector4 spot{kVista1.X, kVista1.Y, kVista1.Z + 0.2f, 1};
    EXPECT_LT(Apart(PlayerAt(), spot), 0.01f);
    Step(0.5);
    EXPECT_TRUE(PreviewOn());
    // Heading 0: the figure stands 5 m north on the ground.
    Engine::Vector4 figure = Figure()->WorldPosition();
    EXPECT_NEAR(figure.X, spot.X, 0.01f);
    EXPECT_NEAR(figure.Y, spot.Y + 5, 0.01f);
    EXPECT_NEAR(figure.Z, kVista1.Z, 0.01f);
}

TEST_F(StageFlow, ChoosingLeavesForTheLastSpawnPointAndClearsTheGodModeThere) {
    OnStage();
    // The handle is taken before the choice, as it still yields the entity's id for the lookup
    // once the figure has left the world.
    Engine::Handle<Engine::Entity> figure = Figure();
    ASSERT_TRUE(figure);
    Server("SELECTED|8|Ann|Lee|f|||0|texas|12");
    EXPECT_FALSE(PreviewOn());
    EXPECT_FALSE(Engine::FindWorldEntity(figure->entityId)) << "the figure is deleted";
    EXPECT_EQ(Engine::GameTones(), std::vector<std::string>{"EnterPublic"});
    EXPECT_TRUE(CharSelectGod()) << "kept until a spawn point is placed";
    // Three spawn points at 1.5 s each make 4.5 s. At 3.0 s the last one is not settled, so the
    // god mode must still hold; at 4.6 s the player has been put there although it has no ground,
    // and the god mode is gone.
    Step(3.0);
    EXPECT_TRUE(CharSelectGod());
    Step(1.6);
    EXPECT_LT(Apart(PlayerAt(), kSpawn2), 0.01f);
    EXPECT_FALSE(CharSelectGod());
}

TEST_F(StageFlow, ASpawnPointWithAnOpenStreetIsStoodOn) {
    const Engine::Vector4 spawn0{-563.9425f, 797.6744f, 24.900467f, 1};
    // The floor reaches 20 m each way, to x -583.94 and y 817.67, so it lies under vista 1 as well
    // and the walk may end there. That does not matter here: OnStage just waits for the preview.
    Ground(spawn0);
    OnStage();
    Server("SELECTED|8|Ann|Lee|f|||0|texas|12");
    Step(1.6);
    EXPECT_LT(Apart(PlayerAt(), {spawn0.X, spawn0.Y, spawn0.Z + 0.2f, 1}), 0.01f);
    EXPECT_FALSE(CharSelectGod());
}

TEST_F(StageFlow, TheHudHidesOnTheStageAndShowsAfter) {
    auto make = [](const char* name) {
        auto root = Engine::MakeHandle<Engine::InkCompoundWidget>();
        Object controller = Engine::MakeInkController(name, root);
        return std::make_pair(root, controller);
    };
    // This controller is initialised before the stage opens and the phone's one during it, so
    // hiding has to work both for a widget already registered and for one that registers late.
    auto [subtitles, subtitlesController] = make("SubtitlesGameController");
    Bundle().CallMethod<bool>(subtitlesController, "OnInitialize");
    OpenScreen();
    EXPECT_FALSE(subtitles->visible);
    auto [phone, phoneController] = make("NewHudPhoneGameController");
    phone->visible = true;
    Bundle().CallMethod<bool>(phoneController, "OnInitialize");
    EXPECT_FALSE(phone->visible) << "registered during the stage";
    Server("SELECTED|8|Ann|Lee|f|||0|texas|12");
    EXPECT_TRUE(subtitles->visible);
    EXPECT_TRUE(phone->visible);
}

TEST_F(StageFlow, TheCreditsNeitherShowNorPlay) {
    auto root = Engine::MakeHandle<Engine::InkCompoundWidget>();
    auto panel = Engine::MakeInkWidget("inkCanvas", "panel", root.Get());
    // One video sits inside a nested canvas and one directly under the root, so stopping just the
    // root's own children would miss the first.
    auto deep = Engine::MakeInkWidget("inkVideo", "deep", static_cast<Engine::InkCompoundWidget*>(panel.Get()));
    auto top = Engine::MakeInkWidget("inkVideo", "top", root.Get());
    Object credits = Engine::MakeInkController("CreditsGameController", root);
    ASSERT_TRUE(credits);
    Bundle().CallMethod<bool>(credits, "OnInitialize");
    for (const auto& video : {deep, top}) {
        EXPECT_FALSE(static_cast<Engine::InkVideo*>(video.Get())->playing);
        EXPECT_FALSE(video->visible);
    }
    EXPECT_FALSE(root->visible);
    EXPECT_EQ(Logs(), std::vector<std::string>{"end credits suppressed"});

    Engine::SwitchMenuScenario(Engine::CName("MenuScenario_FinalBoards"));
    EXPECT_EQ(Engine::CurrentMenuScenario(), Engine::kIdleScenario);
}

TEST_F(StageFlow, OutsideASessionTheCreditsRun) {
    // The same controller class and scenario as in the test above, but with no session active: the
    // video plays, the root stays visible and the requested scenario becomes current.
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(false));
    auto root = Engine::MakeHandle<Engine::InkCompoundWidget>();
    auto video = Engine::MakeInkWidget("inkVideo", "video", root.Get());
    Object credits = Engine::MakeInkController("CreditsGameController", root);
    Bundle().CallMethod<bool>(credits, "OnInitialize");
    EXPECT_TRUE(static_cast<Engine::InkVideo*>(video.Get())->playing);
    EXPECT_TRUE(root->visible);
    Engine::SwitchMenuScenario(Engine::CName("MenuScenario_FinalBoards"));
    EXPECT_EQ(Engine::CurrentMenuScenario(), "MenuScenario_FinalBoards");
}

TEST_F(StageFlow, TheLookFigureShowsOnceBuiltAfterThreeTicksOrAfterTwentyFour) {
    struct Case {
        bool built;
        int shownTick;
    } cases[] = {{true, 3}, {false, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.built ? "built" : "never built");
        // Each case needs a fresh session, so the fixture is run by hand here, in addition to the
        // framework's own SetUp before the first case and TearDown after the last.
        SetUp();
        Program("NetworkGameSystem.ApplyLook", ScriptVM::Answer::Value(2));
        Program("NetworkGameSystem.LookBuilt", ScriptVM::Answer::Value(c.built));
        OnStage("L:1:f:look");
        Engine::Handle<Engine::Entity> figure = Figure();
        ASSERT_TRUE(figure);
        int frames = 0;
        // The frame count runs on over all three waits. Its cap of 400 frames of 50 ms, 20 s in
        // total, ends a wait whose condition never comes true, so the test fails instead of
        // hanging.
        auto until = [&](auto done) {
            while (frames < 400 && !done()) {
                Frames(0.05);
                ++frames;
            }
        };
        until([&] { return !Bundle().CallsOf("NetworkGameSystem.ApplyLook").empty(); });
        until([&] { return !figure->shown; });
        EXPECT_LE(frames, 12) << "hidden as the look goes on";
        // A built look shows the figure at tick 3, after 2 questions; one that is never built
        // keeps it hidden until tick 24, after 23 questions.
        until([&] { return figure->shown; });
        // Every tick after the dressing one asks whether the look is built.
        EXPECT_EQ(Bundle().CallsOf("NetworkGameSystem.LookBuilt").size(), static_cast<size_t>(c.shownTick - 1));
        Frames(1.0);
        EXPECT_TRUE(figure->shown);
        EXPECT_EQ(Bundle().CallsOf("NetworkGameSystem.LookBuilt").size(), static_cast<size_t>(c.shownTick - 1)) << "no ticks after";
        EXPECT_EQ(Bundle().CallsOf("NetworkGameSystem.ApplyLook").size(), 1u) << "dressed once";
        TearDown();
    }
}

TEST_F(StageFlow, TheLookIsAppliedUntilItSetsParts) {
    // Successive calls get 0, 0 and 3. A zero means that no part was set and leads to another try;
    // the 3 ends the tries, so the 3 s below see three calls and no fourth.
    Program("NetworkGameSystem.ApplyLook", ScriptVM::Answer::Sequence({0, 0, 3}));
    Program("NetworkGameSystem.LookBuilt", ScriptVM::Answer::Value(false));
    OnStage("L:1:f:look");
    Frames(3.0);

    EXPECT_EQ(Bundle().CallsOf("NetworkGameSystem.ApplyLook").size(), 3u);
    EXPECT_FALSE(Figure()->shown) << "dressed, not yet built";
}

TEST_F(StageFlow, TheFigureTurnsOnceThreeDegreesAreGathered) {
    OnStage();
    Engine::Handle<Engine::Entity> figure = Figure();
    const float start = Yaw(figure);
    const Engine::Vector4 place = figure->WorldPosition();
    // 1.0 and 1.5 make 2.5 degrees, still under the threshold, so the figure stays. The next 1.0
    // brings the sum to 3.5, which is applied whole and not cut to 3.
    for (float drag : {1.0f, 1.5f}) {
        Bundle().CallMethodVoid(System(), "RotatePreview", drag);
        EXPECT_NEAR(Turned(start, Yaw(figure)), 0, 0.01f);
    }
    Bundle().CallMethodVoid(System(), "RotatePreview", 1.0f);
    EXPECT_NEAR(Turned(start, Yaw(figure)), 3.5f, 0.01f);
    EXPECT_LT(Apart(figure->WorldPosition(), place), 0.001f) << "turned in place";
    Bundle().CallMethodVoid(System(), "RotatePreview", -2.0f);
    EXPECT_NEAR(Turned(start, Yaw(figure)), 3.5f, 0.01f);
}

TEST_F(StageFlow, TheCameraIsSetEveryFrameAndRestoredWhenThePreviewEnds) {
    // An offset other than zero, so that a return to the remembered position can be told from a
    // reset to the origin.
    Engine::Vector4 own{0, 0.1f, 0.05f, 0};
    Engine::SetCameraLocalPosition(own);
    CameraOut();
    const Engine::Vector4 placed = Engine::CameraLocalPosition();
    EXPECT_GT(Apart(placed, {0, 0, 0, 0}), 1.0f) << "pulled out to the figure";
    for (int frame = 0; frame < 3; ++frame) {
        Engine::SetCameraLocalPosition({0, 0, 0, 0});  // the game puts it back
        Step(0.05);
        EXPECT_LT(Apart(Engine::CameraLocalPosition(), placed), 0.001f) << "frame " << frame;
    }
    Server("SELECTED|8|Ann|Lee|f|||0|texas|12");
    EXPECT_LT(Apart(Engine::CameraLocalPosition(), own), 0.001f);
    Step(0.1);
    EXPECT_LT(Apart(Engine::CameraLocalPosition(), own), 0.001f) << "no more frames";
}

TEST_F(StageFlow, CalibrationKeysWorkOnlyWhileThePreviewIsOn) {
    OpenScreen();
    Engine::RaiseKeyInput(kPageUp, false);
    EXPECT_EQ(Logs(), std::vector<std::string>{}) << "before the preview";
    // On a world without ground the preview is on by 5.0 s; the other 0.7 s gives the camera time
    // to be placed before its position is remembered.
    Step(5.7);
    ASSERT_TRUE(PreviewOn());
    const Engine::Vector4 before = Engine::CameraLocalPosition();
    Engine::RaiseKeyInput(kPageUp, true);
    EXPECT_EQ(Logs(), std::vector<std::string>{}) << "a press changes nothing";
    Engine::RaiseKeyInput(kPageUp, false);
    EXPECT_EQ(Logs(), std::vector<std::string>{"preview camera distance=4.10 height=-0.30 yaw=0.0 pitch=0.0"});
    EXPECT_GT(Apart(Engine::CameraLocalPosition(), before), 0.4f) << "re-placed at once";
    // F10 logs the values in force, including the 4.10 just set with Page Up, and shows a message
    // for 3 s saying that the camera settings were written to the log.
    Engine::RaiseKeyInput(kF10, false);
    EXPECT_EQ(Logs().back(), "preview camera defaults distance=4.10 height=-0.30 yaw=0.0 pitch=0.0");
    ASSERT_TRUE(Message());
    EXPECT_EQ(std::string(Message()->message.c_str()), "Настройки камеры записаны в лог");
    EXPECT_FLOAT_EQ(Message()->duration, 3.0f);
    Server("SELECTED|8|Ann|Lee|f|||0|texas|12");
    // Counted after the choice, so that lines logged while leaving the stage do not disturb the
    // comparison.
    const size_t logged = Logs().size();
    Engine::RaiseKeyInput(kPageUp, false);
    EXPECT_EQ(Logs().size(), logged) << "after the preview";
    Engine::RaiseKeyInput(kF9, false);
    ASSERT_EQ(Logs().size(), logged + 1);
    EXPECT_TRUE(Logs().back().starts_with("player at ")) << "the session's own key still heard";
}

}  // namespace
}  // namespace Characters
