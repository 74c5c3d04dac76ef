#pragma once
// What remote players' copies must do end to end: the game server's message log tells each
// remote's true path, and the stand-in game's world dump where its copy stood in each frame.
// A copy follows its path when, at the one delay that suits it best, it stays close to it, and
// it walks without snaps.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct Point {
    double x = 0, y = 0;
};
double Distance(Point a, Point b);

// A remote's positions by the wall time (Unix seconds) of their making on the server's clock.
using Path = std::map<double, Point>;
// The path's position at that wall time, between its nearest two.
Point At(const Path& path, double wall);
// Each remote's path by network id, from the transform batches the server sent.
std::map<std::string, Path> ServerPaths(const std::vector<nlohmann::json>& log);
// The wall time of each remote's SpawnEntity (or DestroyEntity) the server sent, by network id.
std::map<std::string, double> SentAt(const std::vector<nlohmann::json>& log, const std::string& message);

// A copy in the world dump's frames, by wall time (the frames in which it exists).
using Sightings = std::vector<std::pair<double, Point>>;
// Every copy of the dump file by network id; `copiesInOneFrame` counts frames in which a remote
// had more than one copy.
std::map<std::string, Sightings> CopiesInDump(const std::filesystem::path& dump, size_t& copiesInOneFrame);

struct Following {
    double meanError = 1e9, largestError = 0, delay = 0;  // m, m, s
};
// The delay from 0 to 0.8 s at which the copy's mean distance to its path is least.
Following BestFollowing(const Sightings& seen, const Path& path);

struct Steps {
    double largest = 0;  // m in a 60th of a second
    size_t moving = 0;   // frames in which the copy moved
};
// The copy's steps between frames. The world steps by real elapsed time, so a frame that a busy
// machine delays may walk further in proportion; the dump's clock is read at the frame's end and
// the step's at its start, so a delay counts over the frame before it too.
Steps StepsOf(const Sightings& seen);

}  // namespace TestSupport
