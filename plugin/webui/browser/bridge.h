#pragma once
// The page bridge: messages from the page (classified by PageMessageRules and acted on), events
// from the game and the server to the page, the page's visible and focused state, and the
// reload bookkeeping that holds events back while a new page loads.
#include <string>

namespace WebUI {

// Delivers one event to the page once the browser is ready (queued, at most 512, while a reload
// is pending).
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

// Whether the page is shown over the game.
bool IsVisible();
// Shows or hides the page; hiding also takes the focus away.
void SetVisible(bool visible);
// The runtime's UI thread: one message from the page.
void OnPageMessage(const std::string& name, const std::string& payload);
// Runs the events held back while a reload was pending, oldest first; nothing when none is.
void FlushPendingEmits();

// The browser's first page is requested: from here events wait for its load end, however long.
void MarkFirstLoadPending();
// A new page was requested at `now`: from here events wait for its load end.
void MarkReloadPending(double now);
// A reload (not the first load) is pending and was requested more than 5 s before `now`.
bool ReloadOverdue(double now);

// Tests: every flag clear and both queues empty.
void ResetBridgeForTesting();

}  // namespace WebUI
