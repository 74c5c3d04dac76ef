#pragma once
// Test fixture: one resource over a recording host, with a clock the test drives (or the real
// one), built from script texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin/packages/lua/recording_host.h"
#include "plugin/packages/lua/resource.h"
#include "plugin/packages/lua/script_names.h"

namespace Vantorel::Scripting::Testing {

inline constexpr uint32_t kAllPermissions = 511;

class ResourceFixture : public testing::Test {
protected:
    // Scripts run in the order given; their paths are main1.lua, main2.lua, ...
    std::unique_ptr<Resource> Make(const std::vector<std::string>& scripts, uint32_t permissions = kAllPermissions,
                                   std::map<std::string, std::string> extraFiles = {}) {
        ScriptPackage package;
        package.name = "res";
        package.version = 1;
        package.files = std::move(extraFiles);
        ResourceManifest manifest;
        manifest.name = "res";
        manifest.version = "1.0";
        manifest.permissions = permissions;
        for (size_t i = 0; i < scripts.size(); ++i) {
            const std::string path = "main" + std::to_string(i + 1) + ".lua";
            package.files[path] = scripts[i];
            manifest.scripts.push_back(path);
        }
        return std::make_unique<Resource>(Scripts(), host, limits, std::move(package), std::move(manifest));
    }

    // Makes, prepares and runs the resource at tick time 0.
    std::unique_ptr<Resource> Start(const std::vector<std::string>& scripts, uint32_t permissions = kAllPermissions,
                                    std::map<std::string, std::string> extraFiles = {}) {
        auto resource = Make(scripts, permissions, std::move(extraFiles));
        std::string error;
        EXPECT_TRUE(resource->Prepare(error)) << error;
        resource->Run(0);
        return resource;
    }

    // Starts one script as `resource_` and returns what it printed.
    std::vector<std::string> Printed(const std::string& script, uint32_t permissions = kAllPermissions,
                                     std::map<std::string, std::string> extraFiles = {}) {
        resource_ = Start({script}, permissions, std::move(extraFiles));
        return host.FirstLines();
    }

    double Now() {
        ++clockReads;
        return useRealClock ? SteadyClockMs() : clockMs;
    }

    // Made on first use, with the limits as they stand then.
    ScriptHost& Scripts() {
        if (!scripts_) scripts_ = std::make_unique<ScriptHost>(host, limits, [this] { return Now(); });
        return *scripts_;
    }

    RecordingHost host;
    ResourceLimits limits;
    double clockMs = 0;
    bool useRealClock = false;
    uint64_t clockReads = 0;

private:
    std::unique_ptr<ScriptHost> scripts_;

protected:
    // Declared after the script host, so it goes first.
    std::unique_ptr<Resource> resource_;
};

}  // namespace Vantorel::Scripting::Testing
