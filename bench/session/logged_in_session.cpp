/*
 * Brings the plug-in up inside a benchmark process by playing the parts of the loader, the command
 * line, the engine and the server. Setup runs in one fixed sequence: process surroundings first,
 * then engine and type registration, then scripts and loader interface, and last the login
 * exchange over the in-memory sockets. Options take a separate path, through an ini file written
 * to disk and loaded from there.
 */
#include "bench/session/logged_in_session.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/address_table.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"
#include "platform/loader/loader.h"
#include "platform/win/command_line.h"
#include "platform/win/modules.h"
#include "platform/win/paths.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/registrar.h"
#include "plugin/core/base/script_method.h"
#include "plugin/core/session/native_classes.h"
#include "plugin/core/wire/byte_writer.h"

namespace Vantorel::Bench {
namespace {

uintptr_t ResolveAddress(uint32_t addressId) { return Engine::ResolveAddress(addressId); }

// The benchmarks' game never reloads its scripts once they are installed: the plug-in may keep
// its script methods, as it does in the game.
bool AddReloadCallback(Loader::PluginHandle, void (*)()) { return true; }
const Loader::Scripts kScripts{&AddReloadCallback};
// Of the pointers only the scripts table is set; both constants have static storage, so the
// address handed over stays valid for the whole run.
const Loader::Sdk kLoader{{1, 0, 0, 0, 0}, {3, 0, 88, 46235}, nullptr, nullptr, nullptr, &kScripts};

std::vector<uint8_t> AcceptedLogin() {
    Wire::ByteWriter writer;
    for (uint8_t byte : {0, 0, 0, 0, 0}) writer.PutU8(byte);  // header, result 0
    writer.PutU32(9);
    return writer.Take();
}

}  // namespace

// The transport receives the address of `sockets`, so the caller must keep it alive as long as the
// session is used.
NetworkGameSystem& LoggedInSession(Net::MemorySockets& sockets, GameHost::GameScripts& scripts,
                                   const std::string& arguments) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Win::RegisterModule("Z:\\bench\\red4ext\\RED4ext.dll",
                        {{Loader::kResolveAddressExport, reinterpret_cast<void*>(&ResolveAddress)}});
    Win::SetCommandLine("game.exe --vantorel-server-address=127.0.0.1 --vantorel-server-port=7777 --vantorel-token=t" +
                        (arguments.empty() ? "" : " " + arguments));
    UseNetworkingSocketsBackEnd(&sockets);
    SteamNetworkingErrMsg error;
    GameNetworkingSockets_Init(nullptr, error);
    Engine::StartEngine();
    AppendNativeRegistrars();
    HandRunnersToTypeSystem();
    // The appended registrars must be in place before this pass, and the game instance is created
    // between the two passes.
    Engine::TypeSystem::Get().RunRegisterPass();
    Engine::CreateGameInstance();
    Engine::TypeSystem::Get().RunPostRegisterPass();
    scripts.Install();
    KeepLoaderInterface(nullptr, &kLoader);
    WatchScriptReloads();
    RecordGameThread();
    NetworkGameSystem& system = *GetNetworkGameSystemInstance();
    // This tick comes before the injections because they address the connection held in
    // system.connection; the tick after them runs with the accepted login waiting.
    system.GameTick(0);
    sockets.InjectState(system.connection.load(), k_ESteamNetworkingConnectionState_Connected);
    sockets.InjectMessage(system.connection.load(), AcceptedLogin());
    system.OnGameRestored();
    system.GameTick(0);
    return system;
}

void UseOptions(const std::string& iniText) {
    // Made on the first call and reused, so later calls overwrite the same ini file.
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-bench-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // load below reads it.
    std::ofstream(folder / "vantorel.ini", std::ios::trunc) << iniText;
    LoadConfigFrom(Win::ToWindowsPath(folder) + "\\");
}

}  // namespace Vantorel::Bench
