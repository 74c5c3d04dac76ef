/*
 * Starts and stops the plug-in on the loader's calls. Load keeps the loader interface first, then
 * sets up networking and hands the runners to the type system; multiplayer is set up only when the
 * command line enables it, while the branding thread and the web UI start either way. Unload stops
 * the web UI and the branding thread first and shuts networking down last.
 */
#include "plugin/core/base/entry.h"

#include "plugin/core/base/command_line.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/core/base/log.h"
#include "plugin/core/base/networking.h"
#include "plugin/core/base/options.h"
#include "plugin/core/base/registrar.h"
#include "plugin/core/base/running_state.h"
#include "plugin/core/base/script_method.h"
#include "plugin/core/features/mod_report_schedule.h"
#include "plugin/core/features/window_branding.h"
#include "plugin/core/session/connection.h"
#include "plugin/core/session/frame_features.h"
#include "plugin/core/session/ref_check.h"
#include "plugin/webui/browser/host.h"

namespace Vantorel {
namespace {

// The optional engine detours that the options select; each reports in its own feature and stays
// off when it cannot attach.
void AttachSelectedEngineDetours() {
    if (Options().refcheck) InstallRefCheck();
    PluginFrameFeatures().AttachSelectedDetours();
}

void SetUpMultiplayer() {
    LoadConfig();
    Log::Info("[config] %s", ConfigSummary().c_str());
    AttachSelectedEngineDetours();
    // A failed registration is only logged: Load still goes on and reports success.
    if (!AddGameStateCallbacks(Loader::GameStateType::Running, RunningStateCallbacks())) {
        Log::Error("Running state callbacks were not registered, the client stays idle");
    }
}

bool Load(Loader::PluginHandle handle, const Loader::Sdk* sdk) {
    KeepLoaderInterface(handle, sdk);
    if (!WatchScriptReloads()) {
        Log::Info("The loader does not tell of script reloads: script methods are looked up at every call");
    }
    // The one step whose failure refuses the plug-in. It comes before the threads and the web UI
    // start, so a refused load leaves neither of them running.
    if (!InitNetworking()) return false;
    RecordLoaderThread();
    HandRunnersToTypeSystem();
    if (IsMultiplayerEnabled()) SetUpMultiplayer();
    StartBrandingThread();
    WebUI::Start();
    Log::Info("Vantorel has loaded");
    return true;
}

void Unload() {
    WebUI::Stop();
    StopBrandingThread();
    // Waits at most five seconds; on a timeout the unload goes on after the warning.
    if (!AwaitModReport(std::chrono::seconds(5))) Log::Warning("The mod report is still being built at unload");
    // A package worker left running would execute code of the unloaded library.
    StopPackages();
    ShutdownNetworking();
}

}  // namespace
}  // namespace Vantorel

void Query(Loader::PluginInfo* info) {
    info->sdk = {1, 0, 0, 0, 0};
    // The texts are literals, so the pointers stay valid after the return for as long as the
    // library is loaded.
    info->name = u"Vantorel.Red4Ext";
    info->author = u"Vantorel";
    info->version = {1, 0, 0, 0, 0};
    info->runtime = {3, 0, 88, 46235};
}

uint32_t Supports() { return Loader::kInterfaceVersion; }

bool Main(Loader::PluginHandle handle, Loader::MainReason reason, const Loader::Sdk* sdk) {
    switch (reason) {
        case Loader::MainReason::Load: return Vantorel::Load(handle, sdk);
        case Loader::MainReason::Unload: Vantorel::Unload(); return true;
    }
    return true;
}
