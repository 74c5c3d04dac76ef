#pragma once
// The stand-in world a test lays out for one run (`gamehost --world FILE`): one JSON object a
// line, each naming what it places,
//   {"box": {"group", "centre": [x, y, z], "half": [x, y, z], "yaw"}}     a collision box (box_world.h)
//   {"door": {"id", "position": [x, y, z], "yaw", "type", "locked", "sealed", "automatic"}}
//   {"lift": {"id", "position": [x, y, z], "yaw"}}                        a lift car (doors.h)
//   {"npc": {"record", "position": [x, y, z], "yaw"}}                     a character from its record
// A door without "type" is one the game never moves; "automatic" makes it open for the player
// and close itself. Yaw in degrees (default 0), flags default false, the group "Static". Blank
// lines are skipped. Game thread, with the game instance up.
#include <filesystem>
#include <string>
#include <vector>

namespace GameHost {

// The file's lines as read at the start, so that a file that cannot be read or parsed stops the
// game before it runs.
struct WorldFile {
    std::filesystem::path path;
    std::vector<std::pair<int, std::string>> lines;  // (line number, text)
};

// "" when every line is one JSON object naming a known kind, else what is wrong.
std::string ReadWorldFile(const std::filesystem::path& path, WorldFile& file);

// Places what the lines list, in order; "" when done, else the first line that could not be placed
// (a field missing or of the wrong type, an unknown record), and nothing after it is placed.
std::string PlaceWorld(const WorldFile& file);

}  // namespace GameHost
