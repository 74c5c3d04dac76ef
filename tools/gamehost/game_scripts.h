#pragma once
// The stand-in game's scripts. The game-side scripts give the native class NetworkGameSystem
// methods of their own, which the plug-in calls by name; until a script interpreter exists they
// are C++ callables defined under the same names with the same parameter types. A test (or the
// stand-in game) installs them, counts the calls and chooses the answers; a game without them
// is a game whose scripts failed to compile, where every call by name fails.
//
// Installed: OnSyncTick (), OnFrameTick (Float), OnFatalDisconnect (String) -> Bool,
// OnCharacterPacket (String), OnSyncPacket (String) (which keeps the sex and body of each
// "PROFILE|" line), OnSyncTick also ticks the copies' looks (avatar_scripts.h), the methods that act on remote entities and the local player's health
// (remote_scripts.cpp): StopAICommand, DestroyTransientEntity, TeleportVehicle, RemoteShoot,
// ApplyRemoteHealth, ApplyLocalHealth, ApplyVehiclePush; and the remote copies' and the local
// player's methods (world_scripts.cpp): SpawnRemoteEntity, OnRemoteSpawned, LocalSeatEntity,
// TeleportPuppet, MoveRemotePuppet, GuardRemoteCopy, KeepRemoteDown, SetRemoteCrouch,
// SetRemoteAim, ApplyRemoteEquip, ApplyRemoteFeature, CopyFoot, DoubleArmed, LocalMoveFlags,
// IsLocalCrouching, LocalAim, LocalVehicleRpm; and the class VantorelAnimLayer of the layer
// graph. Each call is recorded with its arguments as text, separated by '|' (entities by their
// entity id; written only for the calls that are kept or observed), and a test can take any of
// them away again.
// A character line "STALL|<seconds>" keeps the game thread busy that many real seconds (at most
// 10), as a long load would, while the network goes on: a server's script steers it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/class_type.h"
#include "platform/engine/ink_widgets.h"
#include "tools/gamehost/page_pump.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "tools/gamehost/avatar_scripts.h"

namespace GameHost {

struct ScriptCall {
    std::string method;
    std::string text;         // the String argument, or the frame time for OnFrameTick
    int64_t steadyClockNs;    // the game's clock (driven by the host) at the call
};

class GameScripts {
public:
    using Observer = std::function<void(const ScriptCall& call, uint64_t count)>;

    // Defines the methods on the registered class "NetworkGameSystem" (replacing earlier ones
    // of the same names); false when the class is not registered. The object must outlive
    // every call.
    bool Install();

    // The fatal screen: whether OnFatalDisconnect answers that it is open.
    void SetFatalScreenAnswer(bool open) { fatalScreenOpens_.store(open); }
    // The player presses the open fatal screen's button (which calls the native QuitGame) this
    // long after the screen opened; never when unset. The scripts' own screen counts too: a
    // visible ink widget "quit" in a popup, clicked.
    void PressQuitAfter(std::chrono::milliseconds delay) { quitDelay_ = delay; }
    // Told about every call, on the calling thread, with its number for that method.
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // The host calls this after each frame, on the game thread: the page pump (page_pump.h) and
    // the fatal screen's button.
    void AfterFrame();

    // Takes the method off the class: from now on calls of it fail, as in scripts that lack it.
    bool Remove(const std::string& method);

    // The local player as the scripts see it: the move flags (bit 0 crouch, 1 sprint, 2 in the
    // air, 3 held walk), the camera's aim (degrees) and the vehicle the player sits in (0: none).
    void SetLocalMoveFlags(int32_t flags) { moveFlags_.store(flags); }
    void SetLocalAim(float pitch, float yaw);
    void SetLocalSeat(Engine::EntityID vehicle) { seat_.store(vehicle.hash); }
    // The body text of the remote's latest "PROFILE|" line; empty when none came.
    std::string ProfileBody(const std::string& networkId) const;
    // Its sex field ("f" female).
    std::string ProfileSex(const std::string& networkId) const;
    // The local player's character-customization state (avatar_scripts.h). Before the first frame.
    void SetCustomization(const Engine::CustomizationDescription& description) { avatars_.SetCustomization(description); }

    uint64_t Calls(const std::string& method) const;
    // The first 1000 calls of the method, in order.
    std::vector<ScriptCall> CallsOf(const std::string& method) const;
    std::map<std::string, uint64_t> CallCounts() const;

    // A method the scripts define: its name, parameter types, how each argument is recorded,
    // its result type ("" for none) and what it does besides being recorded.
    struct Method {
        std::string name;
        std::vector<std::string> parameterTypes;
        std::vector<std::string (*)(void*)> texts;
        std::string resultType;
        std::function<void(Engine::IScriptable* self, void* const* args, void* result)> act;
    };

private:
    void InstallRemoteMethods(Engine::Class* system);
    std::vector<Method> RemoteMethods();
    std::vector<Method> WorldMethods();
    void Define(Engine::Class* system, const Method& method);
    void PressQuit(const Engine::Handle<Engine::InkWidget>& button);
    void KeepProfile(const std::string& line);
    uint64_t Record(Engine::IScriptable* system, const ScriptCall& call);
    uint64_t Record(Engine::IScriptable* system, uint64_t& count, const ScriptCall& call);
    // The method's count of calls (0 at first), which stays where it is: a defined method keeps
    // it at hand instead of finding it by name twice a call.
    uint64_t& CountOf(const std::string& method);
    // Whether the method's next call is kept or observed: only then is its text written.
    bool WantsText(const uint64_t& count) const;
    bool AnswerFatalScreen(Engine::IScriptable* system, const std::string& reason);

    mutable std::mutex mutex_;
    std::vector<ScriptCall> calls_;
    std::unordered_map<std::string, uint64_t> counts_;
    Observer observer_;
    std::atomic<bool> fatalScreenOpens_{true};
    std::atomic<int32_t> moveFlags_{0};
    std::atomic<uint64_t> aim_{0};  // pitch and yaw, two floats
    std::atomic<uint64_t> seat_{0};
    std::map<std::string, std::string> profileBodies_;  // under mutex_
    std::map<std::string, std::string> profileSexes_;   // under mutex_
    std::optional<std::chrono::milliseconds> quitDelay_;
    // Game thread only.
    Engine::IScriptable* system_ = nullptr;
    PagePump pagePump_;
    std::optional<std::chrono::steady_clock::time_point> screenOpenedAt_;
    bool quitPressed_ = false;
    AvatarScripts avatars_;
};

}  // namespace GameHost
