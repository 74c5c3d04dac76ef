// The stand-in game: a process that plays Cyberpunk 2077 with its plug-in loader for the plug-in
// (see host_options.h for the command line). Given a game folder, it lays out what the folder
// lacks and starts itself again as the game program inside it, so that the process's program is
// the game's, as on a player's machine. Then, on its main thread: the engine starts, the loader
// loads the plug-ins, the type system runs its registration passes, the game instance comes up
// (with one more post-registration pass), the game's scripts are installed (the game folder's
// scripts in the script machine, the C++ stand-ins for what they do not define), and the game
// states run, Running once per frame, with the world attached and a game restored into it at
// its start (with --main-menu: once the menu's load is through, main_menu_flow.h).
// The game's command line is printed with the session token's value masked. Started as the game
// program, it also takes host options from GAMEHOST_OPTIONS (words separated by white space), the
// way a test hands them through the launcher, which starts the game with the game's arguments only.
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/build_bytes.h"
#include "platform/engine/camera_thread.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/item_records.h"
#include "platform/engine/game_menus.h"
#include "platform/engine/game_world.h"
#include "platform/engine/main_menu.h"
#include "platform/engine/move_controllers.h"
#include "platform/engine/physics_thread.h"
#include "platform/engine/script_api/script_api.h"
#include "platform/engine/system_requests.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/type_dump.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "platform/engine/world_events.h"
#include "platform/loader/loader.h"
#include "platform/win/clock.h"
#include "platform/win/command_line.h"
#include "platform/win/known_folders.h"
#include "platform/win/modules.h"
#include "platform/win/paths.h"
#include "tools/gamehost/double_camera.h"
#include "tools/gamehost/frame_loop.h"
#include "tools/gamehost/game_audio.h"
#include "tools/gamehost/game_folder.h"
#include "tools/gamehost/game_input.h"
#include "tools/gamehost/game_scripts.h"
#include "tools/gamehost/game_window.h"
#include "tools/gamehost/host_options.h"
#include "tools/gamehost/loader_config.h"
#include "tools/gamehost/loader_log.h"
#include "tools/gamehost/local_player_state.h"
#include "tools/gamehost/main_menu_flow.h"
#include "tools/gamehost/player_events.h"
#include "tools/gamehost/plugin_loader.h"
#include "tools/gamehost/render_thread.h"
#include "tools/gamehost/script_host.h"
#include "tools/gamehost/window_thread.h"
#include "tools/gamehost/world_dump.h"
#include "tools/gamehost/world_file.h"

namespace GameHost {
namespace {

namespace fs = std::filesystem;
using Loader::GameStateType;

// The local player enters the world here when the game is restored.
constexpr Engine::EntityID kLocalPlayer{1};
constexpr Engine::Vector4 kLocalPlayerStart{100, 200, 10, 1};

uintptr_t ResolveAddressForPlugins(uint32_t addressId) { return Engine::ResolveAddress(addressId); }

void OnStopSignal(int) { StopFrames(); }

void OnDumpSignal(int) { RenderThread::AskForDump(); }

// The arguments joined by single spaces, the session token's value shown as "***".
std::string MaskedArguments(const std::vector<std::string>& arguments) {
    constexpr std::string_view kToken = "--vantorel-token=";
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        line += argument.starts_with(kToken) ? std::string(kToken) + "***" : argument;
    }
    return line;
}

// GAMEHOST_OPTIONS split at white space.
std::vector<std::string> OptionsFromEnvironment() {
    std::vector<std::string> words;
    const char* options = std::getenv("GAMEHOST_OPTIONS");
    std::istringstream in(options != nullptr ? options : "");
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

void HandleStopSignals() {
    struct sigaction action{};
    action.sa_handler = &OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void HandleDumpSignal() {
    struct sigaction action{};
    action.sa_handler = &OnDumpSignal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

// The loader's library lives inside this process; plug-ins find its resolver by module and
// export name, from the moment they are opened.
void OfferLoaderLibrary(const fs::path& gameDir) {
    Win::RegisterModule(Win::ToWindowsPath(gameDir / "red4ext" / "RED4ext.dll"),
                        {{Loader::kResolveAddressExport, reinterpret_cast<void*>(&ResolveAddressForPlugins)}});
}

void RunRegistration(bool withGameInstance) {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    if (!withGameInstance) {
        Report("engine", "register pass: %zu callbacks", types.RunRegisterPass());
        Report("engine", "post-register pass: %zu callbacks", types.RunPostRegisterPass());
        return;
    }
    Engine::CreateGameInstance();
    // The game's database knows the items that tests issue.
    Engine::DescribeTestItemRecords();
    Report("engine", "game instance created");
    Report("engine", "post-register pass: %zu callbacks", types.RunPostRegisterPass());
}

// How many calls of each script method the game's log shows; the rest are only counted.
uint64_t ShownCalls(const std::string& method) {
    if (method == "OnSyncTick") return 5;
    if (method == "OnFrameTick") return 1;
    if (method == "OnFatalDisconnect") return 3;
    return 50;
}

void InstallScripts(GameScripts& scripts, const HostOptions& options) {
    if (!options.scripts) {
        Report("scripts", "none: the game runs without its scripts");
        return;
    }
    Report("scripts", "game API: %zu declaration files", Engine::ScriptApi::Files().size());
    if (!scripts.Install()) {
        Report("scripts", "not installed: no class NetworkGameSystem");
        return;
    }
    scripts.SetFatalScreenAnswer(options.fatalScreenOpens);
    if (options.quitAfter) {
        scripts.PressQuitAfter(std::chrono::milliseconds(std::llround(*options.quitAfter * 1000)));
    }
    int64_t startNs = Win::SteadyClockNs();
    scripts.SetObserver([startNs](const ScriptCall& call, uint64_t count) {
        if (count > ShownCalls(call.method)) return;
        double at = static_cast<double>(call.steadyClockNs - startNs) / 1e9;
        Report("scripts", "%s #%llu at %.3f s%s%s", call.method.c_str(), static_cast<unsigned long long>(count), at,
               call.text.empty() ? "" : ": ", call.text.c_str());
    });
    Report("scripts", "installed (fatal screen %s)", options.fatalScreenOpens ? "opens" : "never opens");
}

void ReportScriptCalls(const GameScripts& scripts) {
    std::string counts;
    for (const auto& [method, count] : scripts.CallCounts()) {
        counts += (counts.empty() ? "" : ", ") + method + " " + std::to_string(count);
    }
    Report("scripts", "calls: %s", counts.empty() ? "none" : counts.c_str());
}

void ReportSaveLoad(const Engine::SaveLoadRequest& request) {
    if (request.lastCheckpoint) {
        Report("game", "load of the last checkpoint requested");
        return;
    }
    Report("game", "load of save game %d requested", request.slot);
}

void RunOnce(PluginLoader& loader, GameStateType state) {
    loader.EnterState(state);
    loader.UpdateState(state);
    loader.ExitState(state);
}

Engine::Vector4 PlayerStart(const HostOptions& options) {
    if (!options.playerAt) return kLocalPlayerStart;
    const auto& at = *options.playerAt;
    return {at[0], at[1], at[2], 1};
}

// After each frame's update: the world moves on by the frame's time, the game's camera follows the
// player's eye, and the engine's physics and camera threads take their step of it beside the game thread, then the game's scripts and the
// player's actions run, the script machine closes its frame, and the world is written out.
// At the main menu the world is not there yet: only the scripts and the player's actions run.
std::function<void()> AfterEachFrame(GameScripts& scripts, ScriptHost& scriptHost, PlayerEventPlayer& player,
                                     WorldDump& dump, Engine::PhysicsThread& physics, Engine::CameraThread& camera,
                                     std::function<bool()> inWorld) {
    return [&scripts, &scriptHost, &player, &dump, &physics, &camera, inWorld, previousNs = Win::SteadyClockNs()]() mutable {
        int64_t nowNs = Win::SteadyClockNs();
        float dt = static_cast<float>(static_cast<double>(nowNs - previousNs) / 1e9);
        previousNs = nowNs;
        bool world = inWorld();
        if (world) {
            Engine::StepWorld(dt);
            FollowLocalPlayerEye();
            physics.Step(dt);
            camera.Frame();
        }
        RaiseWindowInput();
        scripts.AfterFrame();
        player.AfterFrame();
        scriptHost.EndFrame();
        if (world) dump.AfterFrame();
    };
}

// The engine's locomotion threads, stepping puppets' move controllers beside the game thread.
constexpr int kMoveWorkers = 2;
constexpr float kMoveWorkerHz = 120;

void RunStates(PluginLoader& loader, const HostOptions& options, const WorldFile& world, GameScripts& scripts,
               ScriptHost& scriptHost, PlayerEventPlayer& player, WorldDump& dump, const GameAudio& audio,
               RenderThread& render, WindowThread& windowThread) {
    RunOnce(loader, GameStateType::BaseInitialization);
    RunOnce(loader, GameStateType::LoadingInitialization);
    loader.EnterState(GameStateType::Running);
    auto enterWorld = [&options, &world] {
        Engine::SpawnLocalPlayer(kLocalPlayer, PlayerStart(options));
        if (std::string error = PlaceWorld(world); !error.empty()) std::fprintf(stderr, "gamehost: %s\n", error.c_str());
        Engine::AttachWorld();
        Engine::RestoreGame();
    };
    std::optional<MainMenuFlow> menu;
    if (options.mainMenu) {
        menu.emplace(*options.mainMenu, enterWorld);
        Engine::SetSaveLoadListener([&menu](const Engine::SaveLoadRequest& request) {
            ReportSaveLoad(request);
            menu->LoadRequested();
        });
        menu->Open();
    } else {
        enterWorld();
    }
    Engine::StartMoveWorkers(kMoveWorkers, kMoveWorkerHz);
    DoubleCamera doubleCamera;
    const bool standInDouble = options.localDouble && !ScriptsHaveTheirCamera();
    if (options.localDouble && !standInDouble) Report("game", "--double left to the scripts' own third-person camera");
    auto physics = std::make_unique<Engine::PhysicsThread>();
    auto camera = std::make_unique<Engine::CameraThread>();
    std::function<void()> afterFrame = AfterEachFrame(scripts, scriptHost, player, dump, *physics, *camera,
                                                      [&menu] { return !menu || menu->InWorld(); });
    uint64_t frames = RunFrames(loader, {options.frames, options.fps, options.dt, [&player] { player.BeforeUpdate(); },
                                         [&] {
                                             if (standInDouble) doubleCamera.AfterFrame();
                                             afterFrame();
                                             if (menu) menu->AfterFrame();
                                             render.Frame();
                                             windowThread.FrameDone();
                                         },
                                         [&audio] { audio.AfterClockStep(); }});
    if (standInDouble) doubleCamera.End();
    camera->Finish();
    Report("game", "camera thread: %llu frames, the outside camera allowed in %llu",
           static_cast<unsigned long long>(camera->Frames()), static_cast<unsigned long long>(camera->OutsideAllowed()));
    physics.reset();
    camera.reset();
    Engine::StopMoveWorkers();
    Engine::SetSaveLoadListener(&ReportSaveLoad);
    if (menu && !menu->InWorld()) Engine::CloseSingleplayerMenu();
    Engine::DetachWorld();
    loader.ExitState(GameStateType::Running);
    Report("game", "Running state left after %llu frames", static_cast<unsigned long long>(frames));
    RunOnce(loader, GameStateType::Shutdown);
}

int RunGame(const HostOptions& options, const fs::path& gameDir) {
    std::vector<PlayerEvent> playerEvents;
    if (options.playerEvents) {
        std::string error;
        std::optional<std::vector<PlayerEvent>> loaded = LoadPlayerEvents(*options.playerEvents, error);
        if (!loaded) {
            std::fprintf(stderr, "gamehost: %s\n", error.c_str());
            return 2;
        }
        playerEvents = std::move(*loaded);
    }
    GameScripts scripts;
    std::optional<Engine::CustomizationDescription> customization;
    if (options.customization) {
        std::ifstream file(*options.customization);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Engine::CustomizationDescription description;
        if (std::string error; !file || !Engine::ParseCustomization(text, description, error)) {
            std::fprintf(stderr, "gamehost: %s: %s\n", options.customization->c_str(), file ? error.c_str() : "cannot read");
            return 2;
        }
        scripts.SetCustomization(description);
        customization = description;
    }
    PlayerEventPlayer player(std::move(playerEvents), options.scripts ? &scripts : nullptr);
    WorldFile world;
    if (std::string error = options.world ? ReadWorldFile(*options.world, world) : ""; !error.empty()) {
        std::fprintf(stderr, "gamehost: %s\n", error.c_str());
        return 2;
    }
    WorldDump dump;
    if (options.dumpWorld && !dump.Open(*options.dumpWorld)) {
        std::fprintf(stderr, "gamehost: cannot write %s\n", options.dumpWorld->c_str());
        return 2;
    }
    GameAudio audio;  // outlives the plug-ins, which close their devices at unload
    if (std::string error; !audio.SetUp({options.audioIn, options.audioOut, options.sdlAudio}, error)) {
        std::fprintf(stderr, "gamehost: %s\n", error.c_str());
        return 2;
    }
    OpenLoaderLog(LoaderLogIn(gameDir));
    std::vector<std::string> commandLine{Win::ToWindowsPath(GameProgramIn(gameDir))};
    commandLine.insert(commandLine.end(), options.gameArguments.begin(), options.gameArguments.end());
    Win::SetCommandLine(Win::BuildCommandLine(commandLine));
    HandleStopSignals();
    Report("game", "game folder %s", Win::ToWindowsPath(gameDir).c_str());
    Report("game", "command line: %s", MaskedArguments(options.gameArguments).c_str());
    Report("game", "working folder: %s", Win::GetCurrentDirectory().c_str());

    Engine::StartEngine();
    Engine::SetSaveLoadListener(&ReportSaveLoad);
    Engine::SetGameNoticeListener([](const std::string& notice) { Report("game", "%s", notice.c_str()); });
    WindowThread windowThread;
    if (std::string error; !windowThread.Start(options.width, options.height, options.windowLog, error)) {
        std::fprintf(stderr, "gamehost: %s\n", error.c_str());
        return 2;
    }
    Win::HWND window = windowThread.Window();
    player.SetGameWindow(window);
    player.SetPageRuntime(BrowserRuntimeIn(gameDir));
    RenderThread render;
    if (std::string error; !render.Start(window, {options.width, options.height, options.backBufferFormat,
                                                  options.clearColor, options.dumpFrame,
                                                  options.dumpFrameFile.string(),
                                                  options.signalDumpFile.value_or("").string()}, error)) {
        std::fprintf(stderr, "gamehost: %s\n", error.c_str());
        return 2;
    }
    if (options.signalDumpFile) HandleDumpSignal();
    OfferLoaderLibrary(gameDir);
    if (options.changedBuildByte) Engine::ChangeExpectedBuildByte(*options.changedBuildByte);
    PluginLoader loader(options.refuseGameStates);
    loader.LoadPlugins(PluginsFolderIn(gameDir), IgnoredPluginFolders(gameDir));
    RunRegistration(false);
    InstallScripts(scripts, options);
    ScriptHost scriptHost;
    if (options.scripts) scriptHost.Load(gameDir, options.engineCalls);
    RunRegistration(true);
    // The scripts read the player's look from the game's customization system.
    if (customization) Engine::SetPlayerCustomization(Engine::CustomizationOf(*customization));
    if (options.dumpTypes && !Engine::WriteTypeTable(*options.dumpTypes)) {
        Report("game", "cannot write the type table to %s", options.dumpTypes->c_str());
        return 1;
    }
    RunStates(loader, options, world, scripts, scriptHost, player, dump, audio, render, windowThread);
    render.Stop();
    ReportScriptCalls(scripts);
    scriptHost.ReportTimes();
    Engine::DestroyGameInstance();
    loader.UnloadPlugins();
    windowThread.Stop();
    CloseGameWindow(window);
    Engine::StopEngine();
    Report("game", "exit 0");
    return 0;
}

// Starts the game program inside the game folder with the same options; returns only on failure.
int StartGameProgram(const HostOptions& options, const fs::path& gameDir, const fs::path& self) {
    if (std::string failed = LayOutGameFolder(gameDir, self); !failed.empty()) {
        std::fprintf(stderr, "gamehost: %s\n", failed.c_str());
        return 1;
    }
    if (options.browser) {
        if (std::string failed = LayOutBrowserRuntime(gameDir, self, *options.browser); !failed.empty()) {
            std::fprintf(stderr, "gamehost: %s\n", failed.c_str());
            return 1;
        }
    }
    std::string program = GameProgramIn(gameDir).string();
    std::vector<std::string> arguments = HostArguments(options);
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    std::perror("gamehost: cannot start the game program");
    return 1;
}

}  // namespace
}  // namespace GameHost

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    std::optional<fs::path> ownGameDir = GameHost::GameFolderOf(self);
    std::vector<std::string> arguments;
    if (ownGameDir) arguments = GameHost::OptionsFromEnvironment();
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    GameHost::ParsedOptions parsed = GameHost::ParseHostOptions(arguments, ownGameDir.has_value());
    if (!parsed.options) {
        std::fprintf(stderr, "gamehost: %s\n%s", parsed.error.c_str(), GameHost::kUsage);
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(GameHost::kUsage, stdout);
        return 0;
    }
    GameHost::HostOptions options = *parsed.options;
    fs::path gameDir = options.gameDir ? fs::absolute(*options.gameDir).lexically_normal() : *ownGameDir;
    options.gameDir = gameDir;
    if (!ownGameDir || !fs::equivalent(*ownGameDir, gameDir, error)) {
        return GameHost::StartGameProgram(options, gameDir, self);
    }
    return GameHost::RunGame(options, gameDir);
}
