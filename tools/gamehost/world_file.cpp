/*
 * Sets up a test's world in two passes over a file of JSON lines. The reading pass checks only the
 * outer shape of each line and keeps its text with its line number. The placing pass parses that
 * text again and hands each object to the engine in file order. Problems inside an object surface
 * only then: the placing helpers throw, and PlaceWorld turns the first exception into a message
 * with path and line number.
 */
#include "tools/gamehost/world_file.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "platform/engine/box_world.h"
#include "platform/engine/doors.h"
#include "platform/engine/rotations.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"

namespace GameHost {
namespace {

using Json = nlohmann::json;

// The caller picks w: 1 for positions, 0 for half extents.
Engine::Vector4 Point(const Json& value, float w) {
    if (!value.is_array() || value.size() != 3) throw std::invalid_argument("a point is [x, y, z]");
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), w};
}

void PlaceBox(const Json& box) {
    Engine::WorldBox placed;
    placed.centre = Point(box.at("centre"), 1);
    placed.halfExtents = Point(box.at("half"), 0);
    placed.orientation = {0, 0, box.value("yaw", 0.0f)};
    Engine::AddWorldBox(Engine::CName(box.value("group", std::string("Static"))), placed);
}

void PlaceDoor(const Json& door) {
    Engine::DoorSettings settings;
    bool automatic = door.value("automatic", false);
    // Only the presence of "type" counts, not its value; "automatic" then picks between the two
    // moving types.
    settings.type = !door.contains("type") ? Engine::DoorType::None
                    : automatic            ? Engine::DoorType::Automatic
                                           : Engine::DoorType::Manual;
    settings.closesItself = automatic;
    settings.locked = door.value("locked", false);
    settings.sealed = door.value("sealed", false);
    Engine::PlaceDoor({door.at("id").get<uint64_t>()}, Point(door.at("position"), 1), door.value("yaw", 0.0f), settings);
}

void PlaceLift(const Json& lift) {
    Engine::PlaceLift({lift.at("id").get<uint64_t>()}, Point(lift.at("position"), 1), lift.value("yaw", 0.0f));
}

void PlaceCharacter(const Json& npc) {
    Engine::TweakDBID record = Engine::TweakDBIdOf(npc.at("record").get<std::string>());
    Engine::Quaternion facing = Engine::ToQuaternion({0, 0, npc.value("yaw", 0.0f)});
    if (!Engine::SpawnFromRecord(record, Point(npc.at("position"), 1), facing, "")) throw std::invalid_argument("no such character record");
}

bool KnownKind(const std::string& kind) { return kind == "box" || kind == "door" || kind == "lift" || kind == "npc"; }

// Relies on ReadWorldFile having let through only objects with exactly one known key. The last
// branch takes whatever is left, so a kind added to KnownKind needs its own branch here.
void PlaceLine(const Json& line) {
    const std::string& kind = line.begin().key();
    const Json& what = line.begin().value();
    if (kind == "box") return PlaceBox(what);
    if (kind == "door") return PlaceDoor(what);
    if (kind == "lift") return PlaceLift(what);
    PlaceCharacter(what);
}

}  // namespace

std::string ReadWorldFile(const std::filesystem::path& path, WorldFile& file) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path.string();
    file.path = path;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions off, bad JSON gives a discarded value, which fails the is_object test
        // below.
        Json line = Json::parse(text, nullptr, false);
        if (!line.is_object() || line.size() != 1 || !KnownKind(line.begin().key())) {
            return path.string() + ":" + std::to_string(number) + ": not one box, door, lift or npc";
        }
        file.lines.emplace_back(number, text);
    }
    return "";
}

std::string PlaceWorld(const WorldFile& file) {
    for (const auto& [number, text] : file.lines) {
        try {
            PlaceLine(Json::parse(text));
        } catch (const std::exception& problem) {
            // What earlier lines placed stays in the world.
            return file.path.string() + ":" + std::to_string(number) + ": " + problem.what();
        }
    }
    return "";
}

}  // namespace GameHost
