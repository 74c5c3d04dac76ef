#include "plugin/packages/lua/script_host.h"

#include <chrono>

namespace Vantorel::Scripting {

double SteadyClockMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

ScriptHost::ScriptHost(IHost& host, const ResourceLimits& limits, LiveClock clock)
    : host_(host), limits_(limits), clock_(std::move(clock)) {}

AddCommandResult ScriptHost::AddCommand(const std::string& command, const std::string& resource) {
    std::lock_guard lock(mutex_);
    if (auto found = commands_.find(command); found != commands_.end()) {
        return found->second == resource ? AddCommandResult::Added : AddCommandResult::OwnedByAnother;
    }
    uint64_t owned = 0;
    for (const auto& [name, owner] : commands_) owned += owner == resource;
    if (owned >= limits_.maxCommands) return AddCommandResult::TooMany;
    commands_.emplace(command, resource);
    return AddCommandResult::Added;
}

void ScriptHost::RemoveCommand(const std::string& command, const std::string& resource) {
    std::lock_guard lock(mutex_);
    auto found = commands_.find(command);
    if (found != commands_.end() && found->second == resource) commands_.erase(found);
}

void ScriptHost::RemoveCommandsOf(const std::string& resource) {
    std::lock_guard lock(mutex_);
    std::erase_if(commands_, [&](const auto& entry) { return entry.second == resource; });
}

std::string ScriptHost::CommandOwner(const std::string& command) const {
    std::lock_guard lock(mutex_);
    auto found = commands_.find(command);
    return found == commands_.end() ? std::string() : found->second;
}

}  // namespace Vantorel::Scripting
