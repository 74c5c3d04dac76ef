// The receive loop: every message waiting on the connection is read and carried out.
#include <variant>
#include <vector>

#include "plugin/core/character_text.h"
#include "plugin/core/game_runtime.h"
#include "plugin/core/log.h"
#include "plugin/core/network_game_system.h"
#include "plugin/webui/bridge.h"
#include "plugin/webui/shots.h"

namespace Vantorel {
namespace {

namespace Text = CharacterText;

std::vector<uint8_t> TakeMessage(SteamNetworkingMessage_t* message) {
    const auto* data = static_cast<const uint8_t*>(message->m_pData);
    std::vector<uint8_t> bytes(data, data + message->m_cbSize);
    message->Release();
    return bytes;
}

void StartObserving(DebugViewState& views, const Text::ObserveTarget& observe) {
    views.observeTarget = observe.target;
    views.step = -1;
    views.stepTimer = 0;
    views.pollTimer = 0;
    views.lastPositionKnown = false;
    if (observe.lastX && observe.lastY && observe.lastZ) {
        views.lastTargetPosition = {*observe.lastX, *observe.lastY, *observe.lastZ, 1};
        views.lastPositionKnown = *observe.lastX != 0 || *observe.lastY != 0;
    }
    if (observe.target == 0) {
        Log::Info("[observe] %s", "off");
        return;
    }
    std::string target = "target " + std::to_string(observe.target);
    Log::Info("[observe] %s", target.c_str());
}

}  // namespace

void NetworkGameSystem::PollMessages() {
    ISteamNetworkingSockets* open = sockets.load();
    if (!open) return;
    for (;;) {
        SteamNetworkingMessage_t* message = nullptr;
        int count = open->ReceiveMessagesOnConnection(connection.load(), &message, 1);
        if (count == 0) return;
        if (count < 0) {
            Log::Error("Error polling messages: %d", count);
            return;
        }
        std::vector<uint8_t> bytes = TakeMessage(message);
        Wire::ClientBoundMessage received = Wire::ReadClientBoundMessage(bytes);
        if (Wire::IsRefused(received)) {
            Wire::ReportRefusal(received);
            continue;
        }
        if (const auto* login = std::get_if<Wire::ClientBound::AuthResultClientBound>(&received)) {
            HandleLoginResult(login->result, login->serverVersion);
        } else if (const auto* line = std::get_if<Wire::ClientBound::CharacterText>(&received)) {
            HandleCharacterText(line->text);
        }
        // The other records are carried out with the rest of the dispatch; until then they are read
        // (and refused when faulty) and dropped.
    }
}

void NetworkGameSystem::HandleCharacterText(std::string_view text) {
    Text::Line line = Text::ReadLine(text);
    if (line.kick) kickText = *line.kick;
    if (const auto* page = std::get_if<Text::PageEvent>(&line.action)) {
        WebUI::Emit(page->name, page->payload);
    } else if (const auto* shot = std::get_if<Text::ShotRequest>(&line.action)) {
        Shots::Request(shot->tag);
    } else if (const auto* watch = std::get_if<Text::WatchSwitch>(&line.action)) {
        debugViews.watchOn = watch->on;
        Log::Info("[watch] %s", watch->on ? "on" : "off");
    } else if (const auto* observe = std::get_if<Text::ObserveTarget>(&line.action)) {
        StartObserving(debugViews, *observe);
    } else if (const auto* series = std::get_if<Text::ShotSeries>(&line.action)) {
        Shots::Series(series->interval, series->tag);
    } else {
        Engine::String forScripts(text);
        CallScriptMethodWith(this, "OnCharacterPacket", nullptr, forScripts);
    }
}

}  // namespace Vantorel
