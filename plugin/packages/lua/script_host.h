#pragma once
// Holds every Lua resource of the plug-in. So far: the live clock that bounds resource calls and
// the registry of chat commands that resources own.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "plugin/packages/lua/resource_types.h"

namespace Vantorel::Scripting {

// A monotonic clock in milliseconds.
using LiveClock = std::function<double()>;

// The process's monotonic clock, in ms.
double SteadyClockMs();

enum class AddCommandResult { Added = 0, OwnedByAnother = 1, TooMany = 2 };

class ScriptHost {
public:
    // Tests hand in a clock of their own to drive deadlines and budgets.
    ScriptHost(IHost& host, const ResourceLimits& limits, LiveClock clock = SteadyClockMs);

    // The live clock, read afresh for call deadlines and tick budgets.
    double NowMs() const { return clock_(); }

    IHost& Host() const { return host_; }
    const ResourceLimits& Limits() const { return limits_; }

    // A command already owned by the same resource counts as added. Any thread.
    AddCommandResult AddCommand(const std::string& command, const std::string& resource);
    void RemoveCommand(const std::string& command, const std::string& resource);
    void RemoveCommandsOf(const std::string& resource);
    // The resource that owns the command, or empty.
    std::string CommandOwner(const std::string& command) const;

private:
    IHost& host_;
    ResourceLimits limits_;
    LiveClock clock_;

    mutable std::mutex mutex_;
    std::map<std::string, std::string> commands_;  // command name -> owning resource
};

}  // namespace Vantorel::Scripting
