#pragma once
// A network session in one test: the simulated engine with a game instance and its network
// game system (made by the plug-in's own registration), the transport's in-memory back-end, the
// stand-in game's scripts, and a recording of the plug-in's log and of process ends. The game's
// command line names a server and a token; a test may change the server options before the
// first tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"
#include "platform/net/memory_sockets.h"
#include "platform/loader/loader.h"
#include "platform/win/command_line.h"
#include "platform/win/modules.h"
#include "platform/win/process_exit.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/features/mod_report_schedule.h"
#include "plugin/core/session/native_classes.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/core/base/registrar.h"
#include "plugin/core/wire/byte_writer.h"
#include "plugin/core/wire/message_header.h"
#include "plugin/packages/package_service.h"
#include "tools/gamehost/game_scripts.h"

namespace Vantorel::Testing {

inline constexpr const char* kGameProgram = "\"Z:\\nowhere\\game\\bin\\x64\\Cyberpunk2077.exe\"";
inline constexpr const char* kServerOptions = "--vantorel-server-address=127.0.0.1 --vantorel-server-port=7777";
inline constexpr const char* kToken = "tok-5ecret";

// The game's command line in a session: the program, the server and the token.
inline std::string SessionCommandLine() {
    return std::string(kGameProgram) + " " + kServerOptions + " --vantorel-token=" + kToken;
}

// A client-bound message: header (channel 0, kind, 0), then the payload.
inline std::vector<uint8_t> Message(Wire::ClientBoundKind kind, std::span<const uint8_t> payload = {}) {
    Wire::ByteWriter writer;
    writer.PutU8(0);
    writer.PutU16(static_cast<uint16_t>(kind));
    writer.PutU8(0);
    writer.PutBytes(payload);
    return writer.Take();
}

// The text line a sent message carries; none for other messages and for the mod report, which a
// login starts on a thread of its own and a later tick sends whenever that thread is done.
inline std::optional<std::string> SentTextLine(const Net::SentMessage& message) {
    const std::vector<uint8_t>& bytes = message.bytes;
    constexpr auto kText = static_cast<uint8_t>(Wire::ServerBoundKind::CharacterText);
    if (bytes.size() <= 4 || bytes[1] != kText) return std::nullopt;
    std::string text(bytes.begin() + 4, bytes.end());
    if (text.starts_with("MODS|")) return std::nullopt;
    return text;
}

inline std::vector<uint8_t> LoginAnswer(uint8_t result, uint32_t serverVersion = 9) {
    Wire::ByteWriter payload;
    payload.PutU8(result);
    payload.PutU32(serverVersion);
    std::vector<uint8_t> bytes = payload.Take();
    return Message(Wire::ClientBoundKind::AuthResultClientBound, bytes);
}

inline std::vector<uint8_t> CharacterLine(std::string_view text) {
    return Message(Wire::ClientBoundKind::CharacterText,
                   {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

class SessionTest : public testing::Test {
protected:
    static uintptr_t ResolveAddress(uint32_t addressId) { return Engine::ResolveAddress(addressId); }

    static void SetUpTestSuite() {
        static const bool registered = [] {
            // The loader's library, through which the plug-in reaches the engine's script calls.
            Win::RegisterModule("Z:\\nowhere\\game\\red4ext\\RED4ext.dll",
                                {{Loader::kResolveAddressExport, reinterpret_cast<void*>(&ResolveAddress)}});
            Win::SetCommandLine(SessionCommandLine());
            Engine::StartEngine();
            AppendNativeRegistrars();
            HandRunnersToTypeSystem();
            Engine::TypeSystem::Get().RunRegisterPass();
            Engine::TypeSystem::Get().RunPostRegisterPass();  // no game instance yet: creation waits
            Engine::StopEngine();
            return true;
        }();
        (void)registered;
    }

    void SetUp() override {
        Log::SetSink([this](Log::Level, std::string_view line) {
            std::lock_guard lock(mutex_);
            log_.emplace_back(line);
        });
        Win::SetProcessExitHook([this](uint32_t code) {
            std::lock_guard lock(mutex_);
            exits_.push_back(code);
        });
        Win::SetCommandLine(SessionCommandLine());
        GameNetworkingSockets_Kill();
        UseNetworkingSocketsBackEnd(&sockets_);
        SteamNetworkingErrMsg error;
        ASSERT_TRUE(GameNetworkingSockets_Init(nullptr, error));
        RecordGameThread();
        OpenGameThreadQueue();
        ASSERT_TRUE(scripts_.Install());
        Engine::StartEngine();
        StartGameInstance();
    }

    // The game instance ends (its systems go with it) and the next one starts with a new
    // network game system.
    void StartNextGameInstance() {
        Engine::DestroyGameInstance();
        system_ = nullptr;
        StartGameInstance();
    }

    void TearDown() override {
        // A login starts a report build on its own thread; it must not outlive the test process.
        EXPECT_TRUE(AwaitModReport(std::chrono::seconds(60)));
        // A login starts the package worker, which must not outlive the test either.
        Packages::PackageService::Instance().Stop();
        Engine::StopEngine();
        GameNetworkingSockets_Kill();
        UseNetworkingSocketsBackEnd(nullptr);
        Win::SetProcessExitHook({});
        Log::SetSink({});
    }

    NetworkGameSystem& System() { return *system_; }

    void StartGameInstance() {
        Engine::CreateGameInstance();
        CreateNetworkGameSystem();
        system_ = GetNetworkGameSystemInstance();
        ASSERT_NE(system_, nullptr);
        system_->fatal.box = &box_;
        system_->fatal.watchdogDelay = std::chrono::hours(1);  // tests that need it set their own
    }

    // The first tick, which connects; returns the connection.
    HSteamNetConnection Connect() {
        System().GameTick(0);
        return System().connection.load();
    }

    void Deliver(const std::vector<uint8_t>& message) { sockets_.InjectMessage(System().connection.load(), message); }

    void ConnectAndLogIn() {
        Connect();
        sockets_.InjectState(System().connection.load(), k_ESteamNetworkingConnectionState_Connected);
        Deliver(LoginAnswer(0));
        System().GameTick(0);
    }

    std::vector<std::string> LogLines() {
        std::lock_guard lock(mutex_);
        return log_;
    }

    bool Logged(const std::string& line) {
        std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::vector<uint32_t> Exits() {
        std::lock_guard lock(mutex_);
        return exits_;
    }

    Net::MemorySockets sockets_;
    GameHost::GameScripts scripts_;
    DisconnectBox box_;

private:
    NetworkGameSystem* system_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<uint32_t> exits_;
};

}  // namespace Vantorel::Testing
