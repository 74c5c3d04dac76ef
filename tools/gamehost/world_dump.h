#pragma once
// The world as a test reads it: after every frame one JSON line
//   {"frame": 1, "wall": <Unix seconds>, "clock": <the game's clock, seconds>,
//    "entities": [{"id", "class", "netId" (when it stands for a remote), "record", "tags" (of its
//                  dynamic spawn), "template" (the device template it was spawned from, when it
//                  was), "workspot" (the device whose workspot holds it, when one does), "x", "y", "z",
//                  "yaw", "attached", "components": [{"name", "class", "enabled", "bind"}, ...],
//                  "slots": [{"slot", "item"}, ...] (the filled attachment slots, record ids),
//                  "mount" (while seated: {"vehicle": entity id, "seat": seat name}),
//                  "look" (once its appearance changer or gender was touched):
//                  {"keys": [...], "morphs": [[region, target], ...], "gender", "built"},
//                  for the local player "camera" ({"x", "y", "z"}: the first-person camera's
//                  world position),
//                  and for puppets "controller" (the name of the move component's controller,
//                  "" without one), "ai" ("running" or "stopped") and "block" ({"style", "action",
//                  "playback"} of the last locomotion block) and "features" (the names of the
//                  animation features applied to it since the last line, when any), and for cars
//                  "speed" (m/s over the last step), "steer" (the engine's steering input) and
//                  "forced" (body off or on simple movement), and for doors "door" ({"open",
//                  "locked", "sealed"})}, ...]}
// with every entity of the world, the local player included. Written line by line and flushed,
// so that a test may read it while the game runs.
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace GameHost {

class WorldDump {
public:
    WorldDump() = default;
    ~WorldDump();
    WorldDump(const WorldDump&) = delete;
    WorldDump& operator=(const WorldDump&) = delete;

    // False when the file cannot be created.
    bool Open(const std::filesystem::path& path);
    // One line for the frame that just ended; nothing when no file is open.
    void AfterFrame();

private:
    std::FILE* file_ = nullptr;
    uint64_t frame_ = 0;
};

}  // namespace GameHost
