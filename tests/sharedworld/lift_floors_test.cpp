// The server's lift floors as the bundle plays them: the hint next to a lift car of a building,
// the F key's list of the building's floors, a pick that fades the screen and puts the player onto
// the floor, and server lists that are no lists.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/doors.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_layers.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/rotations.h"
#include "platform/engine/session_state.h"
#include "platform/engine/worker_raise.h"
#include "tests/sharedworld/lifts_fixture.h"

namespace SharedWorld {
namespace {

const Engine::EntityID kLift{0x3000001};
constexpr int32_t kKeyF = 70;

class LiftFloors : public LiftScripts {
protected:
    Object Floors() { return CallStatic<Object>("Vantorel.World.VantorelLiftFloors", "Get", Game()); }
    void SetFloors(const std::string& packet) { CallMethodVoid(Floors(), "SetFloors", Engine::String(packet)); }
    void CheckNear() { CallMethodVoid(Floors(), "CheckNear"); }
    // The list opens on the key's release, and the short frame afterwards lets the popup attach
    // before the test looks for it.
    void ReleaseF() {
        Engine::RaiseKeyInput(kKeyF, true);
        Engine::RaiseKeyInput(kKeyF, false);
        RunFrames(1, 0.05);
    }
    // The server's floors, and the player next to the lift car, which stands at the origin.
    void NextToTheLift(const std::string& packet) {
        // CheckNear is called directly because the timers are queued and don't run by themselves
        // in these tests.
        SetFloors(packet);
        Engine::PlaceLift(kLift, {0, 0, 0, 1}, 0);
        player_->SetWorldPosition({3, 0, 0, 1});
        CheckNear();
    }
    static bool Visible(const std::string& name) { return Engine::FindVisibleWidget(Engine::CName(name)).Get() != nullptr; }
    // The lift's fades on the HUD layer, which other HUD pieces (the chat) share.
    static std::vector<Engine::Handle<Engine::InkWidget>> Fades() {
        // Returns handles, so a fade in the list outlives its removal from the layer for as long
        // as the caller keeps the list.
        std::vector<Engine::Handle<Engine::InkWidget>> fades;
        for (const auto& child : Engine::HudLayerWindow()->children) {
            if (Engine::NamePool::Text(child->name) == "VantorelLiftFade") fades.push_back(child);
        }
        return fades;
    }
};

// The cases build on one another, since a note is written only when the hint changes. The distance
// runs from the car to the middle of the building's floors: with the player at 7 and the centre at
// 151, the player is 144 m away and the nearer floor 141 m from the car, yet the hint goes.
TEST_F(LiftFloors, TheHintShowsOnlyNextToALiftCarOfABuildingWithin150Metres) {
    Engine::PlaceLift(kLift, {0, 0, 0, 1}, 0);
    const struct {
        float player;
        float centre;
        std::vector<std::string> notes;
    } cases[] = {
        {9, 100, {}},
        {7, 100, {"hint Другие этажи / Лифт"}},
        {7, 149, {}},  // unchanged: still next to the building
        {7, 151, {"hint hidden"}},
        {-7.5f, 140, {"hint Другие этажи / Лифт"}},
    };
    for (const auto& c : cases) {
        // The building's floors lie either side of its centre.
        std::string x1 = std::to_string(c.centre - 10), x2 = std::to_string(c.centre + 10);
        SetFloors("LIFTFLOORS~1|Tower|" + x1 + "|0|10|0|A~2|Tower|" + x2 + "|0|14|0|B");
        player_->SetWorldPosition({c.player, 0, 0, 1});
        // Cleared after the floors and the player are set, so the notes hold only what CheckNear
        // itself changed.
        Recording().Clear();
        CheckNear();
        EXPECT_EQ(Notes(), c.notes) << "player at " << c.player << ", centre at " << c.centre;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LiftFloors, TheListHoldsTheBuildingsFloorsInAPanelSizedForThem) {
    for (int floors : {1, 3}) {
        // A floor of another building comes first in the packet; if it were listed, it would take
        // a row and shift the count.
        std::string packet = "LIFTFLOORS~9|Other|500|0|30|0|Elsewhere";
        for (int i = 0; i < floors; ++i) packet += "~" + std::to_string(i) + "|Tower|0|0|" + std::to_string(4 * i) + "|0|Этаж " + std::to_string(i);
        NextToTheLift(packet);
        ReleaseF();
        std::vector<Engine::Handle<Engine::InkPopup>> popups = Engine::AttachedPopups();
        ASSERT_EQ(popups.size(), 1u) << floors;
        const Engine::InkWidget& panel = *popups[0]->Container().children.at(0).Get();
        // One floor gives 260 + 82 + 120 = 462 and a top margin of 849; three give 626 and 767.
        // The left margin of 1320 is (3840 - 1200) / 2, so the panel is centred on a 3840 by 2160
        // canvas.
        float height = 260 + 82 * floors + 120;
        EXPECT_FLOAT_EQ(panel.size.X, 1200);
        EXPECT_FLOAT_EQ(panel.size.Y, height) << floors;
        EXPECT_FLOAT_EQ(panel.margin.left, 1320);
        EXPECT_FLOAT_EQ(panel.margin.top, (2160 - height) / 2) << floors;
        // Rows are named by their place in the list, counted from 0, not by the floor's number in
        // the packet.
        for (int i = 0; i < floors; ++i) EXPECT_TRUE(Visible("floor" + std::to_string(i))) << i;
        EXPECT_FALSE(Visible("floor" + std::to_string(floors))) << "the other building's floor";
        ReleaseF();
        EXPECT_EQ(Engine::AttachedPopups().size(), 1u) << "one list at a time";
        Engine::ReleaseUiAction("cancel");
        RunFrames(1, 0.05);
        EXPECT_TRUE(Engine::AttachedPopups().empty()) << "closed";
    }
    player_->SetWorldPosition({20, 0, 0, 1});
    // Moving the player is not enough: F goes by the last near check, so it has to run again.
    CheckNear();
    ReleaseF();
    EXPECT_TRUE(Engine::AttachedPopups().empty()) << "away from the lift";
    EXPECT_EQ(Errors(), "");
}

// Timeline after the click: the fade is full at 0.45 s, the teleport comes at 0.5 s and the fade
// is taken off 0.6 s later, at 1.1 s. The frames of 0.05 s let the test look just before and just
// after these moments.
TEST_F(LiftFloors, APickFadesTheScreenThenPutsThePlayerOntoTheFloorBelowItsPosition) {
    Slab(0, 0, 10);
    // The floor's point floats 2 m above its geometry.
    NextToTheLift("LIFTFLOORS~5|Tower|0|0|12|90|Крыша");
    ReleaseF();
    Engine::Handle<Engine::InkWidget> row = Engine::FindVisibleWidget(Engine::CName("floor0"));
    ASSERT_TRUE(row.Get());
    Engine::Click(*row.Get());
    double picked = Engine::CurrentEngineTime().Seconds();
    EXPECT_TRUE(Engine::AttachedPopups().empty());
    ASSERT_EQ(Fades().size(), 1u);
    // The widget belongs to the HUD layer, not to the temporary list, so this reference may be
    // read only until the fade is removed.
    const Engine::InkWidget& fade = *Fades()[0].Get();
    RunFrames(4, 0.05);
    EXPECT_GT(fade.opacity, 0.2f);
    EXPECT_LT(fade.opacity, 1.0f) << "0.2 s into the 0.45 s fade";
    RunFrames(5, 0.05);
    EXPECT_FLOAT_EQ(fade.opacity, 1.0f) << "0.45 s";
    EXPECT_FLOAT_EQ(player_->WorldPosition().Z, 0) << "not before 0.5 s";
    // Eleven frames in all, 0.55 s, which is past the teleport at 0.5 s.
    RunFrames(2, 0.05);
    Engine::Vector4 landed = player_->WorldPosition();
    EXPECT_NEAR(landed.X, 0, 1e-4);
    // The floor's point is at 12 and the slab's top at 10; the player ends 0.1 m above the slab.
    EXPECT_NEAR(landed.Z, 10.1f, 1e-4) << "dropped onto the slab";
    EXPECT_NEAR(Engine::QuaternionToEulerAngles(player_->WorldOrientation()).Yaw, 90, 1e-3);
    std::vector<std::string> sounds = Engine::PlayedSoundEvents();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Button.OnPress"), sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "dev_doors_hidden_stop"), sounds.end());
    std::vector<std::string> logs = Logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "[lift] lift floor #5 Крыша"), logs.end());
    // 0.6 s after the teleport at 0.5 s.
    while (Engine::CurrentEngineTime().Seconds() - picked < 1.05) RunFrames(1, 0.05);
    EXPECT_EQ(Fades().size(), 1u);
    // At least 1.15 s after the click, so the removal at 1.1 s is due.
    RunFrames(2, 0.05);
    EXPECT_TRUE(Fades().empty());
    ReleaseF();
    EXPECT_EQ(Engine::AttachedPopups().size(), 1u) << "no longer busy";
    EXPECT_EQ(Errors(), "");
}

TEST_F(LiftFloors, TheNearCheckTicksEveryQuarterSecondWhileThereAreFloors) {
    std::vector<float> delays;
    for (const char* packet : {"LIFTFLOORS", "LIFTFLOORS~1|Tower|0|0|4|90|A", "LIFTFLOORS~2|Tower|0|0|8|90|B"}) {
        SetFloors(packet);
        for (float delay : ScriptFace::QueuedLaterDelays()) delays.push_back(delay);
        // Dropping the callback does not tell the scripts, which still count the tick as running.
        // That is why the third packet queues no second one.
        ScriptFace::DropQueuedLater();
    }
    EXPECT_EQ(delays, std::vector<float>{0.25f}) << "none without floors, one running tick";
    // Stands in for the dropped callback; with floors present it queues the next tick.
    CallMethodVoid(Floors(), "Tick");
    EXPECT_EQ(ScriptFace::QueuedLaterDelays(), std::vector<float>{0.25f});
    SetFloors("LIFTFLOORS");
    // The queue is emptied before its callbacks run, so a tick that queued itself again would
    // still show up in the check below.
    ScriptFace::RunQueuedLater();
    EXPECT_TRUE(ScriptFace::QueuedLaterDelays().empty()) << "the floors are gone";
    EXPECT_EQ(Errors(), "");
}

TEST_F(LiftFloors, ALiftCarStreamedOnAWorkerIsTakenOnTheGameThread) {
    SetFloors("LIFTFLOORS~1|Tower|100|0|10|0|A");
    // Drops the near check's tick, so that what runs later is only what the streaming events
    // queued.
    ScriptFace::DropQueuedLater();
    player_->SetWorldPosition({3, 0, 0, 1});
    Engine::Handle<Engine::Entity> lift = Engine::PlaceLift(kLift, {0, 0, 0, 1}, 0);
    const struct {
        Engine::GameMethod streamed;
        std::vector<std::string> before;
        std::vector<std::string> after;
    } cases[] = {
        {Engine::GameMethod::EntityDetached, {"hint Другие этажи / Лифт"}, {"hint hidden"}},
        {Engine::GameMethod::EntityAttached, {}, {"hint Другие этажи / Лифт"}},
    };
    // The order matters: the first case shows the hint and then hides it, and the second starts
    // from that hidden hint. On the worker nothing is taken over yet, so the near check still sees
    // the old state until the queue runs on the test's thread.
    for (const auto& c : cases) {
        Recording().Clear();
        ASSERT_TRUE(Engine::RaiseGameMethodOnWorker(c.streamed, lift.Get()));
        CheckNear();
        EXPECT_EQ(Notes(), c.before) << "on the worker";
        Recording().Clear();
        ScriptFace::RunQueuedLater();
        CheckNear();
        EXPECT_EQ(Notes(), c.after) << "on the game thread";
    }
    EXPECT_EQ(Errors(), "");
}

// A record needs seven fields, with numbers for the id, position and yaw; the building and the
// floor's name may be empty. A broken record is left out alone, so the whole one before it still
// counts.
TEST_F(LiftFloors, AListWithoutWholeRecordsHoldsNoFloors) {
    const struct {
        const char* packet;
        int floors;
    } cases[] = {
        {"LIFTFLOORS", 0},
        {"LIFTFLOORS~", 0},
        {"LIFTFLOORS~~~", 0},
        {"LIFTFLOORS~1|Tower|0|0|4|90", 0},
        {"LIFTFLOORS~x|Tower|0|0|4|90|A", 0},
        {"LIFTFLOORS~1|Tower||0|4|90|A", 0},
        {"LIFTFLOORS~1|Tower|0|0|4.5.1|90|A", 0},
        {"LIFTFLOORS~1|Tower|0|0|-4|ninety|A", 0},
        {"LIFTFLOORS~1|Tower|0|0|4|90|A~2|Tower|0|0", 1},
        {"LIFTFLOORS~1||0|0|4|90|", 1},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        SetFloors(c.packet);
        EXPECT_EQ(Logs(), std::vector<std::string>{"[lift] lift floors " + std::to_string(c.floors)}) << c.packet;
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SharedWorld
