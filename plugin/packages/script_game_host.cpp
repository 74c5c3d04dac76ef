/*
 * Carries out what the Lua resources ask of the game. Entities are named by handles from the
 * held-reference table and locked anew for each position read, so callers get numbers and no
 * engine pointers. The local player's handle is kept together with its entity id and renewed in
 * ReadLocalPlayer, which LocalEntity and PlayerState both go through. Log lines, server events and
 * page events are passed straight on.
 */
#include "plugin/packages/script_game_host.h"

#include <charconv>

#include "plugin/core/base/entity_transform.h"
#include "plugin/core/base/game_thread.h"
#include "plugin/core/base/log.h"
#include "plugin/core/session/entity_refs.h"
#include "plugin/core/session/network_game_system.h"
#include "plugin/packages/lua/json.h"
#include "plugin/sync/remoteworld/local_state.h"
#include "plugin/webui/browser/bridge.h"

namespace Vantorel::ScriptGame {

bool RegistryEntities::ReadLocalPlayer(Scripting::PlayerState& out) {
    NetworkGameSystem* system = GetNetworkGameSystemInstance();
    if (!system) return false;
    uint64_t entityId = 0;
    if (!GetLocalPlayerTransform(*system, out.x, out.y, out.z, out.yaw, out.speed, out.moving, out.inVehicle,
                                 entityId) ||
        entityId == 0) {
        return false;
    }
    // A respawn changes the id, while a player remade under the same id shows only as an expired
    // handle, so both are tested. The first read gets in because localEntityId_ is still 0.
    if (entityId != localEntityId_ || EntityRefs::Expired(handle_)) {
        // The old handle is dropped before handle_ is overwritten; afterwards nothing would know
        // it to drop it.
        Release();
        handle_ = EntityRefs::Hold(GetLocalPlayerObject());
        // When nothing could be held the id stays 0, so the next read tries again.
        localEntityId_ = Holds() ? entityId : 0;
    }
    return Holds();
}

void RegistryEntities::Release() {
    // Both fields are zeroed below, so a second Release finds nothing held and drops nothing.
    if (Holds()) EntityRefs::Drop(handle_);
    handle_ = 0;
    localEntityId_ = 0;
}

uint64_t RegistryEntities::LocalEntity() {
    Scripting::PlayerState unused;
    // The read is made for its side effect of renewing handle_; the state itself is thrown away.
    return ReadLocalPlayer(unused) ? handle_ : 0;
}

bool RegistryEntities::Exists(uint64_t handle) { return IsGameThread() && !EntityRefs::Expired(handle); }

bool RegistryEntities::Position(uint64_t handle, double& x, double& y, double& z, double& yaw) {
    if (!IsGameThread()) return false;
    // The locked reference keeps the object alive across both reads below.
    Engine::Handle<Engine::IScriptable> object = EntityRefs::Lock(handle);
    if (!object) return false;
    const Engine::Vector4 position = GetEntityWorldPosition(object.Get());
    const Engine::EulerAngles angles = CallToEulerAngles(GetEntityWorldOrientation(object.Get()));
    x = position.X;
    y = position.Y;
    z = position.Z;
    yaw = angles.Yaw;
    return true;
}

void GameHost::Log(uint8_t level, const std::string& resource, const std::string& text) {
    const std::string line = (resource.empty() ? "[lua] " : "[lua:" + resource + "] ") + text;
    // Level 1 is a warning and 2 an error; any other number is written as info.
    const Log::Level written = level == 1 ? Log::Level::Warning : level == 2 ? Log::Level::Error : Log::Level::Info;
    Log::Write(written, line);
}

bool GameHost::SendToServer(const std::vector<uint8_t>& payload) {
    NetworkGameSystem* system = GetNetworkGameSystemInstance();
    return system && system->SendScriptEvent(payload);
}

void GameHost::SendToUi(const std::string& event, const std::string& json) { WebUI::Emit(event, json); }

void GameHost::Notify(const std::string& text, double seconds) { WebUI::Emit("hud:toast", ToastJson(text, seconds)); }

bool GameHost::PlayerState(Scripting::PlayerState& out) { return entities_.ReadLocalPlayer(out); }

// Written as the C library's "%.2f" writes it in the "C" locale, whatever locale the game set.
std::string ToastJson(const std::string& text, double seconds) {
    std::string json = "{\"text\":";
    // Appends the text with its quotes and escapes, which is why the literals around it add none.
    Scripting::JsonWriteString(text, json);
    char number[64];
    const auto written = std::to_chars(number, number + sizeof number, seconds, std::chars_format::fixed, 2);
    json += ",\"time\":";
    json.append(number, written.ptr);
    json += '}';
    return json;
}

}  // namespace Vantorel::ScriptGame
