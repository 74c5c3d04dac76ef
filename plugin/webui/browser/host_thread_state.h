#pragma once
// The host's setter for the runtime start-up, and the reset tests use to run the host more than
// once in a process.
namespace WebUI {

void SetCefInitialized(bool initialized);

// Tests: clears the stop and ready flags and the view size after a Stop, so that
// Start can run again.
void ResetHostForTesting();

}  // namespace WebUI
