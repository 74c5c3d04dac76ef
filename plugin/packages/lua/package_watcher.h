#pragma once
// Decides, at every package event, whether a script package starts, replaces the running
// version of its resource or stops it. The package's current state decides, not the kind of the
// event. Game thread only.
#include <functional>
#include <map>
#include <string>

#include "plugin/packages/lua/resource_types.h"
#include "plugin/packages/package_event.h"
#include "plugin/packages/package_info.h"

namespace Vantorel::Scripting {

class ScriptHost;

class ScriptPackageWatcher {
public:
    using PackageLookup = std::function<Packages::PackageInfo(const std::string& name)>;

    ScriptPackageWatcher(ScriptHost& scripts, IHost& host, PackageLookup lookup);

    void OnPackageEvent(const Packages::PackageEvent& event);
    // Unloads every resource this watcher started and forgets them.
    void UnloadAll();

private:
    void Start(const std::string& name, const Packages::PackageInfo& info);

    ScriptHost& scripts_;
    IHost& host_;
    PackageLookup lookup_;
    // Resource name -> canonical text of the package manifest of the version started.
    std::map<std::string, std::string> started_;
};

}  // namespace Vantorel::Scripting
