// resource.lua of a script package: any text is read without crashing, and what is accepted
// holds to the manifest's rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "plugin/packages/lua/resource_manifest.h"
#include "plugin/packages/lua/script_names.h"

// Hands the raw input to ReadResourceManifest and aborts, which the fuzzer reports as a crash,
// when either a refusal or an accepted manifest breaks a rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Vantorel::Scripting;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    ResourceManifest manifest;
    std::string error;
    if (!ReadResourceManifest(source, manifest, error)) {
        // A refusal must carry a reason and leave no half-read name or scripts behind.
        if (error.empty() || !manifest.name.empty() || !manifest.scripts.empty()) std::abort();
        return 0;
    }
    if (!IsResourceName(manifest.name) || manifest.version.empty() || manifest.version.size() > 32) std::abort();
    if (manifest.api != kScriptApi || manifest.scripts.empty() || manifest.scripts.size() > 256) std::abort();
    std::set<std::string> seen;
    for (const std::string& path : manifest.scripts) {
        // The insert fails for a path already seen, so listing one script twice aborts.
        if (!IsScriptPath(path) || path == "resource.lua" || !seen.insert(path).second) std::abort();
    }
    // 511 is the low nine bits, so a permission value of 512 aborts.
    if ((manifest.permissions & ~uint32_t{511}) != 0) std::abort();
    return 0;
}
