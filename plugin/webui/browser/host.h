#pragma once
// The in-game web interface host: decides at load whether the web interface runs and, when it
// does, owns the host thread that brings the browser up; at unload it takes everything down.
namespace WebUI {

// Called by the plug-in's load, last before it reports that it has loaded.
void Start();

// Called first by the plug-in's unload: stops and joins the host thread when it runs and removes
// the overlay's detours.
void Stop();

}  // namespace WebUI
