/*
 * Runs the set of loaded Lua resources and routes messages to them. Server events, page messages
 * and commands are checked on the calling thread and put into one queue under mutex_; Tick later
 * empties it on the game thread, hands each message to its resource, ticks the resources and
 * unloads the stopped ones. resources_ is used without the lock and so belongs to the game thread,
 * while loaded_ repeats its names under the lock for the other threads. Load and Unload must keep
 * the two in step and drop queued messages of the instance they remove.
 */
#include "plugin/packages/lua/script_host.h"

#include <chrono>

#include "plugin/packages/lua/clean_utf8.h"
#include "plugin/packages/lua/resource.h"
#include "plugin/packages/lua/resource_manifest.h"
#include "plugin/packages/lua/script_event.h"
#include "plugin/packages/lua/script_names.h"

namespace Vantorel::Scripting {

double SteadyClockMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

ScriptHost::ScriptHost(IHost& host, const ResourceLimits& limits, LiveClock clock)
    : host_(host), limits_(limits), clock_(std::move(clock)), gameThread_(std::this_thread::get_id()) {}

// The resources go first: each stops itself and gives its commands back to the registry.
ScriptHost::~ScriptHost() { resources_.clear(); }

bool ScriptHost::WarnWrongThread(const char* operation) {
    if (IsGameThread()) return true;
    host_.Log(2, "", std::string(operation) + " is called outside the game thread and is ignored");
    return false;
}

bool ScriptHost::Load(ScriptPackage package, std::string& error) {
    if (!WarnWrongThread("Load")) {
        error = "not on the game thread";
        return false;
    }
    if (!IsResourceName(package.name)) {
        error = "the package name is not a resource name";
        return false;
    }
    auto source = package.files.find("resource.lua");
    if (source == package.files.end()) {
        error = "the package has no resource.lua";
        return false;
    }
    ResourceManifest manifest;
    if (!ReadResourceManifest(source->second, manifest, error)) {
        error = "resource.lua: " + error;
        return false;
    }
    if (manifest.name != package.name) {
        error = "resource.lua names the resource '" + manifest.name + "', the package is '" + package.name + "'";
        return false;
    }
    // The name and the start line are built now because the package and the manifest are moved
    // into the resource below.
    const std::string name = package.name;
    // A name already loaded passes even when the table is full, since a replacement adds no entry.
    if (!resources_.contains(name) && resources_.size() >= kMaxResources) {
        error = "too many resources";
        return false;
    }
    const std::string startLine = "started, version " + manifest.version + ", package version " +
                                  std::to_string(package.version);
    auto fresh = std::make_unique<Resource>(*this, host_, limits_, std::move(package), std::move(manifest));
    // Everything that can still refuse the package comes before the running version is stopped.
    if (!fresh->Prepare(error)) return false;
    if (auto running = resources_.find(name); running != resources_.end()) running->second->Stop();
    resources_[name] = std::move(fresh);
    {
        std::lock_guard lock(mutex_);
        loaded_.insert(name);
        // What waits here was meant for the version just stopped. Doing this under the same lock
        // as the insert means that messages taken afterwards are for the new one.
        ForgetQueuedFor(name);
    }
    host_.Log(0, name, startLine);
    // Runs last, so the script's own output follows the start line and its commands are registered
    // after the old version has stopped. It gets the time of the latest tick, or 0 before the
    // first.
    resources_[name]->Run(latestTickMs_);
    return true;
}

bool ScriptHost::Unload(const std::string& name) {
    if (!WarnWrongThread("Unload")) return false;
    auto found = resources_.find(name);
    if (found == resources_.end()) return false;
    found->second->Stop();
    resources_.erase(found);
    {
        std::lock_guard lock(mutex_);
        loaded_.erase(name);
        ForgetQueuedFor(name);
    }
    host_.Log(0, name, "stopped");
    return true;
}

void ScriptHost::Tick(double tickMs) {
    if (!WarnWrongThread("Tick")) return;
    latestTickMs_ = tickMs;
    DeliverQueued();
    TickInTurn(tickMs);
    SweepStopped();
}

void ScriptHost::DeliverQueued() {
    std::vector<InboundScriptMessage> taken;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        // Swapping keeps the lock short: producers can go on filling the queue during delivery,
        // and what they add waits for the next frame.
        taken.swap(queue_);
    }
    for (InboundScriptMessage& message : taken) {
        // A resource can be gone although its message was queued; such a message is dropped.
        auto found = resources_.find(message.resource);
        if (found != resources_.end()) found->second->Enqueue(std::move(message));
    }
}

// The first resource of a frame always runs; one skipped for lack of time comes first next frame.
void ScriptHost::TickInTurn(double tickMs) {
    if (resources_.empty()) return;
    // These raw pointers hold only while the map keeps its entries; stopped resources are removed
    // after the round, in SweepStopped.
    std::vector<Resource*> inOrder;
    inOrder.reserve(resources_.size());
    for (auto& [name, resource] : resources_) inOrder.push_back(resource.get());
    const size_t count = inOrder.size();
    // The number of resources may have shrunk since the last frame, so the stored index is wrapped
    // again.
    const size_t first = startIndex_ % count;
    const double frameStart = NowMs();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && NowMs() - frameStart >= kFrameBudgetMs) {
            // Remembers the first resource that got no turn. With three resources and first = 2,
            // running out at i = 2 gives (2 + 2) % 3 = 1.
            startIndex_ = (first + i) % count;
            return;
        }
        inOrder[(first + i) % count]->Tick(tickMs);
    }
    startIndex_ = (first + 1) % count;
}

void ScriptHost::SweepStopped() {
    // Unload erases from resources_, so the names are collected before anything is removed.
    std::vector<std::string> stopped;
    for (const auto& [name, resource] : resources_) {
        if (resource->Stopped()) stopped.push_back(name);
    }
    for (const std::string& name : stopped) Unload(name);
}

void ScriptHost::ForgetQueuedFor(const std::string& name) {
    std::erase_if(queue_, [&name](const InboundScriptMessage& message) { return message.resource == name; });
}

bool ScriptHost::Enqueue(InboundScriptMessage message) {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kHostQueueLimit || !loaded_.contains(message.resource)) return false;
    queue_.push_back(std::move(message));
    return true;
}

bool ScriptHost::RunCommand(std::string_view text) {
    if (text.size() < 2 || text.size() > kMaxCommandLine || text[0] != '/' || !IsCleanUtf8(text)) return false;
    const size_t space = text.find(' ');
    // Only the first space separates. In "/x a  b" it is at index 2, so the command is "x" and the
    // arguments are "a  b". In "/ x" the command is empty and is refused.
    const std::string_view command = text.substr(1, space == std::string_view::npos ? std::string_view::npos : space - 1);
    if (!IsCommandName(command)) return false;
    const std::string_view arguments = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    std::lock_guard lock(mutex_);
    auto owner = commands_.find(std::string(command));
    if (owner == commands_.end() || queue_.size() >= kHostQueueLimit) return false;
    // Pushes directly instead of calling Enqueue, which would lock the same non-recursive mutex
    // again. Looking up the owner and queueing happen under one lock, so the owner cannot change
    // in between.
    queue_.push_back({InboundKind::Command, owner->second, std::string(command), std::string(arguments)});
    return true;
}

bool ScriptHost::OnServerEvent(std::string_view payload) {
    InboundScriptMessage message{InboundKind::ServerEvent, {}, {}, {}};
    if (!DecodeScriptEvent(payload, kScriptEventInLimit, message.resource, message.name, message.payload)) return false;
    return Enqueue(std::move(message));
}

bool ScriptHost::OnUiMessage(std::string_view target, std::string_view argument) {
    // The first colon splits the target, so "demo:a:b" asks for the event "a:b", which is not an
    // event name.
    const size_t colon = target.find(':');
    if (target.empty() || colon == std::string_view::npos || argument.size() > kMaxUiArgument) return false;
    const std::string_view resource = target.substr(0, colon);
    const std::string_view event = target.substr(colon + 1);
    if (!IsResourceName(resource) || !IsEventName(event) || !IsCleanUtf8(argument)) return false;
    return Enqueue({InboundKind::UiMessage, std::string(resource), std::string(event), std::string(argument)});
}

AddCommandResult ScriptHost::AddCommand(const std::string& command, const std::string& resource) {
    std::lock_guard lock(mutex_);
    // This comes before the count, so a resource at its limit can still register a command it
    // already owns.
    if (auto found = commands_.find(command); found != commands_.end()) {
        return found->second == resource ? AddCommandResult::Added : AddCommandResult::OwnedByAnother;
    }
    uint64_t owned = 0;
    for (const auto& [name, owner] : commands_) owned += owner == resource;
    // With a limit of 64, the 64th command is added and the 65th is refused.
    if (owned >= limits_.maxCommands) return AddCommandResult::TooMany;
    commands_.emplace(command, resource);
    return AddCommandResult::Added;
}

void ScriptHost::RemoveCommand(const std::string& command, const std::string& resource) {
    std::lock_guard lock(mutex_);
    auto found = commands_.find(command);
    // A resource cannot remove a command that belongs to another one.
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

bool ScriptHost::IsLoaded(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return loaded_.contains(name);
}

}  // namespace Vantorel::Scripting
