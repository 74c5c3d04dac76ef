#pragma once
// The outside as the Lua resources see it, in the game: the plug-in's log, the server
// connection, the page, and the local player and other entities through the table of held
// engine references. Game thread, except where a call says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/packages/lua/resource_types.h"

namespace Vantorel::ScriptGame {

class RegistryEntities final : public Scripting::IEntityAdapter {
public:
    // The local player's state while the player's game object can be held. The handle given to
    // scripts stays the same as long as the player's entity does; a new entity gets a new one.
    bool ReadLocalPlayer(Scripting::PlayerState& out);
    // Lets go of the held local player.
    void Release();

    uint64_t LocalEntity() override;
    bool Exists(uint64_t handle) override;
    bool Position(uint64_t handle, double& x, double& y, double& z, double& yaw) override;

private:
    bool Holds() const { return (handle_ >> 32) != 0; }

    uint64_t localEntityId_ = 0;  // the network entity id of the player held, 0 for none
    uint64_t handle_ = 0;         // its held-reference handle
};

class GameHost final : public Scripting::IHost {
public:
    // "[lua:resource] text", or "[lua] text" for the host's own lines.
    void Log(uint8_t level, const std::string& resource, const std::string& text) override;
    bool SendToServer(const std::vector<uint8_t>& payload) override;
    void SendToUi(const std::string& event, const std::string& json) override;
    // The page event "hud:toast".
    void Notify(const std::string& text, double seconds) override;
    bool PlayerState(Scripting::PlayerState& out) override;
    RegistryEntities& Entities() override { return entities_; }

private:
    RegistryEntities entities_;
};

// {"text":"…","time":N.NN}: the text as a JSON string, the seconds with two decimals.
std::string ToastJson(const std::string& text, double seconds);

}  // namespace Vantorel::ScriptGame
