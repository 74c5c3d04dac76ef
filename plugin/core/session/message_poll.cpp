// The receive loop: every message waiting on the connection is read and carried out.
#include <variant>
#include <vector>

#include "plugin/core/dispatch/character_text.h"
#include "plugin/core/dispatch/dispatch_targets.h"
#include "plugin/core/base/game_runtime.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/network_game_system.h"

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
        Dispatch(bytes);
    }
}

void NetworkGameSystem::Dispatch(std::span<const uint8_t> message) {
    Wire::ClientBoundMessage received = Wire::ReadClientBoundMessage(message);
    if (Wire::IsRefused(received)) {
        Wire::ReportRefusal(received);
        return;
    }
    Carry(received);
}

void NetworkGameSystem::HandleCharacterText(std::string_view text) {
    Text::Line line = Text::ReadLine(text);
    if (line.kick) kickText = *line.kick;
    if (std::holds_alternative<Text::Faulty>(line.action)) {
        Log::Error("Faulty packet: %s", Wire::ClientBoundKindName(Wire::ClientBoundKind::CharacterText));
    } else if (const auto* page = std::get_if<Text::PageEvent>(&line.action)) {
        Targets().EmitPageEvent(page->name, page->payload);
    } else if (const auto* shot = std::get_if<Text::ShotRequest>(&line.action)) {
        Targets().RequestScreenshot(shot->tag);
    } else if (const auto* watch = std::get_if<Text::WatchSwitch>(&line.action)) {
        debugViews.watchOn = watch->on;
        Log::Info("[watch] %s", watch->on ? "on" : "off");
    } else if (const auto* observe = std::get_if<Text::ObserveTarget>(&line.action)) {
        StartObserving(debugViews, *observe);
    } else if (const auto* series = std::get_if<Text::ShotSeries>(&line.action)) {
        Targets().StartScreenshotSeries(series->interval, series->tag);
    } else {
        Engine::String forScripts(text);
        CallScriptMethodWith(this, "OnCharacterPacket", nullptr, forScripts);
    }
}

}  // namespace Vantorel
