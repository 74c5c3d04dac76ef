#pragma once
// The stand-in game's command line:
//   gamehost --game-dir DIR [--frames N] [--fps N] [--dt SECONDS] [--dump-types FILE]
//            [--refuse-game-states] [--no-scripts] [--fatal-screen open|never]
//            [--quit-after SECONDS] [--player-events FILE] [--player-at X,Y,Z]
//            [--dump-world FILE] [--world FILE] [--audio-in FILE] [--audio-out FILE] [--audio fake|sdl]
//            [--engine-calls FILE] [--browser chromium|fake] [--customization FILE]
//            [--size WxH] [--backbuffer-format N] [--clear-color R,G,B] [--dump-frame N FILE]
//            [--dump-on-signal FILE] [--double] [--changed-build-byte ID] [--window-log FILE]
//            [--main-menu SAVES] [--help] [-- GAME ARGUMENTS...]
// --help asks for the usage (kUsage) and nothing else.
// The game's scripts (the game folder's r6/scripts in the script machine, and the C++ stand-ins
// of game_scripts.h for the methods no loaded script defines) run unless --no-scripts;
// --engine-calls keeps every native call the scripts make as JSON lines; --fatal-screen says
// whether their fatal disconnect screen opens (default open); --quit-after makes the player
// press the open screen's button that many real seconds after it opened; --player-events plays
// the local player's actions from a file (player_events.h); --player-at says where the local
// player enters the world; --dump-world writes the world's entities after every frame
// (world_dump.h); --world places what the file lists as the player enters the world
// (world_file.h). The machine's sound devices are the fake ones driven by the game's frame clock
// (game_audio.h): --audio-in feeds the microphone from a file, --audio-out keeps what the
// speakers play; --audio sdl opens SDL2's devices instead.
// --browser lays out the plug-in's cef folder with the browser runtime stand-in and its backend
// (game_folder.h); without it there is no cef folder, as on a machine without the runtime.
// --customization gives the local player's character-customization state
// (character_customization.h).
// --main-menu brings the game up at its main menu with those saves (comma-separated, in list
// order) and keeps it there until a load is asked for (main_menu_flow.h).
// The render thread (render_thread.h) presents a WxH swap chain (default 1280x720, also the
// window's client area) of DXGI format N (default 87) cleared to R,G,B (each 0 to 1) every frame;
// --dump-frame writes the picture presented in frame N (1 for the first) as a binary PPM;
// --dump-on-signal writes the next picture presented after each SIGUSR1 the same way (replacing
// the file) and then reports "frame N dumped to FILE", so that a test can take the picture once
// what it waits for (a page, say) is on the screen.
// --window-log writes every message that reaches the game window's procedure (window_thread.h).
// --double plays the scripts' third-person camera with a local double of the player
// (double_camera.h).
// --changed-build-byte plays a game build whose function at address id ID (decimal) begins with
// another byte than the plug-ins expect.
// Started as the game program inside a game folder (bin/x64/Cyberpunk2077.exe, as the launcher
// starts it), --game-dir may be left out, and arguments that are none of the above are game
// arguments too.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace GameHost {

struct HostOptions {
    bool help = false;  // the other fields are left unread
    std::optional<std::filesystem::path> gameDir;
    std::optional<uint64_t> frames;  // none: until SIGINT or SIGTERM
    double fps = 60;                 // 0: frames as fast as they come
    std::optional<double> dt;        // the driven clock's step per frame, in seconds
    std::optional<std::filesystem::path> dumpTypes;
    bool refuseGameStates = false;   // the loader refuses game-state callbacks (a test's control)
    bool scripts = true;
    bool fatalScreenOpens = true;
    std::optional<double> quitAfter;  // real seconds
    std::optional<std::filesystem::path> playerEvents;
    std::optional<std::filesystem::path> audioIn;   // raw 32-bit float mono at 48 kHz
    std::optional<std::filesystem::path> audioOut;  // raw 32-bit float stereo, interleaved
    bool sdlAudio = false;
    std::optional<std::filesystem::path> engineCalls;  // JSON lines of the scripts' native calls
    std::optional<std::array<float, 3>> playerAt;
    std::optional<std::filesystem::path> dumpWorld;
    std::optional<std::filesystem::path> world;
    std::optional<std::string> browser;  // the runtime stand-in's backend
    std::optional<std::filesystem::path> customization;
    std::optional<std::vector<std::string>> mainMenu;  // the saves, in list order
    uint32_t width = 1280;
    uint32_t height = 720;
    uint32_t backBufferFormat = 87;
    std::array<float, 3> clearColor = {0.1f, 0.2f, 0.3f};
    uint64_t dumpFrame = 0;  // 0: none
    std::filesystem::path dumpFrameFile;
    std::optional<std::filesystem::path> signalDumpFile;
    std::optional<std::filesystem::path> windowLog;
    bool localDouble = false;
    std::optional<uint32_t> changedBuildByte;  // an address id
    std::vector<std::string> gameArguments;
};

struct ParsedOptions {
    std::optional<HostOptions> options;
    std::string error;  // when there are no options
};

// asGameProgram: the process runs as the game program, so loose arguments belong to the game.
ParsedOptions ParseHostOptions(const std::vector<std::string>& arguments, bool asGameProgram);

// Puts the options back into arguments (for starting the game program from the game folder).
std::vector<std::string> HostArguments(const HostOptions& options);

// Every option the parser takes, each named in the usage.
std::span<const std::string_view> HostOptionNames();

// The usage: every option with what it does.
extern const char* const kUsage;

}  // namespace GameHost
