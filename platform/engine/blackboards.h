#pragma once
// Blackboards as the scripts read and write them ("IBlackboard"): whole and decimal numbers,
// texts and variants by name, 0 ("", the empty variant) for a name never set. The blackboard system ("BlackboardSystem", from
// "GameInstance.GetBlackboardSystem") answers "GetLocalInstanced" with the blackboard of an
// entity and a definition that exists (the local player's "PlayerStateMachine" values: the host
// makes it and sets what the player does), else null. A vehicle's "GetBlackboard" gives its own,
// made at the first call, whose "RPMValue" is the vehicle's engine speed (VehicleObject::rpm).
// A puppet's "GetPuppetStateBlackboard" gives its own "PuppetState" blackboard, made at the first
// call. Each game instance has its own blackboards. Game thread.
#include <cstdint>
#include <map>

#include "platform/engine/cname.h"
#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "platform/engine/variant.h"

namespace Engine {

class GameInstance;
class TypeSystem;
class VehicleObject;

class Blackboard final : public IScriptable {
public:
    Class* GetNativeType() override;

    int32_t GetInt(CName name) const;
    float GetFloat(CName name) const;
    void SetInt(CName name, int32_t value);
    void SetFloat(CName name, float value);
    // The empty variant for a name never set.
    Variant GetVariant(CName name) const;
    void SetVariant(CName name, const Variant& value);
    // "" for a name never set.
    String GetString(CName name) const;
    void SetString(CName name, const String& value);

    WeakHandle<Entity> vehicle;  // a vehicle's own blackboard: the vehicle

private:
    std::map<uint64_t, int32_t> ints_;
    std::map<uint64_t, float> floats_;
    std::map<uint64_t, Variant> variants_;
    std::map<uint64_t, String> strings_;
};

// Host side: the entity's blackboard of the definition, made now when it has none; empty
// without a game instance.
Handle<Blackboard> LocalBlackboard(EntityID entity, CName definition);
// The vehicle's own blackboard, as its "GetBlackboard" gives it.
Handle<Blackboard> VehicleBlackboard(VehicleObject& vehicle);
// The local player's state machine values ("Locomotion", "LocomotionDetailed", ...).
inline constexpr const char* kPlayerStateMachine = "PlayerStateMachine";
// A puppet's own state values.
inline constexpr const char* kPuppetState = "PuppetState";

void RegisterBlackboardTypes(TypeSystem& types);
void CreateBlackboardSystem(GameInstance& instance);

}  // namespace Engine
