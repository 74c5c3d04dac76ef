#pragma once
// The AI agents of puppets ("AICAgent" components): each world step the engine updates every
// agent of the world's entities through "agent update" (reached by address id, so a detour there
// sees every update) on its AI worker thread, and the step waits for the worker. An agent whose
// behaviour tree does not run yet starts it through "tree start" on its tree holder; one whose
// tree runs walks its puppet's AI move commands (ai_commands.h), so a puppet's AI moves it only
// inside its agent's update. "tree stop" stops the tree.
//
// Layout (the build's): +0x50 owner entity, +0xC8 the sub-object tree stop takes second, +0xE0 the
// tree holder, +0x1B0 tree loaded (non-zero), +0x4EE tree state (1 while it runs).
#include <cstdint>

#include "platform/engine/entity.h"

namespace Engine {

inline constexpr uint32_t kAgentUpdateId = 0x7D1E089B;
inline constexpr uint32_t kTreeStartId = 0xA74618AC;
inline constexpr uint32_t kTreeStopId = 0xE0721975;

class AIAgent final : public Component {
public:
    Class* GetNativeType() override;
    static constexpr uint8_t kTreeRunning = 1;
    static constexpr uint8_t kTreeStopped = 2;

    bool TreeRuns() const { return treeLoaded != 0 && treeState == kTreeRunning; }
    bool TreeStopped() const { return treeState == kTreeStopped; }

    uint8_t reserved0_[0x50 - sizeof(Component)] = {};
    Entity* owner = nullptr;  // +0x50
    uint8_t reserved1_[0xC8 - 0x58] = {};
    uint64_t blackboard[3] = {};  // +0xC8
    uint64_t treeHolder[4] = {};  // +0xE0
    uint8_t reserved2_[0x1B0 - 0x100] = {};
    uint8_t treeLoaded = 0;  // +0x1B0
    uint8_t reserved3_[0x4EE - 0x1B1] = {};
    uint8_t treeState = 0;  // +0x4EE
    uint8_t reserved4_[0x500 - 0x4EF] = {};
};

// Gives the puppet an agent whose tree starts at its first update.
AIAgent* AddAIAgent(Entity& puppet);
AIAgent* FindAIAgent(const Entity& puppet);

// Game thread: every agent of the world's entities through "agent update", on the AI worker;
// returns when the worker has updated them all.
void UpdateAIAgents(float dt);

void RegisterAIAgentTypes(class TypeSystem& types);

}  // namespace Engine
