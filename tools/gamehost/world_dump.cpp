/*
 * Writes the state of the engine's world as one JSON line a frame. AfterFrame walks the world's
 * entities and has EntityLine build an object for each, with helpers that add their keys only
 * where they apply, so a missing key means that the entity has no such part or state. The values
 * come from engine queries, and nothing is kept between frames but the file and the frame number.
 */
#include "tools/gamehost/world_dump.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "platform/engine/ai_agents.h"
#include "platform/engine/attachment_slots.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/appearance.h"
#include "platform/engine/appearance_changer.h"
#include "platform/engine/class_type.h"
#include "platform/engine/device_templates.h"
#include "platform/engine/doors.h"
#include "platform/engine/game_world.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/workspots.h"
#include "platform/engine/world.h"
#include "platform/win/clock.h"

namespace GameHost {
namespace {

// An unset name becomes an empty string without asking the name pool.
std::string NameText(Engine::CName name) { return name.IsNone() ? std::string() : Engine::NamePool::Text(name); }

nlohmann::json Components(const Engine::Entity& entity) {
    // Made an array explicitly: a default json value would be dumped as null, not [], for an
    // entity without components.
    nlohmann::json list = nlohmann::json::array();
    for (uint32_t i = 0; i < entity.componentCount; ++i) {
        Engine::Component* component = entity.components[i];
        list.push_back({{"name", NameText(component->name)},
                        {"class", component->GetType()->Name()},
                        {"enabled", component->isEnabled},
                        {"bind", NameText(Engine::BindNameOf(component))}});
    }
    return list;
}

// Once the appearance changer or the gender touched it: what it shows.
std::optional<nlohmann::json> Look(const Engine::Entity& entity) {
    Engine::EntityLook look = Engine::LookOf(entity.entityId);
    // An entity whose state is of another class, or that has none, gives a null pointer here and
    // so an empty gender.
    auto* state = dynamic_cast<Engine::PuppetPersistentState*>(entity.persistentState);
    std::string gender = state ? NameText(state->gender) : std::string();
    // Either one is enough for an entry; with only a gender set, the other fields are still
    // written.
    if (!look.submitted && gender.empty()) return std::nullopt;
    nlohmann::json morphs = nlohmann::json::array();
    for (uint32_t i = 0; i < entity.componentCount; ++i) {
        auto* manager = dynamic_cast<Engine::MorphTargetManagerComponent*>(entity.components[i]);
        if (!manager) continue;
        // Two strings appended to an array become one [region, target] pair. The pairs of all the
        // entity's managers end up in the same list.
        for (const auto& [region, target] : manager->Applied()) morphs.push_back({NameText(region), NameText(target)});
    }
    return nlohmann::json{{"keys", look.addedKeys}, {"morphs", morphs}, {"gender", gender}, {"built", look.completed}};
}

// A puppet's move controller, its AI and the last locomotion block its driver received.
void AddLocomotion(Engine::Entity& entity, nlohmann::json& line) {
    if (Engine::MoveComponent* mover = Engine::FindMoveComponent(entity)) {
        line["controller"] = Engine::CurrentControllerName(*mover);
    }
    if (const Engine::AIAgent* agent = Engine::FindAIAgent(entity)) line["ai"] = agent->TreeStopped() ? "stopped" : "running";
    // This takes the features away as it reads them, so it may run only once a line; a second call
    // would find none of those already taken. It comes before the return below because features
    // can be there without a block.
    std::set<std::string> features = Engine::TakeAppliedFeatures(entity);
    if (!features.empty()) line["features"] = features;
    std::optional<std::array<uint8_t, Engine::kLocomotionBlockSize>> block = Engine::LastLocomotionBlock(entity);
    if (!block) return;
    int32_t style = 0, action = 0;
    float playback = 0;
    // Copied out byte by byte because the block is a plain byte array that cannot be read through
    // an int or float pointer. The fields lie at bytes 12-15, 16-19 and 40-43, so the block has to
    // hold at least 44 bytes.
    std::memcpy(&style, block->data() + 0x0C, 4);
    std::memcpy(&action, block->data() + 0x10, 4);
    std::memcpy(&playback, block->data() + 0x28, 4);
    line["block"] = {{"style", style}, {"action", action}, {"playback", playback}};
}

// A car's speed over the last world step, the engine's steering input, and whether something
// other than its own physics moves it (its body switched off).
void AddCar(const Engine::Entity& entity, nlohmann::json& line) {
    const auto* car = dynamic_cast<const Engine::VehicleObject*>(&entity);
    if (!car) return;
    Engine::Vector4 v = car->linearVelocity;
    // The length of the whole vector, vertical part included: (3, 4, 0) gives 5, and a falling car
    // has speed too.
    line["speed"] = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    line["steer"] = car->steeringInput;
    line["forced"] = !car->motion.bodyOn || car->motion.simpleMovement;
}

nlohmann::json Slots(const Engine::Entity& entity) {
    nlohmann::json list = nlohmann::json::array();
    for (const Engine::SlottedItem& slotted : Engine::SlottedItems(entity)) {
        list.push_back({{"slot", slotted.slot.value}, {"item", slotted.item.value}});
    }
    return list;
}

// The sources of each god mode, by the mode's name; none without any.
void AddGodModes(const Engine::Entity& entity, nlohmann::json& line) {
    // Indexed by the numeric value of the grant's mode, so the order has to match the engine's
    // enumeration; a value past the end is left out.
    static constexpr const char* kModeNames[] = {"Immortal", "Invulnerable", "Mortal"};
    std::vector<Engine::GodModeGrant> grants = Engine::GodModesOf(entity.entityId);
    if (grants.empty()) return;
    nlohmann::json modes = nlohmann::json::object();
    for (const Engine::GodModeGrant& grant : grants) {
        auto mode = static_cast<size_t>(grant.mode);
        // The first source of a mode creates its array and later ones append: two grants of mode 0
        // from A and B give {"Immortal": ["A", "B"]}.
        if (mode < std::size(kModeNames)) modes[kModeNames[mode]].push_back(NameText(grant.source));
    }
    line["godModes"] = modes;
}

// What the dynamic entity system gave it: its tags, the device template it was spawned from, and
// the device whose workspot holds it.
void AddSpawn(const Engine::Entity& entity, nlohmann::json& line) {
    nlohmann::json tags = nlohmann::json::array();
    for (Engine::CName tag : entity.tags) tags.push_back(NameText(tag));
    // Written even when empty, unlike the template and the workspot.
    line["tags"] = tags;
    if (std::optional<Engine::DeviceTemplate> device = Engine::FindDeviceTemplate(entity.templatePath)) line["template"] = device->path;
    Engine::EntityID holder = Engine::WorkspotDeviceOf(entity.entityId);
    // A hash of 0 stands for no holder.
    if (holder.hash != 0) line["workspot"] = holder.hash;
}

// Builds the keys each entity has first and the conditional ones after. The order of the calls
// does not show in the file, because nlohmann::json sorts an object's keys. The casts drop const
// for GetType and AddLocomotion, which take a mutable entity.
nlohmann::json EntityLine(const Engine::Entity& entity) {
    Engine::Vector4 at = entity.WorldPosition();
    nlohmann::json line = {
        {"id", entity.entityId.hash},
        {"class", const_cast<Engine::Entity&>(entity).GetType()->Name()},
        {"record", entity.record.value},
        {"x", at.X},
        {"y", at.Y},
        {"z", at.Z},
        {"yaw", Engine::QuaternionToEulerAngles(entity.WorldOrientation()).Yaw},
        {"attached", entity.IsAttached()},
    };
    if (!entity.networkId.empty()) line["netId"] = entity.networkId;
    AddSpawn(entity, line);
    AddGodModes(entity, line);
    line["components"] = Components(entity);
    line["slots"] = Slots(entity);
    if (std::optional<Engine::SeatTaken> seat = Engine::SeatOf(entity)) line["mount"] = {{"vehicle", seat->vehicle.hash}, {"seat", seat->seat}};
    if (std::optional<nlohmann::json> look = Look(entity)) line["look"] = *look;
    // Compared by address, so the camera is added to one entity at most, and to none while there
    // is no local player.
    if (&entity == Engine::LocalPlayer().Get()) {
        Engine::Vector4 camera = Engine::CameraWorldPosition();
        line["camera"] = {{"x", camera.X}, {"y", camera.Y}, {"z", camera.Z}};
    }
    AddLocomotion(const_cast<Engine::Entity&>(entity), line);
    AddCar(entity, line);
    if (std::optional<Engine::DoorState> door = Engine::DoorStateOf(entity)) {
        line["door"] = {{"open", door->open}, {"locked", door->locked}, {"sealed", door->sealed}};
    }
    return line;
}

// Whole milliseconds, divided as a double: 1500 ms gives 1.5.
double UnixSeconds() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<double>(ms.count()) / 1000.0;
}

}  // namespace

WorldDump::~WorldDump() {
    if (file_) std::fclose(file_);
}

// Empties an existing file. After a failure file_ is null, which turns AfterFrame into a no-op.
bool WorldDump::Open(const std::filesystem::path& path) {
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void WorldDump::AfterFrame() {
    if (!file_) return;
    nlohmann::json entities = nlohmann::json::array();
    for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) entities.push_back(EntityLine(*entity.Get()));
    nlohmann::json line = {
        {"frame", ++frame_},
        {"wall", UnixSeconds()},
        {"clock", static_cast<double>(Win::SteadyClockNs()) / 1e9},
        {"entities", std::move(entities)},
    };
    // The text goes through %s because a percent sign in a name would otherwise be taken as a
    // format. Strings in the line have to be UTF-8, or dump() throws.
    std::fprintf(file_, "%s\n", line.dump().c_str());
    std::fflush(file_);
}

}  // namespace GameHost
