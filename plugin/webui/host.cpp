#include "plugin/webui/host.h"

#include <atomic>

#include "plugin/core/base/command_line.h"
#include "plugin/webui/boot_log.h"
#include "plugin/webui/host_switches.h"
#include "plugin/webui/overlay.h"

namespace WebUI {
namespace {

std::atomic<bool> stopRequested{false};

// The host thread (browser runtime, game window, overlay, browser) comes with the web interface
// host work; until then nothing is started here.
void StartHostThread() {}

// Joins the host thread when one was started; see StartHostThread.
void JoinHostThread() {}

}  // namespace

void Start() {
    bool active = Vantorel::IsMultiplayerEnabled();
    BootLog(active ? "plugin load, active=1" : "plugin load, active=0");
    if (active && IsEnabled()) {
        BootLog("WebUI start");
        StartHostThread();
        return;
    }
    BootLog("WebUI off by config");
}

void Stop() {
    stopRequested.store(true);
    JoinHostThread();
    Overlay::RemoveHooks();
}

}  // namespace WebUI
