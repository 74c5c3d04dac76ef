#pragma once
// The web interface host's process-wide state that the other parts read: the ready and
// CEF-initialised flags, the view size the overlay reported, developer mode, and the "[webui]"
// game log line.
#include <cstdint>
#include <string>

namespace WebUI {

// One info line "[webui] " + text through the loader's logger; any thread.
void Log(const std::string& text);

// True from a successful browser request until the host thread leaves its running wait.
bool IsReady();
// True from a fully successful runtime start until the shutdown releases the client.
bool IsCefInitialized();

// The overlay reports the back buffer's size (render thread): stored, the frame cleared and
// made dirty, the host woken, the browser told while ready. The same size changes nothing.
void SetViewSize(uint32_t width, uint32_t height);
void ViewSize(uint32_t& width, uint32_t& height);

// "--vantorel-devui" anywhere in the raw command line; computed once.
bool IsDevMode();
// F12: DevTools while ready and in developer mode.
void ShowDevTools();

}  // namespace WebUI
