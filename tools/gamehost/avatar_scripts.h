#pragma once
// The stand-in scripts' part for remote copies' bodies, as the game-side scripts do it in the
// avatar modes "look" and "parts":
// - look: a remote whose profile body is a look text ("L:1:...") is spawned from the look record
//   of its sex; with the native LookTest on, one without a look body takes the local player's
//   own look (the native CaptureLook of the customization state). Each sync tick an attached
//   copy tries ApplyLook until it answers more than 0 or 8 tries ("look for <netId>: result <r>
//   after <n> tries"), then is shown once LookBuilt answers true and 2 ticks passed, or after
//   40 ticks ("look for <netId>: shown after <ticks> ticks, built true|false").
// - parts: a remote whose body holds "s", "g", "m" or "a" entries takes a slot ("slot_" and 0 to
//   31: its own, else the first free), the assembler's OnAssemble is registered for
//   "Entity/Extract" and "Entity/Assemble" before the first build, those entries go to SetPlan for
//   the slot, and the copy spawns from the avatar record of the profile's sex with the slot as
//   its appearance.
// Lines go to the plug-in's log through its native "Log". Game thread.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/engine/character_customization.h"
#include "platform/engine/cname.h"
#include "platform/engine/handle.h"
#include "platform/engine/value_types.h"

namespace GameHost {

class AvatarScripts {
public:
    void SetCustomization(const Engine::CustomizationDescription& description);

    struct Spawn {
        Engine::TweakDBID record;  // parts mode
        Engine::CName appearance;
        std::string lookBody;      // look mode: its record follows the body's sex and the layer
    };
    // The record and appearance for a remote's copy; none: the spawn goes on as it would.
    std::optional<Spawn> SpawnFor(Engine::IScriptable* system, const std::string& mode, const std::string& networkId,
                                  const std::string& sex, const std::string& body);
    // The copy that was spawned for the remote.
    void Spawned(const std::string& networkId, Engine::EntityID entity);
    // A copy spawned before its owner's body came (or with an older one) is replaced once per
    // body, at most 4 times ("respawn <netId> with its own body").
    void Tick(Engine::IScriptable* system, const std::function<std::string(const std::string&)>& profileBody);

private:
    struct LookCopy {
        std::string body;
        Engine::EntityID entity{0};
        int tries = 0;
        bool applied = false;
        int shownTicks = 0;
        bool shown = false;
    };
    std::string LookBody(Engine::IScriptable* system, const std::string& body);
    std::optional<int> TakeSlot(const std::string& networkId);
    void EnsureAssembler();
    void TickLook(Engine::IScriptable* system, const std::string& networkId, LookCopy& copy);

    std::optional<Engine::CustomizationDescription> customization_;
    Engine::Handle<Engine::IScriptable> customizationState_;
    std::map<std::string, LookCopy> looks_;
    std::map<std::string, std::string> spawnedWith_;  // the body each copy was spawned with
    std::map<std::string, int> respawns_;
    std::array<std::string, 32> slotOwners_;
    Engine::Handle<Engine::IScriptable> assembler_;
};

}  // namespace GameHost
