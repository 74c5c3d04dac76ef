/*
 * Keeps running script resources in step with the package cache. Each event leads to a lookup by
 * name; a startable package goes to Start, which compares its manifest text with the one recorded
 * in started_, and another package is unloaded if it had been started here. An entry records a
 * successful start, not that the resource still runs.
 */
#include "plugin/packages/lua/package_watcher.h"

#include "plugin/packages/lua/script_host.h"
#include "plugin/packages/lua/script_package_load.h"
#include "plugin/packages/manifest.h"

namespace Vantorel::Scripting {
namespace {

bool IsStartable(const Packages::PackageInfo& info) {
    return info.source == Packages::PackageSource::Server && info.manifest &&
           info.manifest->type == Packages::PackageType::Script;
}

}  // namespace

ScriptPackageWatcher::ScriptPackageWatcher(ScriptHost& scripts, IHost& host, PackageLookup lookup)
    : scripts_(scripts), host_(host), lookup_(std::move(lookup)) {}

void ScriptPackageWatcher::OnPackageEvent(const Packages::PackageEvent& event) {
    if (event.kind == Packages::PackageEventKind::ListFailure || event.name.empty()) return;
    const Packages::PackageInfo info = lookup_(event.name);
    if (IsStartable(info)) {
        Start(event.name, info);
        return;
    }
    auto started = started_.find(event.name);
    if (started == started_.end()) return;
    started_.erase(started);
    scripts_.Unload(event.name);
}

void ScriptPackageWatcher::Start(const std::string& name, const Packages::PackageInfo& info) {
    const std::string text = Packages::WriteManifest(*info.manifest);
    auto started = started_.find(name);
    // A resource unloaded elsewhere keeps its entry, so the same manifest does not bring it back.
    if (started != started_.end() && started->second == text) return;
    ScriptPackage package;
    std::string error;
    if (LoadScriptPackage(info, package, error) && scripts_.Load(std::move(package), error)) {
        started_[name] = text;
        return;
    }
    const bool wasStarted = started != started_.end();
    // Asked after the failed attempt, because the old version may have been unloaded long before
    // this event.
    const bool stillLoaded = wasStarted && scripts_.IsLoaded(name);
    host_.Log(2, name, "package version " + std::to_string(info.version) + " is not started: " + error +
                           (stillLoaded ? ", the previous version keeps running" : ""));
    // With the old version gone, the same version is tried again at its next event.
    if (wasStarted && !stillLoaded) started_.erase(name);
}

void ScriptPackageWatcher::UnloadAll() {
    std::map<std::string, std::string> started;
    // Emptying the member first lets a later event start the same manifests again.
    started.swap(started_);
    for (const auto& [name, text] : started) scripts_.Unload(name);
}

}  // namespace Vantorel::Scripting
