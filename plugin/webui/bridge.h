#pragma once
// The page bridge: events from the game and the server to the in-game page, commands from the
// page to the scripts, and the page's focus.
#include <string>

namespace WebUI {

// Delivers one event to the page once the browser is ready (queued while a reload is pending).
void Emit(const std::string& name, const std::string& payload);
// The scripts' events: passed to Emit only while the plug-in is active.
void EmitFromScript(const std::string& event, const std::string& json);
// The oldest command the page queued for the scripts ("name|payload"); "" when none waits.
std::string PollCommand();
// Whether the page has mouse and keyboard focus.
bool IsFocused();
// Whether the in-game browser is ready.
bool IsReady();
// Only while the plug-in is active: gives the page focus (which shows it) or takes it away.
void SetFocus(bool focus);

}  // namespace WebUI
