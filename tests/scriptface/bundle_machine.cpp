/*
 * Gives script machines the bundle's files, the engine's declarations and a class that stands for
 * the plug-in's network system. Two native functions answer the scripts from three variables
 * shared by the whole process: the knobs, the current network object and a flag that hides it. The
 * class is registered after the engine's start and before CreateNetworkSystem, which makes the
 * object the accessor hands out. File gathering is separate from this state and reads the source
 * tree anew on each call.
 */
#include "tests/scriptface/bundle_machine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/engine/class_type.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/memory.h"
#include "platform/engine/native_function.h"
#include "platform/engine/script_api/script_api.h"
#include "platform/engine/stack_frame.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"

namespace ScriptFace {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VANTOREL_SOURCE_DIR;

class NetworkStandIn final : public Engine::IGameSystem {
public:
    static constexpr const char* kName = "NetworkGameSystem";
    // Looked up by name at each call, so no class pointer is stored; registration and creation use
    // the same kName.
    Engine::Class* GetNativeType() override { return Engine::TypeSystem::Get().GetClass(kName); }
};

std::map<std::string, float> knobs;
Engine::Handle<Engine::IScriptable> network;
bool networkPresent = true;

// Reads its arguments in the order of the registered signature, String then Float. Presence in the
// map decides, not the value: a knob set to 0 answers 0 even when the fallback is 1. `result` is
// null when there is nowhere to put the answer.
void ConfigNumber(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    Engine::String key;
    float fallback = 0;
    frame->ReadArgument(&key);
    frame->ReadArgument(&fallback);
    frame->SkipEndOfArguments();
    auto found = knobs.find(key);
    if (result) *static_cast<float*>(result) = found == knobs.end() ? fallback : found->second;
}

void GetNetworkGameSystem(Engine::IScriptable*, Engine::StackFrame* frame, void* result, Engine::IType*) {
    frame->SkipEndOfArguments();
    // Scripts get an empty handle both when the flag hides the object and when none has been
    // created.
    if (result) *static_cast<Engine::Handle<Engine::IScriptable>*>(result) = networkPresent ? network : Engine::Handle<Engine::IScriptable>();
}

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps line endings as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<ScriptVM::SourceFile> ScriptsUnder(const fs::path& root, const fs::path& base, const std::vector<std::string>& without) {
    std::vector<ScriptVM::SourceFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".reds") continue;
        // Exclusion compares the path below `root`, while the file is named below `base`. For the
        // bundle, "VantorelMP/World/Teleport.reds" is compared and
        // "r6/scripts/VantorelMP/World/Teleport.reds" is the name. generic_string gives forward
        // slashes on every platform, so the exact comparison holds.
        std::string relative = fs::relative(entry.path(), root).generic_string();
        if (std::find(without.begin(), without.end(), relative) != without.end()) continue;
        files.push_back({fs::relative(entry.path(), base).generic_string(), ReadFile(entry.path()), false});
    }
    // Directory iteration has no specified order; sorting gives the same load order everywhere.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return files;
}

}  // namespace

void RegisterNetworkStandIn() {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    if (types.GetClass(NetworkStandIn::kName)) return;
    auto* type = Engine::NewTypeObject<Engine::NativeClass<NetworkStandIn>>(NetworkStandIn::kName);
    type->parent = types.GetClass("gameIGameSystem");
    type->flags = Engine::kClassNative;
    types.RegisterType(type, types.NextAsyncTypeId());
    // Mapped in both directions, so the scripts' full class name and the short native name lead to
    // the same class.
    types.SetScriptToNative("Vantorel.Network.Managers.NetworkGameSystem", NetworkStandIn::kName);
    types.SetNativeToScript(NetworkStandIn::kName, "Vantorel.Network.Managers.NetworkGameSystem");
    // The type names here must agree with what the native functions read and write through their
    // untyped pointers.
    Engine::AddNativeFunction(Engine::FunctionKind::Member, type, "ConfigNumber", &ConfigNumber, {"String", "Float"}, "Float");
    Engine::AddNativeFunction(Engine::FunctionKind::Static, types.GetClass("ScriptGameInstance"), "GetNetworkGameSystem",
                              &GetNetworkGameSystem, {}, "handle:NetworkGameSystem");
}

ScriptVM::MachineOptions BundleMachineOptions() {
    ScriptVM::MachineOptions options;
    options.recordMissingNatives = true;
    // Tests load the same files again and again: they are parsed once per program.
    static const auto syntax = std::make_shared<ScriptVM::SyntaxCache>();
    // Each caller gets its own options to change, but the cache behind this pointer is one object
    // for them all.
    options.syntaxCache = syntax;
    for (const Engine::ScriptApi::EmbeddedFile& file : Engine::ScriptApi::Files()) {
        options.declarations.push_back({"script_api/" + std::string(file.name), std::string(file.text), true});
    }
    return options;
}

std::vector<ScriptVM::SourceFile> BundleScriptFiles(const std::vector<std::string>& without) {
    std::vector<std::string> skipped;
    for (const std::string& file : without) skipped.push_back("VantorelMP/" + file);
    return ScriptsUnder(kSource / "bundle/cyber/r6/scripts", kSource / "bundle/cyber", skipped);
}

std::vector<ScriptVM::SourceFile> ScriptFilesIn(const std::string& folder) {
    // Give `folder` without a trailing slash: "tests/scriptface/probes" names its files
    // "probes/...", but with a slash the parent would be the folder itself and that prefix would
    // be lost.
    fs::path root = kSource / folder;
    return ScriptsUnder(root, root.parent_path(), {});
}

void SetKnob(const std::string& key, float value) { knobs[key] = value; }

void ClearKnobs() { knobs.clear(); }

Engine::Handle<Engine::IScriptable> CreateNetworkSystem() {
    // Needs the class registered and a game instance created. A new object takes the place of the
    // former one and is visible again, whatever SetNetworkPresent said before.
    network = Engine::Handle<Engine::IScriptable>(Engine::TypeSystem::Get().GetClass(NetworkStandIn::kName)->CreateInstance());
    static_cast<Engine::IGameSystem*>(network.Get())->gameInstance = Engine::CurrentGameInstance();
    networkPresent = true;
    return network;
}

// The object itself stays, so turning the flag back on finds the same one.
void SetNetworkPresent(bool present) { networkPresent = present; }

void ForgetNetworkSystem() {
    network = {};
    networkPresent = true;
}

}  // namespace ScriptFace
