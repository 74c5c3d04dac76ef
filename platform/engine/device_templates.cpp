/*
 * Keeps a table of device templates by path hash and builds an entity's workspot components from
 * it. Defining a template also puts its file into the resource depot, so the path exists there as
 * well as in the table. Registration creates the component class and then defines the built-in
 * poses and props; BuildDevice later looks a template up and adds one named component for each
 * workspot, which HasWorkspot can find again.
 */
#include "platform/engine/device_templates.h"

#include <mutex>
#include <unordered_map>

#include "platform/engine/name_pool.h"
#include "platform/engine/native_class.h"
#include "platform/engine/resource_depot.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/type_system.h"

namespace Engine {
namespace {

Class* workspotClass = nullptr;

// Carries nothing beyond the base component; its class and its name are what HasWorkspot goes by.
class WorkspotResourceComponent final : public Component {
public:
    Class* GetNativeType() override { return workspotClass; }
};

// The mutex guards byPath; DefineDeviceTemplate and FindDeviceTemplate hold it for their access.
struct Templates {
    std::mutex mutex;
    std::unordered_map<uint64_t, DeviceTemplate> byPath;
};
Templates& TheTemplates() {
    static Templates* table = new Templates();  // lives as long as the process
    return *table;
}

// The social archive: one device per pose, each with the game workspot it points to.
constexpr const char* kPoseDevices[] = {
    "armscrossed", "armscrossed2", "handsback", "handships", "onehip",   "wait",     "bored",   "lean",     "leanrelaxed",
    "leanleft",    "barlean",      "sit",       "sitafraid", "wounded",  "chair",    "dance",   "crowdwave", "taichi",
    "meditate",    "clap",         "cheer",     "handsup",   "think",    "stretch",  "calmdown", "preach",  "angry",
    "cry",         "nervous",      "drunk",     "kneelcry",  "cower",    "arrested",
};

// The game's item props that scripts place in the world; they have no components.
constexpr const char* kItemProps[] = {
    "base\\items\\interactive\\accessories\\int_accessories_001__duffel_bag.ent",
};

}  // namespace

// A second definition of the same path replaces the first. Entities already built keep the
// components they were given.
void DefineDeviceTemplate(const DeviceTemplate& definition) {
    ResourceDepot::Get().Add(definition.path);
    Templates& table = TheTemplates();
    std::lock_guard lock(table.mutex);
    table.byPath[ResourcePathHash(definition.path)] = definition;
}

// Answers a copy, so the caller can go on reading it after the lock is released, even if the
// template is redefined meanwhile.
std::optional<DeviceTemplate> FindDeviceTemplate(uint64_t templatePath) {
    Templates& table = TheTemplates();
    std::lock_guard lock(table.mutex);
    auto found = table.byPath.find(templatePath);
    if (found == table.byPath.end()) return std::nullopt;
    return found->second;
}

// True means the path is known, not that something was added: an item prop has no workspots, so it
// succeeds with zero components.
bool BuildDevice(Entity& entity, uint64_t templatePath) {
    std::optional<DeviceTemplate> definition = FindDeviceTemplate(templatePath);
    if (!definition) return false;
    for (const std::string& name : definition->workspots) {
        Handle<Component> workspot = MakeHandle<WorkspotResourceComponent>();
        workspot->name = NamePool::Add(name);
        entity.AddComponent(workspot);
    }
    return true;
}

bool HasWorkspot(const Entity& entity, CName name) {
    for (uint32_t i = 0; i < entity.componentCount; ++i) {
        Component* component = entity.components[i];
        // The class must be exactly the workspot one, so another component of the same name does
        // not count.
        if (component->GetType() == workspotClass && component->name == name) return true;
    }
    return false;
}

void RegisterDeviceTemplateTypes(TypeSystem& types) {
    workspotClass = RegisterNativeClass<WorkspotResourceComponent>(types, "workWorkspotResourceComponent", types.GetClass("entIComponent"));
    // Each pose name becomes a file name, "wait" giving "wait.ent", with a single workspot called
    // "workspot_base".
    for (const char* pose : kPoseDevices) DefineDeviceTemplate({std::string("vantorelrp\\emotes\\") + pose + ".ent", {"workspot_base"}});
    for (const char* prop : kItemProps) DefineDeviceTemplate({prop, {}});
}

}  // namespace Engine
