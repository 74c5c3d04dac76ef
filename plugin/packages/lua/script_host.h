#pragma once
// Holds every Lua resource of the plug-in. It loads a verified script package as a resource
// (replacing a running version only once the new one is prepared), unloads resources, ticks
// them once a frame within a frame budget and in turn, owns the registry of chat commands that
// resources register, and takes the messages for resources (server events, page messages,
// commands) from any thread into one locked queue for delivery on the game thread.
//
// Load, Unload and Tick belong to the game thread and refuse any other with a log line; the
// message entry points, the command registry and IsLoaded are safe from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "plugin/packages/lua/resource_types.h"

namespace Vantorel::Scripting {

class Resource;

// A monotonic clock in milliseconds.
using LiveClock = std::function<double()>;

// The process's monotonic clock, in ms.
double SteadyClockMs();

enum class AddCommandResult { Added = 0, OwnedByAnother = 1, TooMany = 2 };

// At most this many resources are loaded at once.
inline constexpr size_t kMaxResources = 32;
// Messages waiting in the host's queue.
inline constexpr size_t kHostQueueLimit = 512;
// What a frame may spend on resource ticks, looked at between resources.
inline constexpr double kFrameBudgetMs = 8.0;
// The longest command line and the longest page message argument taken.
inline constexpr size_t kMaxCommandLine = 512;
inline constexpr size_t kMaxUiArgument = 32768;

class ScriptHost {
public:
    // The constructing thread is the game thread until SetGameThread says otherwise. Tests hand
    // in a clock of their own to drive deadlines and budgets.
    ScriptHost(IHost& host, const ResourceLimits& limits, LiveClock clock = SteadyClockMs);
    // Destroys every resource; each stops itself.
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // The live clock, read afresh for call deadlines and tick budgets.
    double NowMs() const { return clock_(); }

    IHost& Host() const { return host_; }
    const ResourceLimits& Limits() const { return limits_; }

    // The calling thread becomes the game thread.
    void SetGameThread() { gameThread_ = std::this_thread::get_id(); }
    // True on the game thread; elsewhere logs that the operation is ignored.
    bool WarnWrongThread(const char* operation);

    // Starts the package as a resource, or replaces the running version of the same name once
    // the new one is prepared; a version that fails leaves the running one untouched. False with
    // the reason in `error`.
    bool Load(ScriptPackage package, std::string& error);
    // Stops and removes the resource; false when none of that name is loaded.
    bool Unload(const std::string& name);
    // One frame: delivers the queued messages, ticks the resources in turn within the frame
    // budget, and unloads every resource that stopped.
    void Tick(double tickMs);

    // False (the message dropped) when 512 wait or no resource of its name is loaded.
    bool Enqueue(InboundScriptMessage message);
    // A chat line "/name arguments" for the resource that registered the command.
    bool RunCommand(std::string_view text);
    // A script event payload from the server.
    bool OnServerEvent(std::string_view payload);
    // A page message: target "resource:event", argument a JSON value.
    bool OnUiMessage(std::string_view target, std::string_view argument);

    // A command already owned by the same resource counts as added.
    AddCommandResult AddCommand(const std::string& command, const std::string& resource);
    void RemoveCommand(const std::string& command, const std::string& resource);
    void RemoveCommandsOf(const std::string& resource);
    // The resource that owns the command, or empty.
    std::string CommandOwner(const std::string& command) const;
    bool IsLoaded(const std::string& name) const;

private:
    bool IsGameThread() const { return gameThread_.load() == std::this_thread::get_id(); }
    void DeliverQueued();
    void TickInTurn(double tickMs);
    void SweepStopped();
    // Under the lock: messages meant for an instance that is gone are never delivered.
    void ForgetQueuedFor(const std::string& name);

    IHost& host_;
    ResourceLimits limits_;
    LiveClock clock_;
    std::atomic<std::thread::id> gameThread_;
    std::map<std::string, std::unique_ptr<Resource>> resources_;  // game thread only
    uint64_t startIndex_ = 0;
    double latestTickMs_ = 0;

    mutable std::mutex mutex_;
    std::vector<InboundScriptMessage> queue_;
    std::map<std::string, std::string> commands_;  // command name -> owning resource
    std::set<std::string, std::less<>> loaded_;
};

}  // namespace Vantorel::Scripting
