// A script event payload from the server, as the script host takes it: a payload that decodes
// must encode to the same bytes, and whatever the host takes is dispatched to a running resource.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugin/packages/lua/recording_host.h"
#include "plugin/packages/lua/script_event.h"
#include "plugin/packages/lua/script_host.h"

namespace {

using namespace Vantorel::Scripting;

struct LoadedHost {
    LoadedHost() {
        ScriptPackage package{"demo", 1, {}};
        package.files["resource.lua"] =
            "resource { name = 'demo', api = 1, scripts = { 'main.lua' }, permissions = { 'net' } }";
        package.files["main.lua"] = "net.on('ping', function(...) local n = select('#', ...) end)";
        std::string error;
        if (!scripts.Load(std::move(package), error)) std::abort();
    }
    Testing::RecordingHost host;
    ScriptHost scripts{host, ResourceLimits{}};
    double tick = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LoadedHost loaded;
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    std::string resource, event, json;
    if (DecodeScriptEvent(payload, kScriptEventInLimit, resource, event, json)) {
        std::vector<uint8_t> again;
        if (!EncodeScriptEvent(resource, event, json, kScriptEventInLimit, again)) std::abort();
        if (std::string_view(reinterpret_cast<const char*>(again.data()), again.size()) != payload) std::abort();
    }
    loaded.scripts.OnServerEvent(payload);
    loaded.scripts.Tick(++loaded.tick);
    if (!loaded.scripts.IsLoaded("demo")) std::abort();
    loaded.host.lines.clear();
    return 0;
}
