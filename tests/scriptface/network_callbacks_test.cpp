// The by-name methods of the network game system as the bundle's scripts give them: the ticks'
// orders, the character lines' routing, the timer, spawning, moves and the health of copies.
#include "platform/engine/ai_controller.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/body_switches.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/game_world.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/memory.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/script_world_api.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/world.h"
#include "platform/engine/tweak_db.h"
#include "tests/scriptface/bundle_fixture.h"

namespace ScriptFace {
namespace {

using ScriptVM::Answer;

// The id each puppet from Copy gets. Health and god modes are looked up by it, so a test that
// needs a second copy has to give that one another id.
const Engine::EntityID kCopy{0x1234567};

float HealthOf(Engine::EntityID entity) { return Engine::StatPoolPercent(entity, Engine::StatPool::Health); }

// The cast is unchecked and the handle is dereferenced, so pass a puppet that exists; the same
// holds for PositionOf with an entity.
bool IsDead(const Engine::Handle<Engine::IScriptable>& puppet) { return static_cast<Engine::Puppet*>(puppet.Get())->dead; }

Engine::Vector4 PositionOf(const Engine::Handle<Engine::IScriptable>& entity) {
    return static_cast<Engine::Entity*>(entity.Get())->WorldPosition();
}

// The engine's state of a command the scripts returned; NotExecuting for none.
Engine::AICommandState StateOf(const Engine::Handle<Engine::IScriptable>& command) {
    // A null handle and an object that is no AI command both come out null here, so the tests can
    // ask for the state without first looking whether a command was returned.
    auto* engineCommand = dynamic_cast<Engine::AICommand*>(command.Get());
    return engineCommand ? Engine::StateOf(*engineCommand) : Engine::AICommandState::NotExecuting;
}

class NetworkCallbacks : public BundleScripts {
protected:
    // A living copy standing at the position, with its animation graph.
    Engine::Handle<Engine::IScriptable> Copy(Engine::Vector4 at) {
        // The copy is not added to the world's entities here; the tests hand it to the scripts'
        // methods directly.
        Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
        npc->entityId = kCopy;
        npc->SetWorldPosition(at);
        Engine::AddLocomotion(*npc.Get());
        return Engine::Handle<Engine::IScriptable>(npc.Get());
    }
    std::vector<std::string> NotesBeginning(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& note : Notes()) {
            if (note.starts_with(prefix)) found.push_back(note);
        }
        return found;
    }
};

// Compares the complete list of notes, so a feature that is missing, runs twice or changes its
// place fails the test. The features that note a time must get the tick's own 0.25.
TEST_F(NetworkCallbacks, TheFrameTickRunsEachFeatureInItsOrder) {
    Load();
    CallNetVoid("OnFrameTick", 0.25f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"acts watch", "bench frame 0.25", "fall frame 0.25", "camera delta 0.25",
                                                 "camera frame", "weapons frame", "worn frame 0.25", "aim frame 0.25"}));
    EXPECT_EQ(Errors(), "");
}

TEST_F(NetworkCallbacks, TheSyncTickSweepsOnlyInASessionThenSyncsAndChecksTheRemovedEntities) {
    Load();
    CallNetVoid("OnSyncTick");
    EXPECT_EQ(Notes(), (std::vector<std::string>{"quiet sweep", "sync tick", "gone check"}));
    // Clears the first tick's notes, so the second list shows what a tick outside a session does
    // by itself: the same two steps without the sweep.
    Recording().Clear();
    Program("VantorelMP_IsActive", Answer::Value(false));
    CallNetVoid("OnSyncTick");
    EXPECT_EQ(Notes(), (std::vector<std::string>{"sync tick", "gone check"}));
}

TEST_F(NetworkCallbacks, CharacterLinesGoToTheBenchTheInventoryOrTheCharacterSystem) {
    Load();
    // The prefix has to match up to and including the bar and in capitals: "TESTING|x" and "inv|x"
    // look close, but go to the character system like any line without a known prefix.
    const std::pair<std::string, std::string> cases[] = {
        {"TEST|walk|3", "bench command TEST|walk|3"},
        {"INV|FULL|[]", "inventory INV|FULL|[]"},
        {"CHARS|[]", "characters CHARS|[]"},
        {"TESTING|x", "characters TESTING|x"},
        {"inv|x", "characters inv|x"},
    };
    for (const auto& [line, note] : cases) {
        Recording().Clear();
        CallNetVoid("OnCharacterPacket", std::string(line));
        EXPECT_EQ(Notes(), std::vector<std::string>{note}) << line;
    }
    Recording().Clear();
    // Sync lines come in through a method of their own and reach the sync code whole, prefix
    // included.
    CallNetVoid("OnSyncPacket", std::string("PROFILE|7|f"));
    EXPECT_EQ(Notes(), std::vector<std::string>{"sync line PROFILE|7|f"});
}

TEST_F(NetworkCallbacks, TheFatalScreenIsNotOpenBeforeItsPopupAttached) {
    Load();
    EXPECT_FALSE(CallNet<bool>("OnFatalDisconnect", std::string("@lost")));
}

// In a session the timer is handed to RunLater, which is only recorded here and so never fires.
// Without a session or without the network system, the delay system has to run it.
TEST_F(NetworkCallbacks, LaterGoesThroughThePluginInASessionElseThroughTheDelaySystem) {
    Load();
    CallGlobalVoid("Vantorel.Tests.TestLater", 0.5f);
    auto later = CallsOf("NetworkGameSystem.RunLater");
    ASSERT_EQ(later.size(), 1u);
    EXPECT_FLOAT_EQ(later[0].arguments[1].get<float>(), 0.5f);
    // 20 frames of 0.05 s make 1 s, twice the delay, so a timer that was also started in the delay
    // system would have left its note by now.
    RunFrames(20, 0.05);
    EXPECT_TRUE(Notes().empty()) << "the plug-in runs it, not the delay system";

    // One condition fails at a time, which shows that each alone is enough for the fallback.
    const struct {
        bool active;
        bool network;
    } fallbacks[] = {{false, true}, {true, false}};
    for (const auto& f : fallbacks) {
        Recording().Clear();
        Program("VantorelMP_IsActive", Answer::Value(f.active));
        SetNetworkPresent(f.network);
        CallGlobalVoid("Vantorel.Tests.TestLater", 0.5f);
        // Nine frames are 0.45 s, just short of the delay of 0.5 s; the tenth reaches it.
        RunFrames(9, 0.05);
        EXPECT_TRUE(Notes().empty());
        RunFrames(1, 0.05);
        EXPECT_EQ(Notes(), std::vector<std::string>{"timer ran"}) << f.active << f.network;
        EXPECT_TRUE(CallsOf("NetworkGameSystem.RunLater").empty());
    }
}

// The modes "look" and "parts" ask for a description of the character and fall back to the crowd
// record when there is none. "npc" and "plain" ask for nothing and take the entity's record.
TEST_F(NetworkCallbacks, SpawnSpecsFollowTheAvatarModeAndSpawnTheirRecord) {
    Load();
    Engine::TweakDBID entity = Engine::TweakDBIdOf("Character.Panam");
    Engine::TweakDBID crowd = Engine::TweakDBIdOf("Character.CitizenRichMaleCasual");
    Engine::Vector4 at{12.0f, 3.0f, 1.0f, 1.0f};
    Engine::Quaternion facing{0, 0, 0, 1};
    // The part of the note that is the same in each case. x is the position's 12 and r the last
    // component of the facing, so both are seen to reach the spec.
    const std::string common = " always=true state=false spawn=false tags=true x=12.0 r=1.0";
    const Engine::TweakDBID none{0};  // the test's look descriptions name no record: nothing to spawn here
    const struct {
        std::string mode;
        bool hasSpec;
        std::vector<std::string> notes;
        Engine::TweakDBID spawned;
    } cases[] = {
        {"look", true, {"look description 7", "spawn appearance=look entity=false crowd=false" + common}, none},
        {"look", false, {"look description 7", "spawn appearance=None entity=false crowd=true" + common}, crowd},
        {"parts", true, {"avatar description 7", "spawn appearance=avatar entity=false crowd=false" + common}, none},
        {"parts", false, {"avatar description 7", "spawn appearance=None entity=false crowd=true" + common}, crowd},
        {"npc", true, {"spawn appearance=None entity=true crowd=false" + common}, entity},
        {"plain", false, {"spawn appearance=None entity=true crowd=false" + common}, entity},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        Program("NetworkGameSystem.AvatarMode", Answer::Value(c.mode));
        Program("TestHasSpec", Answer::Value(c.hasSpec));
        Engine::EntityID id = CallNet<Engine::EntityID>("SpawnRemoteEntity", std::string("7"), entity, crowd, at, facing);
        EXPECT_EQ(Notes(), c.notes) << c.mode << " " << c.hasSpec;
        Engine::Handle<Engine::Entity> spawned = Engine::FindWorldEntity(id);
        // Where the spec names no record nothing can be spawned, and the id must come back as 0
        // rather than name an entity that does not exist.
        if (c.spawned == none) {
            EXPECT_EQ(id.hash, 0u) << c.mode;
            continue;
        }
        ASSERT_TRUE(spawned) << c.mode;
        EXPECT_EQ(spawned->record, c.spawned) << c.mode;
        EXPECT_NE(dynamic_cast<Engine::NPCPuppet*>(spawned.Get()), nullptr) << c.mode;
        EXPECT_FLOAT_EQ(spawned->WorldPosition().X, 12.0f) << c.mode;
        // The entity can be found by its id right after the call but attaches only with a step of
        // the world, so code that needs it attached has to wait.
        EXPECT_FALSE(spawned->IsAttached()) << "attached some frames later: " << c.mode;
        Engine::StepWorld(1.0f / 60);
        EXPECT_TRUE(spawned->IsAttached()) << c.mode;
    }
    EXPECT_EQ(Errors(), "");
}

// The puppet stands at the origin and the target lies on the X axis, so the distance is also the x
// of the command. The rows sit on both sides of the limits: 12 m is still walked and 12.5 m is
// not; an idle copy stays at 0.5 m and moves at 0.7 m, while a running one moves at 0.5 m too.
TEST_F(NetworkCallbacks, ACopyWalksByAIOnlyWhenTheMoveIsWorthIt) {
    Load();
    const struct {
        std::string what;
        float distance;
        int32_t moveClass;
        bool dead;
        bool hasAI;
        std::string move;  // "none" or the command: type 0 walk, 1 run, 2 sprint
    } cases[] = {
        {"too far", 12.5f, 2, false, true, "none"},
        {"idle and near", 0.5f, 0, false, true, "none"},
        {"idle, a little away", 0.7f, 0, false, true, "type 0 stop=true start=false nav=false near=0.1 x=0.7"},
        {"walking", 3.0f, 1, false, true, "type 0 stop=false start=false nav=false near=0.1 x=3.0"},
        {"running near", 0.5f, 2, false, true, "type 1 stop=false start=false nav=false near=0.1 x=0.5"},
        {"sprinting", 12.0f, 3, false, true, "type 2 stop=false start=false nav=false near=0.1 x=12.0"},
        {"beyond sprinting", 5.0f, 7, false, true, "type 2 stop=false start=false nav=false near=0.1 x=5.0"},
        {"dead", 3.0f, 2, true, true, "none"},
        {"without AI (the local player)", 3.0f, 2, false, false, "none"},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        // The engine's calls are kept apart from the recorded ones and need their own clearing;
        // otherwise the count of forced ticks below would add up over the cases.
        ClearEngineCalls();
        // The kind of puppet decides whether there is AI to command: an NPC has it, the player's
        // puppet has not. Both are converted to the same handle type, which the conditional needs.
        Engine::Handle<Engine::Puppet> puppet = c.hasAI ? Engine::Handle<Engine::Puppet>(Engine::MakeHandle<Engine::NPCPuppet>())
                                                        : Engine::Handle<Engine::Puppet>(Engine::MakeHandle<Engine::PlayerPuppet>());
        puppet->entityId = kCopy;
        puppet->dead = c.dead;
        auto command = CallNet<Engine::Handle<Engine::IScriptable>>("MoveRemotePuppet", Engine::Handle<Engine::IScriptable>(puppet.Get()),
                                                                    Engine::Vector4{c.distance, 0, 0, 1}, 90.0f, c.moveClass);
        EXPECT_EQ(CallGlobal<std::string>("Vantorel.Tests.TestMoveText", command), c.move) << c.what;
        bool sent = c.move != "none";
        EXPECT_EQ(StateOf(command), sent ? Engine::AICommandState::Executing : Engine::AICommandState::NotExecuting) << c.what;
        // A command that was sent also forces the puppet's tick for the next frame, once; without
        // a command nothing is forced.
        EXPECT_EQ(EngineCallsOf("ForceTickNextFrame").size(), sent ? 1u : 0u) << c.what;
    }
    // A null puppet is accepted as well: no command comes back and no script error is raised.
    Engine::Handle<Engine::IScriptable> nothing;
    EXPECT_EQ(CallGlobal<std::string>("Vantorel.Tests.TestMoveText",
                                      CallNet<Engine::Handle<Engine::IScriptable>>("MoveRemotePuppet", nothing,
                                                                                   Engine::Vector4{1, 0, 0, 1}, 0.0f, 2)),
              "none");
    EXPECT_EQ(Errors(), "");
}

TEST_F(NetworkCallbacks, ACopysAICommandWalksItUntilArrivalOrUntilStopped) {
    Load();
    auto copy = Copy({0, 0, 0, 1});
    auto run = CallNet<Engine::Handle<Engine::IScriptable>>("MoveRemotePuppet", copy, Engine::Vector4{3, 0, 0, 1}, 0.0f, 2);
    // A quarter of a second at 4 m/s is 1 m of the 3 m, so the command is still under way when it
    // is stopped. The second step then shows that cancelling holds the copy at x = 1.
    Engine::StepAICommands(0.25f);
    EXPECT_NEAR(PositionOf(copy).X, 1.0f, 1e-4) << "running: 4 m/s";
    CallNetVoid("StopAICommand", copy, run);
    EXPECT_EQ(StateOf(run), Engine::AICommandState::Cancelled);
    Engine::StepAICommands(0.25f);
    EXPECT_NEAR(PositionOf(copy).X, 1.0f, 1e-4) << "stopped";

    // The walk starts where the run was stopped, so 1 m is left. It counts as arrived within 0.1 m
    // of the target, which is why the position below gets that much tolerance.
    auto walk = CallNet<Engine::Handle<Engine::IScriptable>>("MoveRemotePuppet", copy, Engine::Vector4{2, 0, 0, 1}, 0.0f, 1);
    for (int i = 0; i < 4; ++i) Engine::StepAICommands(0.25f);
    EXPECT_EQ(StateOf(walk), Engine::AICommandState::Success);
    EXPECT_NEAR(PositionOf(copy).X, 2.0f, 0.1f);
    CallNetVoid("StopAICommand", copy, walk);
    EXPECT_EQ(StateOf(walk), Engine::AICommandState::Success) << "a command that arrived stays arrived";

    // A teleport comes back as a command too, but one that has already succeeded, with no step of
    // the AI in between.
    auto teleport = CallNet<Engine::Handle<Engine::IScriptable>>("TeleportPuppet", copy, Engine::Vector4{7, 8, 9, 1}, 90.0f);
    EXPECT_EQ(StateOf(teleport), Engine::AICommandState::Success);
    EXPECT_EQ(PositionOf(copy).Y, 8.0f);
    EXPECT_NEAR(Engine::QuaternionToEulerAngles(static_cast<Engine::Entity*>(copy.Get())->WorldOrientation()).Yaw, 90.0f, 1e-3);
    EXPECT_TRUE(static_cast<Engine::Puppet*>(copy.Get())->switchedOff & Engine::kBodyCollision) << "its collision off";
    // One each for the run, the walk and the teleport; the two stops force none.
    EXPECT_EQ(EngineCallsOf("ForceTickNextFrame").size(), 3u);
    EXPECT_EQ(Errors(), "");
}

// Each step starts from the health the step before it left, so the order of the rows matters. The
// size of the drop chooses the reaction: 5 points give a twitch with a pause of 0.6, 0.4 points
// give nothing, and 14.6 points give an impact with a pause of 1.2.
TEST_F(NetworkCallbacks, ACopysHealthFallPlaysAHitAndItsPoolFollowsTheServer) {
    SetKnob("copy_down_kill", 0);
    Load();
    auto copy = Copy({0, 0, 0, 1});
    Program("GameInstance.GetGodModeSystem", Answer::Object());
    Program("TestSwinging", Answer::Value(false));
    const struct {
        std::string what;
        float health;
        bool dead;
        std::vector<std::string> notes;
        std::vector<float> pauses;
        float pool;  // the copy's health pool afterwards
    } steps[] = {
        {"100 to 95: a twitch", 95, false, {"hit type 1 intensity 1 part 1"}, {0.6f}, 95},
        {"95 to 94.6: too small to show", 94.6f, false, {}, {}, 94.6f},
        {"94.6 to 80: an impact", 80, false, {"hit type 2 intensity 1 part 1"}, {1.2f}, 80},
        {"a rise shows nothing", 100, false, {}, {}, 100},
        {"at least 1 while alive", 0.2f, false, {"hit type 2 intensity 1 part 1"}, {1.2f}, 1},
        {"dead: the guard keeps it down", 0, true, {}, {}, 1},
    };
    for (const auto& s : steps) {
        Recording().Clear();
        CallNetVoid("ApplyRemoteHealth", copy, s.health, 100.0f, s.dead);
        EXPECT_EQ(Notes(), s.notes) << s.what;
        std::vector<float> pauses;
        for (const auto& call : CallsOf("NetworkGameSystem.LayerPause")) pauses.push_back(call.arguments[1].get<float>());
        EXPECT_EQ(pauses, s.pauses) << s.what;
        EXPECT_NEAR(HealthOf(kCopy), s.pool, 1e-4) << s.what;
        EXPECT_FALSE(IsDead(copy)) << s.what;
    }
    // The engine's calls were not cleared between the steps, so this goes through the requests of
    // all of them. Argument 1 is the pool and argument 4 says that the value is a per cent.
    for (const nlohmann::json& arguments : EngineCallsOf("RequestSettingStatPoolValue")) {
        EXPECT_EQ(arguments[1], "Health");
        EXPECT_EQ(arguments[4], true) << "a per cent";
    }
    // After a death the next health starts from 0: a rise, no hit.
    Recording().Clear();
    // Had the death put the last health back to 100, the fall to 50 would play an impact here.
    CallNetVoid("ApplyRemoteHealth", copy, 50.0f, 100.0f, false);
    EXPECT_TRUE(Notes().empty());
    // Each copy keeps its own last health: another one starts from 100.
    Engine::Handle<Engine::NPCPuppet> other = Engine::MakeHandle<Engine::NPCPuppet>();
    other->entityId = {0x7654321};
    Engine::AddLocomotion(*other.Get());
    // A fall from 100 to 95 is a twitch. Measured against the first copy's 50 it would be a rise
    // and leave no note.
    CallNetVoid("ApplyRemoteHealth", Engine::Handle<Engine::IScriptable>(other.Get()), 95.0f, 100.0f, false);
    EXPECT_EQ(Notes(), std::vector<std::string>{"hit type 1 intensity 1 part 1"});
    EXPECT_EQ(Errors(), "");
}

// The death takes several steps: the guard lets go, the god mode of the source "Default" is taken
// off, the pool goes to 0, the puppet is killed and a ragdoll event is queued. The "Quest"
// source's god mode stays on and does not keep the pool from reaching 0.
TEST_F(NetworkCallbacks, WithTheDownKillADeadCopyIsReleasedKilledAndFallsAsARagdoll) {
    SetKnob("copy_down_kill", 1);
    Load();
    auto copy = Copy({0, 0, 0, 1});
    Engine::AddGodMode(kCopy, Engine::GodMode::Immortal, "Default");
    Engine::AddGodMode(kCopy, Engine::GodMode::Invulnerable, "Quest");
    CallNetVoid("ApplyRemoteHealth", copy, 0.0f, 100.0f, true);
    EXPECT_EQ(Notes(), std::vector<std::string>{"guard release"});
    EXPECT_FALSE(Engine::HasGodMode(kCopy, Engine::GodMode::Immortal)) << "the default god mode is gone";
    EXPECT_TRUE(Engine::HasGodMode(kCopy, Engine::GodMode::Invulnerable)) << "another source's stays";
    EXPECT_EQ(HealthOf(kCopy), 0.0f);
    EXPECT_TRUE(IsDead(copy)) << "killed";
    auto queued = EngineCallsOf("QueueEvent");
    // Exactly one event, asserted before its fields are read by index.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0][0]["class"], "RagdollForceEvent");
    EXPECT_EQ(queued[0][0]["fields"]["reason"], "VantorelDowned");
}

// Two reasons to leave out a hit, each tried with a drop large enough for an impact: first 100 to
// 50, then 50 to 10.
TEST_F(NetworkCallbacks, AHitWaitsForAMeleeSwingAndTheHitKnob) {
    Load();
    auto copy = Copy({0, 0, 0, 1});
    Program("TestSwinging", Answer::Value(true));
    CallNetVoid("ApplyRemoteHealth", copy, 50.0f, 100.0f, false);
    EXPECT_TRUE(Notes().empty()) << "swinging";
    // The swing ends before the knob goes off, so that the knob alone explains the second silence.
    Program("TestSwinging", Answer::Value(false));
    SetKnob("copy_hit_anim", 0);
    CallNetVoid("ApplyRemoteHealth", copy, 10.0f, 100.0f, false);
    EXPECT_TRUE(Notes().empty()) << "the knob is off";
    EXPECT_NEAR(HealthOf(kCopy), 10.0f, 1e-4) << "the pool follows anyway";
}

// The per cent is health / maximum x 100, so 30 of 120 asks for 25. The jobs are told only when
// the player is neither dead nor damaged: the second row fails on its damage, the third on being
// dead.
TEST_F(NetworkCallbacks, TheLocalPlayersHealthIsAPerCentOfItsMaximumAndAliveWithoutDamageTellsTheJobs) {
    Load();
    Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1});
    const struct {
        float health, maxHealth, damage;
        bool dead;
        float percent;  // what the scripts ask for
        float pool;     // what the pool holds then
        bool alive;
    } cases[] = {
        {30, 120, 0, false, 25, 25, true},
        {30, 120, 5, false, 25, 25, false},
        {0, 120, 0, true, 1, 1, false},
        {50, 0, 0, false, 5000, 100, true},  // a maximum below 1 counts as 1
    };
    for (const auto& c : cases) {
        Recording().Clear();
        ClearEngineCalls();
        CallNetVoid("ApplyLocalHealth", c.health, c.maxHealth, c.damage, c.dead, false);
        auto pools = EngineCallsOf("RequestSettingStatPoolValue");
        ASSERT_EQ(pools.size(), 1u);
        EXPECT_FLOAT_EQ(pools[0][2].get<float>(), c.percent);
        EXPECT_FLOAT_EQ(HealthOf({0x7}), c.pool) << "the player's own pool";
        EXPECT_EQ(Notes(), c.alive ? std::vector<std::string>{"jobs alive"} : std::vector<std::string>{});
    }
    // Clears the last case's request, so an empty list below speaks for the call without a player.
    ClearEngineCalls();
    Engine::RemoveLocalPlayer();
    CallNetVoid("ApplyLocalHealth", 30.0f, 120.0f, 0.0f, false, false);
    EXPECT_TRUE(EngineCallsOf("RequestSettingStatPoolValue").empty()) << "no player";
}

// The coarse state gives crouch (1) and sprint (2); the detailed one adds 4 in the air. A jump
// while crouching is 1 + 4 = 5, and a landing (23) counts as being on the ground again.
TEST_F(NetworkCallbacks, LocalMoveFlagsReadThePlayersStates) {
    Load();
    // Locomotion: 0 default, 1 crouch, 2 sprint, 3 crouch sprint; detailed: 1 stand, 3 crouch,
    // 4 sprint, 14 fall, 18 jump, 30 crouch sprint, 13 ladder jump, 23 landing.
    const struct {
        int locomotion, detailed, flags;
    } cases[] = {
        {0, 1, 0}, {1, 3, 1}, {2, 4, 2}, {3, 30, 3}, {0, 18, 4}, {0, 14, 4}, {0, 13, 4},
        {0, 23, 0}, {0, 3, 8}, {1, 18, 5},
    };
    EXPECT_EQ(CallNet<int32_t>("LocalMoveFlags"), 0) << "no player";
    EXPECT_FALSE(CallNet<bool>("IsLocalCrouching"));
    Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1});
    EXPECT_EQ(CallNet<int32_t>("LocalMoveFlags"), 0) << "no state machine yet";
    // Fetched once and written in each case; the scripts read the same blackboard, so a change
    // shows with the next call.
    auto states = Engine::LocalBlackboard({0x7}, Engine::kPlayerStateMachine);
    for (const auto& c : cases) {
        states->SetInt("Locomotion", c.locomotion);
        states->SetInt("LocomotionDetailed", c.detailed);
        EXPECT_EQ(CallNet<int32_t>("LocalMoveFlags"), c.flags) << c.locomotion << " " << c.detailed;
        EXPECT_EQ(CallNet<bool>("IsLocalCrouching"), (c.flags & 1) != 0) << c.locomotion;
    }
    EXPECT_EQ(Errors(), "");
}

// Yaw is counted from the Y axis and grows towards negative X: facing +X is -90, and (-1, -1) is
// 135. Pitch is the angle above the ground, so equal Y and Z give 45. The forward vector need not
// have length 1.
TEST_F(NetworkCallbacks, LocalAimIsTheCamerasPitchAndYawInDegrees) {
    Load();
    // Facing +X would read as a yaw of -90, so the 0 below shows that the camera is not used
    // without a player.
    Engine::SetCameraForward({1, 0, 0, 0});
    EXPECT_EQ(CallNet<Engine::Vector4>("LocalAim").Y, 0.0f) << "no player";
    Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1});
    const struct {
        Engine::Vector4 forward;
        float pitch, yaw;
    } cases[] = {
        {{0, 1, 0, 0}, 0, 0}, {{1, 0, 0, 0}, 0, -90}, {{-1, -1, 0, 0}, 0, 135}, {{0, 1, 1, 0}, 45, 0}, {{0, 0, -1, 0}, -90, 0},
    };
    for (const auto& c : cases) {
        Engine::SetCameraForward(c.forward);
        Engine::Vector4 aim = CallNet<Engine::Vector4>("LocalAim");
        EXPECT_NEAR(aim.X, c.pitch, 1e-3) << c.forward.X << " " << c.forward.Y << " " << c.forward.Z;
        EXPECT_NEAR(aim.Y, c.yaw, 1e-3) << c.forward.X << " " << c.forward.Y << " " << c.forward.Z;
    }
}

// A game without god modes, cameras, blackboards, spatial queries, effects or teleports: each
// callback that needs one does nothing and stops without a script error.
TEST_F(NetworkCallbacks, WithoutTheGameSystemsTheCallbacksDoNothingAndRaiseNoError) {
    SetKnob("copy_down_kill", 1);
    Load();
    // The systems go after the scripts are loaded, so it is each callback's own lookup that finds
    // nothing.
    for (const char* system : {"gameGodModeSystem", "gameCameraSystem", "gameBlackboardSystem", "gameSpatialQueriesSystem",
                               "gameTeleportationFacility"}) RemoveGameSystem(system);
    Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1});
    Allow("GameInstance.GetGameEffectSystem");
    Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
    car->entityId = {0x2345678};
    Engine::Handle<Engine::IScriptable> vehicle(car.Get());

    CallNetVoid("ApplyRemoteHealth", Copy({0, 0, 0, 1}), 0.0f, 100.0f, true);
    Engine::Vector4 aim = CallNet<Engine::Vector4>("LocalAim");
    EXPECT_EQ(aim.X, 0.0f);
    EXPECT_EQ(aim.Y, 0.0f);
    EXPECT_EQ(CallNet<int32_t>("LocalMoveFlags"), 0);
    // A value far below any ground stands for "no floor", so the missing query cannot pass for a
    // floor at height 0.
    EXPECT_FLOAT_EQ(CallNet<float>("VehicleFloor", vehicle, Engine::Vector4{1, 2, 10, 1}), -100000);
    CallNetVoid("PushPropsAhead", vehicle, Engine::Vector4{0, 10, 0, 0}, 2.0f);
    CallNetVoid("TeleportVehicle", vehicle, Engine::Vector4{1, 2, 3, 1}, Engine::Quaternion{0, 0, 0, 1});

    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(CallsOf("EffectSystem.RunStaticEffect").empty());
    EXPECT_EQ(car->WorldPosition(), (Engine::Vector4{0, 0, 0, 1})) << "not teleported";
    // The release of the guard and the pool's fall to 0 do not depend on the god mode system, so a
    // copy still goes down without it.
    EXPECT_EQ(Notes(), std::vector<std::string>{"guard release"}) << "the rest still goes on";
    EXPECT_EQ(HealthOf(kCopy), 0.0f);
}
// The plug-in's log lines from the scripts.
std::vector<std::string> LogLines(const std::vector<ScriptVM::RecordedCall>& calls) {
    std::vector<std::string> lines;
    for (const auto& call : calls) lines.push_back(call.arguments[0].get<std::string>());
    return lines;
}

// Removal works on the world's entities and on who is mounted in what, and both outlive a fixture.
// They are emptied before each test, so that ids used again do not meet old entities.
class RemovedEntities : public NetworkCallbacks {
protected:
    void SetUp() override {
        NetworkCallbacks::SetUp();
        Engine::ClearWorldEntities();
        Engine::ClearMounts();
    }
    Engine::Handle<Engine::Entity> PlaceCar(uint64_t id) {
        Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
        car->entityId = {id};
        // The world keeps the car alive, so callers may ignore the returned handle. Keeping it
        // holds the object alive even after its removal, which the watch test relies on.
        Engine::AddWorldEntity(Engine::Handle<Engine::Entity>(car.Get()));
        return Engine::Handle<Engine::Entity>(car.Get());
    }
    Engine::Handle<Engine::Entity> PlaceCopy(uint64_t id) {
        Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
        npc->entityId = {id};
        Engine::AddWorldEntity(Engine::Handle<Engine::Entity>(npc.Get()));
        return Engine::Handle<Engine::Entity>(npc.Get());
    }
    std::vector<std::string> Logs() { return LogLines(CallsOf("NetworkGameSystem.Log")); }
    // Tells whether the id is still listed in the world, not whether the object is freed: a
    // removed entity that a handle still holds is no longer found here.
    static bool InWorld(uint64_t id) { return static_cast<bool>(Engine::FindWorldEntity({id})); }
};

const uint64_t kCar = 0x3456789;
const uint64_t kPlayer = 0x7;

// The plain case: with a player present but in no car, the removal is done within the call itself,
// without an unmount, a timer or a log line.
TEST_F(RemovedEntities, ACarNobodySitsInGoesAtOnce) {
    Load(false);
    Engine::SpawnLocalPlayer({kPlayer}, {0, 0, 0, 1});
    PlaceCar(kCar);
    CallNetVoid("DestroyTransientEntity", Engine::EntityID{kCar});
    EXPECT_FALSE(InWorld(kCar));
    EXPECT_TRUE(Notes().empty());
    EXPECT_TRUE(Logs().empty());
}

// The removal asks the player to get out and tries again 0.5 s later, then every 0.25 s. The tries
// fall at 0.5, 0.75 and 1.0 s, and the frames below stop just before or on them.
TEST_F(RemovedEntities, ACarUnderThePlayerGoesOnceThePlayerIsOut) {
    Load(false);  // outside a session the delay system runs the timer
    Engine::SpawnLocalPlayer({kPlayer}, {0, 0, 0, 1});
    PlaceCar(kCar);
    Engine::MountInVehicle({kPlayer}, {kCar});
    EXPECT_EQ(CallGlobal<std::string>("Vantorel.Tests.TestSeatText"), "seated");
    CallNetVoid("DestroyTransientEntity", Engine::EntityID{kCar});
    EXPECT_EQ(Notes(), std::vector<std::string>{"unmount"});
    EXPECT_EQ(Logs(), std::vector<std::string>{"[wv] the vehicle under the player is removed, the player gets out first"});
    RunFrames(10, 0.05);  // 0.5 s: the first try
    EXPECT_TRUE(InWorld(kCar));
    EXPECT_EQ(Notes().size(), 2u) << "the first try unmounts again";
    RunFrames(5, 0.05);  // the second
    EXPECT_TRUE(InWorld(kCar));
    // Getting out does not remove the car by itself. It stays for the four frames up to 0.95 s and
    // goes with the next try.
    Engine::Dismount({kPlayer});
    RunFrames(4, 0.05);
    EXPECT_TRUE(InWorld(kCar));
    RunFrames(1, 0.05);  // the third: out
    EXPECT_FALSE(InWorld(kCar));
    EXPECT_EQ(Notes().size(), 2u);
    // Counts the tries that still found the player seated, here the first two; the third, which
    // removed the car, is not among them.
    EXPECT_EQ(Logs().back(), "[wv] the removed vehicle waited 2 more times for the player to get out");
}

// The unmount is asked for at the removal and at tries 1 and 12, not at those in between. If the
// player still sits there one wait later, the car is removed all the same, so it cannot stay for
// good.
TEST_F(RemovedEntities, ACarThePlayerNeverLeavesGoesAfterTwelveTries) {
    Load(false);
    Engine::SpawnLocalPlayer({kPlayer}, {0, 0, 0, 1});
    PlaceCar(kCar);
    Engine::MountInVehicle({kPlayer}, {kCar});
    CallNetVoid("DestroyTransientEntity", Engine::EntityID{kCar});
    RunFrames(64, 0.05);  // 3.2 s
    EXPECT_EQ(Notes().size(), 2u) << "at the removal and at the first try";
    RunFrames(1, 0.05);  // 3.25 s: the twelfth try, 0.5 + 11 x 0.25
    EXPECT_EQ(Notes().size(), 3u) << "and at the twelfth";
    RunFrames(4, 0.05);
    EXPECT_TRUE(InWorld(kCar));
    RunFrames(1, 0.05);  // 3.5 s: 3 s after the first try
    EXPECT_FALSE(InWorld(kCar));
    EXPECT_EQ(Logs().back(), "[wv] the removed vehicle waited 12 more times for the player to get out");
    EXPECT_EQ(Notes().size(), 3u);
}

// An entity counts as alive while something still holds its object, even after the world let it
// go. The two handles here play such holders; the third entity has none.
TEST_F(RemovedEntities, TheWatchReportsOnceAMinuteWhatStillLivesThirtySecondsAfterItsRemoval) {
    Load();
    Engine::Handle<Engine::Entity> car = PlaceCar(kCar);
    Engine::Handle<Engine::Entity> copy = PlaceCopy(0x4567890);
    PlaceCopy(0x5678901);
    CallNetVoid("DestroyTransientEntity", Engine::EntityID{kCar});
    CallNetVoid("DestroyTransientEntity", Engine::EntityID{0x4567890});
    CallNetVoid("DestroyTransientEntity", Engine::EntityID{0x5678901});  // nobody holds it: freed
    CallNetVoid("DestroyTransientEntity", Engine::EntityID{0x6789012});  // never there: not counted
    RunFrames(30, 1.0);
    CallNetVoid("OnSyncTick");
    // At 30 s the held ones are old enough to be reported, but the report itself is due only once
    // a minute.
    EXPECT_TRUE(Logs().empty()) << "not a minute yet";
    RunFrames(30, 1.0);
    CallNetVoid("OnSyncTick");
    // The unknown id does not count as deleted, so four calls make 3. The oldest age is measured
    // from the removal, 30 + 30 s ago.
    EXPECT_EQ(Logs(), std::vector<std::string>{"[entgone] deleted 3, freed 1, alive after 30 s: cars 1, copies 1, oldest 60 s"});
    RunFrames(30, 1.0);
    CallNetVoid("OnSyncTick");
    // At 90 s both are still held, so the silence comes from the interval alone.
    EXPECT_EQ(Logs().size(), 1u) << "once a minute";
    // Drops the last references before the next minute is full. At 120 s a report would be due
    // again, so the silence now means that nothing is left alive.
    copy = {};
    car = {};
    RunFrames(30, 1.0);
    CallNetVoid("OnSyncTick");
    EXPECT_EQ(Logs().size(), 1u) << "all freed: nothing to report";
}

}  // namespace
}  // namespace ScriptFace
