/*
 * Polls the plug-in for page commands at most ten times a second and routes each by its event
 * name, to the server or back to the page. AfterFrame limits the rate, PollCommand fetches one
 * text, and Dispatch splits and delivers it.
 */
#include "tools/gamehost/page_pump.h"

#include "platform/engine/script_call.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"
#include "platform/win/clock.h"
#include "tools/gamehost/loader_log.h"

namespace GameHost {
namespace {

constexpr int64_t kPumpIntervalNs = 100'000'000;
constexpr int kCommandsPerRun = 32;

// The next page command, or "" when none waits (or the plug-in has no such function).
std::string PollCommand() {
    Engine::String text;
    Engine::ScriptArgument result = Engine::Arg(text);
    if (!Engine::CallGlobal(&Engine::ExecuteFunction, "VantorelUI_Poll", &result, {})) {
        // A failed poll looks like an empty queue to the caller and is tried again on the next
        // run, so this flag keeps the report to one per process.
        static bool reported = false;
        if (!reported) Report("webui", "the page pump cannot call VantorelUI_Poll");
        reported = true;
        return {};
    }
    return text;
}

}  // namespace

void PagePump::AfterFrame(Engine::IScriptable* networkSystem) {
    // Asked on each frame, since the class can appear when scripts load later.
    if (Engine::TypeSystem::Get().GetClass("Vantorel.WebUI.VantorelWebUISystem")) return;
    int64_t now = Win::SteadyClockNs();
    if (lastRunNs_ && now - *lastRunNs_ < kPumpIntervalNs) return;
    lastRunNs_ = now;
    for (int taken = 0; taken < kCommandsPerRun; ++taken) {
        std::string command = PollCommand();
        if (command.empty()) return;
        Dispatch(networkSystem, command);
    }
}

void PagePump::Dispatch(Engine::IScriptable* networkSystem, const std::string& command) {
    // Only the first bar splits: "a|b|c" gives the event "a" and the payload "b|c". Without a bar
    // the whole text is the event and the payload is the JSON text null.
    size_t bar = command.find('|');
    std::string event = command.substr(0, bar);
    std::string payload = bar == std::string::npos ? "null" : command.substr(bar + 1);
    if (event.starts_with("srv:")) {
        if (!networkSystem) {
            Report("webui", "page command %s: no network game system yet", event.c_str());
            return;
        }
        // For example, "srv:chat|{}" goes out as "UI|chat|{}".
        Engine::String text = "UI|" + event.substr(4) + "|" + payload;
        bool sent = false;
        Engine::ScriptArgument result = Engine::Arg(sent);
        Engine::ScriptArgument arguments[] = {Engine::Arg(text)};
        bool called = Engine::CallMethod(&Engine::ExecuteFunction, networkSystem, "SendCharacterPacket", &result, arguments);
        Report("webui", "page command %s: %s", event.c_str(), called && sent ? "sent to the server" : "not sent");
        return;
    }
    if (event == "demo:message") {
        Report("webui", "demo: %s", payload.c_str());
        Engine::String name = "demo:echo";
        Engine::String json = payload;
        Engine::ScriptArgument arguments[] = {Engine::Arg(name), Engine::Arg(json)};
        Engine::CallGlobal(&Engine::ExecuteFunction, "VantorelUI_Emit", nullptr, arguments);
    }
}

}  // namespace GameHost
