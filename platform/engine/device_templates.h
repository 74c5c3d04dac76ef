#pragma once
// Device entities that the dynamic entity system spawns from a template alone, without a record:
// a game object at the spawn's place built with the template's workspot components
// ("workWorkspotResourceComponent", named as the template names them), the appearance it was
// spawned with, and the template's path. The resource depot holds each template's file. The
// social archive's pose devices ("vantorelrp\emotes\<id>.ent", one workspot "workspot_base"
// each) and the game's item props (the duffel bag, without components) are defined when the types
// register. Game thread.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/cname.h"
#include "platform/engine/entity.h"

namespace Engine {

class TypeSystem;

struct DeviceTemplate {
    std::string path;
    std::vector<std::string> workspots;  // the names of its workspot components
};

// Defines (or replaces) the template and puts its file into the resource depot.
void DefineDeviceTemplate(const DeviceTemplate& definition);
// The template of a path hash (resource_path.h), if it is a device's.
std::optional<DeviceTemplate> FindDeviceTemplate(uint64_t templatePath);

// Gives the entity the template's components; false (and nothing given) for a path that is no
// device's template.
bool BuildDevice(Entity& entity, uint64_t templatePath);

// Whether the entity has a workspot component of that name.
bool HasWorkspot(const Entity& entity, CName name);

void RegisterDeviceTemplateTypes(TypeSystem& types);

}  // namespace Engine
