#pragma once
// The game window's branding: a thread that gives the window the service's title and icon while
// the plug-in is active.
namespace Vantorel {

// Starts the branding thread when the plug-in is active.
void StartBrandingThread();

// Asks the thread to stop and joins it when one was started.
void StopBrandingThread();

}  // namespace Vantorel
