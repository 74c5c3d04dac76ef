#pragma once
// The game world's entities by id, as the scripts reach them: the dynamic entity system
// ("DynamicEntitySystem", from "GameInstance.GetDynamicEntitySystem") answers "GetEntity" with
// the entity of an id, or an empty handle, and "CreateEntity" spawns from a "DynamicEntitySpec"
// as SpawnFromRecord does (its record, position, orientation and appearance; no network id), or
// without a spawnable record as SpawnFromTemplate does (its template path), and gives the entity
// the description's tags; it answers the new id, or 0 when the description names neither.
// "IsManaged" (id) tells the entities it spawned, and every remote's copy, from the world's own;
// "GetTagged" (tag) lists the world's entities that carry the tag, "DeleteTagged" (tag) removes
// them. The stand-in game and tests place and remove entities through the host side below, and
// step the world once a frame. An entity attaches when it is placed (or, when the engine spawns
// it, at the next world step): its "OnGameAttached" is raised (game_methods.h). One that leaves
// (removed, cleared, replaced by another of its id) is out of the world's list when its
// "OnDetach" is raised, and reads detached afterwards. Game thread only.
#include <string>
#include <vector>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/rotations.h"
#include "platform/engine/value_types.h"

namespace Engine {

// Host side. Places a game object with the id (replacing one with the same id), attached.
Handle<Entity> AddWorldEntity(EntityID id, Vector4 position, Quaternion orientation = {0, 0, 0, 1});
// Places an entity made elsewhere (a vehicle, the local player) under its own id.
void AddWorldEntity(const Handle<Entity>& entity);
void RemoveWorldEntity(EntityID id);
// Empty when the world holds no entity with the id.
Handle<Entity> FindWorldEntity(EntityID id);
void ClearWorldEntities();
// Every entity of the world, by id.
std::vector<Handle<Entity>> WorldEntities();

// The dynamic entity system's spawn: a new entity of the record's kind (a character's puppet, a
// vehicle) with a new id, the record's id and template, and the network id it stands for, built
// from its template and the appearance (see appearance.h). It is attached to the world at the
// next world step. Empty when the database has no such record or the record is of no spawnable kind.
Handle<Entity> SpawnFromRecord(TweakDBID record, Vector4 position, Quaternion orientation, std::string networkId,
                               CName appearance = {});

// A device spawned from its template alone (device_templates.h), with a new id, attached at the
// next world step; empty when the path is no device's template.
Handle<Entity> SpawnFromTemplate(uint64_t templatePath, Vector4 position, Quaternion orientation, CName appearance = {});

// One frame of the world, dt seconds after the last: entities spawned since attach, the AI's
// move commands walk their puppets (an agent's on the AI worker, ai_agents.h), each entity's
// motion over the frame becomes its linear velocity, and the features applied during the frame
// reach their graphs on the animation worker (animation_worker.h). Returns when both workers
// are done.
void StepWorld(float dt);

// Registers the classes and functions above; part of the game's own classes.
void RegisterWorldFunctions();

}  // namespace Engine
