// The own pose: it tells the server, plays on the own body in the device's workspot and in third
// person, and ends on a movement key after 0.4 s, on leaving its place, or when asked; the page's
// pose strip opens with the poses and counts as closed once it lost the focus for 1 s.
#include <functional>

#include "platform/engine/input_callbacks.h"
#include "tests/thirdperson/emote_fixture.h"

namespace ThirdPerson {
namespace {

constexpr int32_t kKeyW = 87;

class LocalEmotes : public EmoteScripts {
protected:
    void SetUp() override {
        EmoteScripts::SetUp();
        // Comes after the base SetUp, which loads the scripts, so that calls made while loading
        // are not taken for those of a test.
        Recording().Clear();
    }

    // The own pose, 3 steps on: its device spawned, the body in the workspot.
    void Pose(const std::string& id) {
        PlayLocal(id);
        // Three steps are 0.3 s, and they count towards the pose's age in the tests with time
        // limits.
        Ticks(3);
    }
    bool HasLog(const std::string& line) {
        std::vector<std::string> logs = Logs();
        return std::find(logs.begin(), logs.end(), line) != logs.end();
    }
    // What reached the camera's probes.
    std::vector<std::string> CameraNotes() {
        std::vector<std::string> notes;
        for (const std::string& note : Notes()) {
            // Keeps the order of the notes, since the tests compare the whole sequence; notes of
            // other probes are left out.
            if (note.starts_with("camera ") || note.starts_with("pose view ")) notes.push_back(note);
        }
        return notes;
    }
    void PressKey(int32_t key) {
        // Both events are raised with no step between them, so the key is never held over a step.
        Engine::RaiseKeyInput(key, true);
        Engine::RaiseKeyInput(key, false);
    }
};

TEST_F(LocalEmotes, ThePoseTellsTheServerPlaysOnTheOwnBodyAndEndsWhenAsked) {
    // Three ways to start and stop the same pose. They must leave the same traces, including the
    // two commands to the server, and an empty id after "EMOTESELF|" has to end the pose just as
    // "stop" does.
    const struct {
        std::function<void()> start;
        std::function<void()> stop;
        const char* how;
    } cases[] = {
        {[this] { PlayLocal("dance"); }, [this] { StopLocal(true); }, "the menu"},
        {[this] { Packet("EMOTESELF|dance"); }, [this] { Packet("EMOTESELF|stop"); }, "staff texts"},
        {[this] { Packet("EMOTESELF|dance"); }, [this] { Packet("EMOTESELF|"); }, "an empty id"},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        c.start();
        // The pose counts as current at once, before any step; its device and the body's place in
        // it are checked only after the three steps.
        EXPECT_EQ(CurrentLocal(), "dance") << c.how;
        Ticks(3);
        ASSERT_EQ(Devices().size(), 1u) << c.how;
        EXPECT_EQ(HeldBy(kPlayer), Devices()[0]->entityId.hash) << c.how;
        EXPECT_TRUE(HasLog("[emote] local dance")) << c.how;
        EXPECT_TRUE(HasLog("[emote] playing dance on the own body")) << c.how;
        c.stop();
        // No step runs between the stop and these checks: the command, the removed device and the
        // freed body must all be there when the call returns.
        EXPECT_EQ(Sent(), (std::vector<std::string>{"CMD|/emote dance", "CMD|/emote stop"})) << c.how;
        EXPECT_EQ(CurrentLocal(), "") << c.how;
        EXPECT_TRUE(Devices().empty()) << c.how;
        EXPECT_EQ(HeldBy(kPlayer), 0u) << c.how;
    }
    Recording().Clear();
    // An unknown id starts nothing, so even a stop that asks to notify the server sends no line.
    PlayLocal("nosuch");
    StopLocal(true);
    EXPECT_TRUE(Sent().empty()) << "no pose, nothing to tell";
    Program("TestChatPlaying", ScriptVM::Answer::Value(false));
    PlayLocal("dance");
    EXPECT_TRUE(Sent().empty()) << "no character played";
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalEmotes, AMovementKeyEndsThePoseOnlyOnceItRanFor0_4Seconds) {
    // The first row presses W too early, the last presses a key that does not count as movement;
    // the rows between them end the pose.
    const struct {
        int32_t key;
        double at;
        bool stops;
    } cases[] = {
        {kKeyW, 0.2, false}, {kKeyW, 0.5, true}, {65, 0.5, true}, {83, 0.5, true}, {68, 0.5, true},
        {32, 0.5, true},     {67, 0.5, true},    {1, 0.5, true},  {2, 0.5, true},  {70, 0.5, false},
    };
    for (const auto& c : cases) {
        // Taken before the pose starts, so that the time since then is the pose's age.
        double started = Now();
        PlayLocal("wait");
        // With steps of 0.1 s, 0.2 means two steps and 0.5 means five; the small slack in
        // TicksUntil keeps rounding from adding another.
        TicksUntil(started, c.at);
        Recording().Clear();
        PressKey(c.key);
        // For the early press these two steps bring the pose to 0.4 s, and it must still be
        // running then.
        Ticks(2);
        EXPECT_EQ(CurrentLocal(), c.stops ? "" : "wait") << "key " << c.key << " at " << c.at;
        EXPECT_EQ(Sent(), c.stops ? std::vector<std::string>{"CMD|/emote stop"} : std::vector<std::string>{}) << c.key;
        // Ends the pose that the first and last rows leave running, so that the next row starts
        // with none; after the other rows there is nothing to end.
        StopLocal(false);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalEmotes, ThirdPersonComesOnForThePoseAndGoesOffAfterItOnlyWhenThePoseSwitchedItOn) {
    // The notes must match in full and in order. When third person was on before, neither "camera
    // enable" nor "camera disable" may appear: the pose leaves the camera as it found it. The 30.0
    // is the player's yaw, kPlayerYaw.
    const struct {
        bool wasOn;
        bool comesOnAtOnce;
        std::vector<std::string> notes;
    } cases[] = {
        {false, true, {"camera enable", "pose view on 30.0", "pose view off", "camera disable pose ended"}},
        {true, true, {"pose view on 30.0", "pose view off"}},
        // The camera comes on a little later, before the body enters the workspot.
        {false, false, {"camera enable", "pose view on 30.0", "pose view off", "camera disable pose ended"}},
    };
    for (const auto& c : cases) {
        CallGlobalVoid("Vantorel.Tests.TestSetThirdPerson", c.wasOn);
        // The answer tells the scripts whether the camera came on with the call itself; false
        // stands for a camera that follows later.
        Program("TestCameraComesOn", ScriptVM::Answer::Value(c.comesOnAtOnce));
        Recording().Clear();
        PlayLocal("think");
        // Switched on before the first step, so the pose finds third person on by the time the
        // body is to enter the workspot.
        if (!c.comesOnAtOnce) CallGlobalVoid("Vantorel.Tests.TestSetThirdPerson", true);
        Ticks(3);
        StopLocal(true);
        EXPECT_EQ(CameraNotes(), c.notes) << "on before: " << c.wasOn << ", at once: " << c.comesOnAtOnce;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalEmotes, ThePoseEndsWhenThePlayerWalksMoreThan1_5MetresOffItsPlaceAfterASecond) {
    Pose("lean");
    // The pose is 0.3 s old here and 0.4 s after the next step, so 3 m off is still allowed.
    player_->SetWorldPosition({3, 0, 0, 1});
    Tick();
    EXPECT_EQ(CurrentLocal(), "lean") << "not within the first second";
    // The player has to be back before the first second is over, or the pose would end during the
    // ten steps that follow.
    player_->SetWorldPosition({0, 0, 0, 1});
    Ticks(10);
    // The pose is now 1.4 s old and the distance counts; 1.4 m is just within the 1.5 m.
    player_->SetWorldPosition({1.4f, 0, 0, 1});
    Tick();
    EXPECT_EQ(CurrentLocal(), "lean");
    Recording().Clear();
    // Neither axis passes 1.5 m alone, but together they do: the root of 1.44 + 1.00 is about 1.56
    // m.
    player_->SetWorldPosition({1.2f, 1.0f, 0, 1});
    Tick();
    EXPECT_EQ(CurrentLocal(), "");
    EXPECT_TRUE(HasLog("[emote] the player left the pose place, pose dropped"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"CMD|/emote stop"});
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalEmotes, TheDoubleBodyPlaysTheSamePoseInADeviceOfItsOwn) {
    // Stands in for the double's body; it has an empty network id, unlike the copies of remote
    // players.
    Engine::Handle<Engine::Entity> double_ = SpawnCopy("", {0.5f, 0, 0, 1});
    Pose("clap");
    EXPECT_EQ(Devices().size(), 1u) << "no double shown yet";
    // The double appears while the pose is already running, and must still get a device within the
    // next three steps.
    CallGlobalVoid("Vantorel.Tests.TestShowPoseDouble", Object(double_.Get()));
    Ticks(3);
    ASSERT_EQ(Devices().size(), 2u);
    EXPECT_NE(HeldBy(double_->entityId), 0u);
    EXPECT_NE(HeldBy(double_->entityId), HeldBy(kPlayer));
    // Starts a second pose without stopping the first. Both bodies change over, so two devices are
    // right and four would mean that the old ones stayed.
    Pose("cheer");
    Ticks(3);
    EXPECT_EQ(Devices().size(), 2u) << "the old pose's devices are gone";
    StopLocal(true);
    EXPECT_TRUE(Devices().empty());
    EXPECT_FALSE(PlayOf("double"));
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalEmotes, ThePageOpensWithThePosesAndCountsAsClosedOnceItLostTheFocusForASecond) {
    // With the page ready, OpenMenu goes to the page instead of the ink menu.
    Program("VantorelUI_IsReady", ScriptVM::Answer::Value(true));
    Pose("dance");
    CallMethodVoid(emotes_, "SetLastGroup", 2);
    Recording().Clear();
    // Taken before the page opens, as the time without focus is measured from there.
    double opened = Now();
    CallMethodVoid(emotes_, "OpenMenu");
    std::vector<ScriptVM::RecordedCall> emits = CallsOf("VantorelUI_Emit");
    ASSERT_EQ(emits.size(), 1u);
    EXPECT_EQ(emits[0].arguments[0], "emotes:open");
    // The second argument is JSON as text, so it is parsed before its fields are compared.
    nlohmann::json data = nlohmann::json::parse(emits[0].arguments[1].get<std::string>());
    EXPECT_EQ(data["key"], 89);
    EXPECT_EQ(data["group"], 2);
    EXPECT_EQ(data["current"], "dance");
    EXPECT_EQ(data["groups"], nlohmann::json::parse(R"(["Позы","Сесть","Танцы","Жесты","Эмоции"])"));
    // An item is the pose's id, its label and the index of its group, 0 to 4, in "groups"; the 33
    // items end at index 32.
    ASSERT_EQ(data["items"].size(), 33u);
    EXPECT_EQ(data["items"][0], nlohmann::json::parse(R"(["armscrossed","Руки на груди",0])"));
    EXPECT_EQ(data["items"][32], nlohmann::json::parse(R"(["arrested","Лечь лицом вниз",4])"));
    EXPECT_EQ(FirstArguments("VantorelUI_SetFocus"), std::vector<nlohmann::json>{true});

    // Nothing reports for the page in this test, so it counts as without focus from the start:
    // still open at 0.9 s, closed by 1.2 s.
    TicksUntil(opened, 0.9);
    EXPECT_EQ(CallsOf("VantorelUI_Emit").size(), 1u) << "the page may still report";
    TicksUntil(opened, 1.2);
    ASSERT_EQ(CallsOf("VantorelUI_Emit").size(), 2u);
    EXPECT_EQ(CallsOf("VantorelUI_Emit")[1].arguments[0], "emotes:close");

    // Closed, the page's picks count no more; its group is still remembered.
    Recording().Clear();
    CallMethodVoid(emotes_, "OnWeb", Engine::String("emotes:play"), Engine::String("sit"));
    CallMethodVoid(emotes_, "OnWeb", Engine::String("emotes:group"), Engine::String("4"));
    // Groups end at 4, and "1x" is not a whole number; both are refused and the 4 from before
    // stays.
    CallMethodVoid(emotes_, "OnWeb", Engine::String("emotes:group"), Engine::String("5"));
    CallMethodVoid(emotes_, "OnWeb", Engine::String("emotes:group"), Engine::String("1x"));
    EXPECT_EQ(CurrentLocal(), "dance");
    EXPECT_EQ(CallMethod<int32_t>(emotes_, "LastGroup"), 4);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Errors(), "");
}

TEST_F(LocalEmotes, YOpensThePageWhoseEventsPlayStopAndCloseIt) {
    Program("VantorelUI_IsReady", ScriptVM::Answer::Value(true));
    // The rows build on each other: the stop needs the "sit" pose of the first row, and the close
    // comes when no pose is left, so it has nothing to send.
    const struct {
        const char* event;
        const char* payload;
        std::vector<std::string> sent;
        const char* pose;
    } cases[] = {
        {"emotes:play", "sit", {"CMD|/emote sit"}, "sit"},
        {"emotes:stop", "", {"CMD|/emote stop"}, ""},
        {"emotes:close", "", {}, ""},
    };
    for (const auto& c : cases) {
        Tick();
        TicksUntil(Now(), 0.3);  // the page's last report was at least 0.3 s ago
        // Cleared in each round, so the counts below start from this opening of the page.
        Recording().Clear();
        PressKey(89);
        ASSERT_EQ(CallsOf("VantorelUI_Emit").size(), 1u) << c.event;
        PressKey(89);
        EXPECT_EQ(CallsOf("VantorelUI_Emit").size(), 1u) << "open already";
        CallMethodVoid(emotes_, "OnWeb", Engine::String(c.event), Engine::String(c.payload));
        // The focus is taken once and given back once for all three events, so playing and
        // stopping close the page as well.
        EXPECT_EQ(FirstArguments("VantorelUI_SetFocus"), (std::vector<nlohmann::json>{true, false})) << c.event;
        EXPECT_EQ(Sent(), c.sent) << c.event;
        EXPECT_EQ(CurrentLocal(), c.pose) << c.event;
        // Pressed with no time passed since the page closed; the wait at the start of the next
        // round is what lets Y open it again.
        PressKey(89);
        EXPECT_EQ(CallsOf("VantorelUI_Emit").size(), 1u) << "the key the page let go of does not open it again at once";
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ThirdPerson
