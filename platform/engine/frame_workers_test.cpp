// The world's step hands the agents' updates to the AI worker and the frame's features to the
// animation worker, so detours on "agent update", "tree start" and "apply feature" see those
// calls on engine threads; a puppet's AI moves it only inside its agent's own update.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/ai_agents.h"
#include "platform/engine/ai_commands.h"
#include "platform/engine/animation_features.h"
#include "platform/engine/animation_worker.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/world.h"

namespace {

using namespace Engine;

constexpr float kStep = 1.0f / 60;

// What the detours saw, and on which threads.
struct Seen {
    // Guards all the fields below: the detours write them on engine threads while the test reads
    // them on its own.
    std::mutex mutex;
    std::vector<std::thread::id> updates, treeStarts, features;
    std::vector<std::string> featureNames;
    const AIAgent* answered = nullptr;  // the agent whose updates the detour answers itself
};
// Global because the detours are plain functions and get no pointer to the fixture.
Seen seen;

using AgentUpdateFn = uint64_t(ENGINE_CALL*)(AIAgent*, float);
using TreeStartFn = uint64_t(ENGINE_CALL*)(void*);
using TreeStopFn = uint64_t(ENGINE_CALL*)(void*, void*);
using ApplyFn = bool(ENGINE_CALL*)(AnimationControllerComponent*, uint64_t, const Handle<IScriptable>*);
// Divert fills these in; through them a detour still reaches the engine's own function.
AgentUpdateFn originalUpdate = nullptr;
TreeStartFn originalTreeStart = nullptr;
ApplyFn originalApply = nullptr;

// As a plug-in that retires an agent does: its tree is stopped and the engine's update not run.
uint64_t ENGINE_CALL UpdateDetour(AIAgent* agent, float dt) {
    // Copied out so that the lock is free before the engine's update runs. A tree starts inside
    // that update, and TreeStartDetour takes the same mutex on the same thread, which would
    // deadlock.
    const AIAgent* answered = nullptr;
    {
        std::lock_guard lock(seen.mutex);
        seen.updates.push_back(std::this_thread::get_id());
        answered = seen.answered;
    }
    if (agent != answered) return originalUpdate(agent, dt);
    // Later updates of the same agent find the tree already stopped and skip this.
    if (agent->TreeRuns()) reinterpret_cast<TreeStopFn>(ResolveAddress(kTreeStopId))(agent->treeHolder, agent->blackboard);
    return 1;
}

uint64_t ENGINE_CALL TreeStartDetour(void* holder) {
    {
        std::lock_guard lock(seen.mutex);
        seen.treeStarts.push_back(std::this_thread::get_id());
    }
    return originalTreeStart(holder);
}

bool ENGINE_CALL ApplyDetour(AnimationControllerComponent* animation, uint64_t name, const Handle<IScriptable>* feature) {
    {
        std::lock_guard lock(seen.mutex);
        seen.features.push_back(std::this_thread::get_id());
        seen.featureNames.push_back(NamePool::Text(CName(name)));
    }
    return originalApply(animation, name, feature);
}

template <class Fn>
void Divert(uint32_t id, void* detour, Fn& original) {
    void* displaced = nullptr;
    ASSERT_TRUE(AttachDetour(reinterpret_cast<void*>(ResolveAddress(id)), detour, &displaced));
    original = reinterpret_cast<Fn>(displaced);
}

// Every thread in the list is one engine thread, not the game thread.
void ExpectOneEngineThread(const std::vector<std::thread::id>& threads) {
    // Has to be fatal, since front() below is undefined on an empty list. The lists are read
    // without locking here; the callers hold seen.mutex.
    ASSERT_FALSE(threads.empty());
    EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.end()).size(), 1u);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

class FrameWorkersTest : public testing::Test {
protected:
    void SetUp() override {
        StartEngine();
        CreateGameInstance();
        Divert(kAgentUpdateId, reinterpret_cast<void*>(&UpdateDetour), originalUpdate);
        Divert(kTreeStartId, reinterpret_cast<void*>(&TreeStartDetour), originalTreeStart);
        Divert(kApplyFeatureId, reinterpret_cast<void*>(&ApplyDetour), originalApply);
    }
    void TearDown() override {
        // The detours come off while the engine is still up, before its entities and the recorded
        // calls are cleared.
        for (uint32_t id : {kAgentUpdateId, kTreeStartId, kApplyFeatureId}) DetachDetour(reinterpret_cast<void*>(ResolveAddress(id)));
        ClearWorldEntities();
        StopEngine();
        std::lock_guard lock(seen.mutex);
        seen.updates.clear();
        seen.treeStarts.clear();
        seen.features.clear();
        seen.featureNames.clear();
        // The agent belongs to the finished test, so the pointer must not reach the next one.
        seen.answered = nullptr;
    }

    // A puppet with an agent, sent walking toward +x.
    static Handle<Entity> Walker(uint64_t id) {
        // The target is far off: a handful of steps of a sixtieth of a second leaves the command
        // still running when the test counts moves.
        Handle<Entity> puppet = AddWorldEntity({id}, {0, 0, 0, 1});
        AddAIAgent(*puppet.Get());
        StartMoveCommand(puppet, {100, 0, 0, 1}, MoveType::Walk);
        return puppet;
    }
    // Takes the lock itself, so it must not be called while the caller holds seen.mutex.
    static size_t Count(const std::vector<std::thread::id>& list) {
        std::lock_guard lock(seen.mutex);
        return list.size();
    }
};

// Two puppets walk under the same command until the detour starts answering one agent's updates;
// from then on the two may differ only by what the engine's update does.
TEST_F(FrameWorkersTest, AgentsAreUpdatedOnTheAIWorkerAndTheirPuppetsMoveOnlyInsideTheUpdate) {
    Handle<Entity> walker = Walker(31);
    Handle<Entity> held = Walker(32);
    StepWorld(kStep);  // the trees start
    EXPECT_EQ(Count(seen.treeStarts), 2u);
    StepWorld(kStep);
    EXPECT_GT(walker->WorldPosition().X, 0);
    float heldAt = held->WorldPosition().X;
    EXPECT_GT(heldAt, 0);

    {
        // The inner scope ends before the next step, because the update detour needs this mutex on
        // the worker while the step is under way.
        std::lock_guard lock(seen.mutex);
        seen.answered = FindAIAgent(*held.Get());
    }
    float walkerAt = walker->WorldPosition().X;
    StepWorld(kStep);
    StepWorld(kStep);
    EXPECT_GT(walker->WorldPosition().X, walkerAt);
    // Exact comparison is right here: no code may have written the position at all.
    EXPECT_EQ(held->WorldPosition().X, heldAt) << "its command runs, but only its agent's update would walk it";
    EXPECT_TRUE(FindAIAgent(*held.Get())->TreeStopped());
    EXPECT_EQ(RunningMoveCount(), 2u);
    // Four steps so far with two agents each. The answered agent counts too, because the detour
    // records the call before it decides who handles it.
    EXPECT_EQ(Count(seen.updates), 8u) << "each agent once a step";

    RemoveWorldEntity(walker->entityId);
    // The handle keeps the removed puppet's object readable, so its position can still be
    // compared.
    walkerAt = walker->WorldPosition().X;
    StepWorld(kStep);
    // One more step adds only the held agent's update, 8 + 1.
    EXPECT_EQ(Count(seen.updates), 9u) << "an agent that left the world is not updated";
    EXPECT_EQ(walker->WorldPosition().X, walkerAt);

    std::lock_guard lock(seen.mutex);
    ExpectOneEngineThread(seen.updates);
    ExpectOneEngineThread(seen.treeStarts);
    EXPECT_EQ(seen.treeStarts.front(), seen.updates.front()) << "a tree starts inside its agent's update";
}

// Applying a feature only queues it: the call says at once whether it was taken, and the graph
// sees it during the next world step.
TEST_F(FrameWorkersTest, FeaturesReachTheGraphOnTheAnimationWorkerAtTheWorldStepInTheOrderApplied) {
    Handle<Entity> copy = AddWorldEntity({41}, {0, 0, 0, 1});
    AddLocomotion(*copy.Get());
    Handle<Entity> bare = AddWorldEntity({42}, {0, 0, 0, 1});
    Handle<IScriptable> feature(MakeHandle<NPCExplorationFeature>());
    struct Case {
        Entity* entity;
        const char* name;
        bool withFeature;
        bool taken;
    };
    // Two of the four are taken; a missing feature and an entity without an animation controller
    // are refused.
    const Case cases[] = {
        {copy.Get(), "locomotion", true, true},
        {copy.Get(), "exploration", true, true},
        {copy.Get(), "empty", false, false},
        {bare.Get(), "exploration", true, false},  // no animation controller
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyFeature(*c.entity, NamePool::Add(c.name), c.withFeature ? feature : Handle<IScriptable>()), c.taken)
            << c.name;
    }
    EXPECT_EQ(Count(seen.features), 0u) << "nothing reaches the graph before the frame's animation step";
    StepWorld(kStep);
    // This answer is a set and says nothing about order, which the detour's list of names checks
    // below.
    EXPECT_EQ(TakeAppliedFeatures(*copy.Get()), (std::set<std::string>{"locomotion", "exploration"}));
    {
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.featureNames, (std::vector<std::string>{"locomotion", "exploration"}));
        ExpectOneEngineThread(seen.features);
    }
    StepWorld(kStep);
    EXPECT_EQ(Count(seen.features), 2u) << "each feature once";

    // A game that ends takes its waiting features with it.
    ApplyFeature(*copy.Get(), NamePool::Add("hit"), feature);
    // "hit" is still waiting when the game instance goes. Had it survived into the new one, the
    // count below would be 3.
    DestroyGameInstance();
    CreateGameInstance();
    StepWorld(kStep);
    EXPECT_EQ(Count(seen.features), 2u);
}

}  // namespace
