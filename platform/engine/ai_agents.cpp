/*
 * Runs the puppets' agents once per world step. UpdateAIAgents collects them on the game thread
 * and hands them to one worker thread, which calls the agent update for each while the game thread
 * waits. The update, tree start and tree stop are registered by address id, and the calls from
 * here resolve them through that table instead of calling directly. The agent class must be
 * registered before agents can be found.
 */
#include "platform/engine/ai_agents.h"

#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/ai_commands.h"
#include "platform/engine/class_type.h"
#include "platform/engine/engine_call.h"
#include "platform/engine/frame_step_thread.h"
#include "platform/engine/memory.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"

namespace Engine {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Code outside this class reaches these members by fixed offset, so a moved member must fail the
// build.
static_assert(offsetof(AIAgent, owner) == 0x50);
static_assert(offsetof(AIAgent, blackboard) == 0xC8);
static_assert(offsetof(AIAgent, treeHolder) == 0xE0);
static_assert(offsetof(AIAgent, treeLoaded) == 0x1B0);
static_assert(offsetof(AIAgent, treeState) == 0x4EE);
#pragma GCC diagnostic pop
static_assert(sizeof(AIAgent) > 1264);
constexpr size_t kTreeHolder = 0xE0;

using AgentUpdateFn = uint64_t(ENGINE_CALL*)(AIAgent* agent, float dt);
using TreeStartFn = uint64_t(ENGINE_CALL*)(void* holder);
using TreeStopFn = uint64_t(ENGINE_CALL*)(void* holder, void* blackboard);

Class* agentClass = nullptr;

// Tree functions receive the holder's address, not the agent's: a holder at 0x10E0 belongs to the
// agent at 0x1000.
AIAgent* AgentOfHolder(void* holder) {
    return reinterpret_cast<AIAgent*>(static_cast<uint8_t*>(holder) - kTreeHolder);
}

uint64_t ENGINE_CALL TreeStart(void* holder) {
    AIAgent* agent = AgentOfHolder(holder);
    agent->treeLoaded = 1;
    agent->treeState = AIAgent::kTreeRunning;
    return 1;
}

uint64_t ENGINE_CALL TreeStop(void* holder, void*) {
    AIAgent* agent = AgentOfHolder(holder);
    // A tree that is not running is left untouched and reported as 0.
    if (!agent->TreeRuns()) return 0;
    agent->treeState = AIAgent::kTreeStopped;
    return 1;
}

uint64_t ENGINE_CALL AgentUpdate(AIAgent* agent, float dt) {
    // The update that starts the tree returns without stepping commands; they begin with the next
    // one. A stopped tree also counts as not running, so the next update starts it again.
    if (!agent->TreeRuns()) {
        auto start = reinterpret_cast<TreeStartFn>(ResolveAddress(kTreeStartId));
        return start(agent->treeHolder);
    }
    if (agent->owner) StepAICommandsOf(*agent->owner, dt);
    return 1;
}

// The engine's AI thread. The agents to update are the game thread's while it collects them and
// the worker's while the game thread waits for its step.
struct AIWorker {
    std::vector<AIAgent*> agents;
    FrameStepThread thread{[this](float dt) { UpdateAll(dt); }};

    void UpdateAll(float dt) {
        // Looked up once per step and used for all agents of that step.
        auto update = reinterpret_cast<AgentUpdateFn>(ResolveAddress(kAgentUpdateId));
        for (AIAgent* agent : agents) update(agent, dt);
    }
};

AIWorker& TheAIWorker() {
    static auto* worker = new AIWorker();  // its thread waits for steps for the life of the process
    return *worker;
}

void RegisterFunctions() {
    RegisterAddress(kAgentUpdateId, reinterpret_cast<void*>(&AgentUpdate));
    RegisterAddress(kTreeStartId, reinterpret_cast<void*>(&TreeStart));
    RegisterAddress(kTreeStopId, reinterpret_cast<void*>(&TreeStop));
}

}  // namespace

Class* AIAgent::GetNativeType() { return agentClass; }

AIAgent* AddAIAgent(Entity& puppet) {
    Handle<AIAgent> agent = MakeHandle<AIAgent>();
    agent->owner = &puppet;
    agent->name = NamePool::Add("AIComponent");
    puppet.AddComponent(agent);
    return agent.Get();
}

AIAgent* FindAIAgent(const Entity& puppet) {
    for (uint32_t i = 0; i < puppet.componentCount; ++i) {
        Component* component = puppet.components[i];
        // Compares the exact class, so the cast is valid; the first agent wins if there are
        // several.
        if (component->GetNativeType() == agentClass) return static_cast<AIAgent*>(component);
    }
    return nullptr;
}

void UpdateAIAgents(float dt) {
    AIWorker& worker = TheAIWorker();
    // The list outlives the step, so last step's pointers must go before collecting; their
    // entities may have left the world.
    worker.agents.clear();
    // The world keeps each entity, and so its agent, while the game thread waits for the step.
    for (const Handle<Entity>& entity : WorldEntities()) {
        if (AIAgent* agent = FindAIAgent(*entity.Get())) worker.agents.push_back(agent);
    }
    // Without agents the worker is not woken.
    if (worker.agents.empty()) return;
    worker.thread.RunStep(dt);
}

void RegisterAIAgentTypes(TypeSystem& types) {
    // The parent class is looked up by name here, so it has to be registered earlier.
    agentClass = RegisterNativeClass<AIAgent>(types, "AICAgent", types.GetClass("entIComponent"));
    RegisterFunctions();
}

}  // namespace Engine
