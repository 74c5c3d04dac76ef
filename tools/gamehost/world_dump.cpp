#include "tools/gamehost/world_dump.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "platform/engine/class_type.h"
#include "platform/engine/world.h"
#include "platform/win/clock.h"

namespace GameHost {
namespace {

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
    return line;
}

double UnixSeconds() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<double>(ms.count()) / 1000.0;
}

}  // namespace

WorldDump::~WorldDump() {
    if (file_) std::fclose(file_);
}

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
    std::fprintf(file_, "%s\n", line.dump().c_str());
    std::fflush(file_);
}

}  // namespace GameHost
