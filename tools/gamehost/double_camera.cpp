/*
 * Keeps a double of the local player moving with him through the network system's natives.
 * AfterFrame spawns the double once both the system and a player exist; in later frames it
 * measures the player's speed from two successive positions, turns it into a style and sends
 * everything through DriveDouble. The last position and time therefore carry over from frame to
 * frame. End releases the double and removes its entity, after which a further AfterFrame would
 * spawn a new one.
 */
#include "tools/gamehost/double_camera.h"

#include <cmath>

#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "platform/win/clock.h"

namespace GameHost {
namespace {

using Engine::IScriptable;

constexpr float kBeside = 1;  // m east of the player
constexpr float kWalk = 0.2f, kRun = 2.2f, kSprint = 4.5f;  // m/s

IScriptable* System() {
    Engine::Class* type = Engine::TypeSystem::Get().GetClass("NetworkGameSystem");
    Engine::GameInstance* instance = Engine::CurrentGameInstance();
    if (!type || !instance) return nullptr;
    return instance->GetSystem(type).Get();
}

bool Ask(IScriptable* system, const char* native) {
    bool answer = false;
    Engine::ScriptArgument result = Engine::Arg(answer);
    Engine::CallMethod(&Engine::ExecuteFunction, system, native, &result, {});
    return answer;
}

// The limits are exclusive and tested from the fastest down: 3 m/s passes kRun but not kSprint and
// gives 3, while exactly 0.2 m/s still gives 0. The value 1 is never returned.
int32_t StyleOf(float speed) {
    if (speed > kSprint) return 4;
    if (speed > kRun) return 3;
    return speed > kWalk ? 2 : 0;
}

}  // namespace

bool ScriptsHaveTheirCamera() { return Engine::TypeSystem::Get().GetClass("Vantorel.Camera.VantorelThirdPersonSystem") != nullptr; }

void DoubleCamera::AfterFrame() {
    IScriptable* system = System();
    Engine::Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    if (!system || !player) return;
    Engine::Vector4 at = player->WorldPosition();
    if (!double_) {
        const char* record = Ask(system, "AnimLayerItp")  ? "Character.VantorelItpMale"
                             : Ask(system, "AnimLayerOn") ? "Character.VantorelLayerMale"
                                                          : "Character.VantorelLookMale";
        double_ = Engine::SpawnFromRecord(Engine::TweakDBIdOf(record), {at.X + kBeside, at.Y, at.Z, 1},
                                          player->WorldOrientation(), "");
        // No position is recorded in the spawning frame, so after the first spawn the next frame
        // has nothing to compare with and drives at speed 0.
        return;
    }
    int64_t now = Win::SteadyClockNs();
    float dt = haveLast_ ? static_cast<float>(static_cast<double>(now - lastNs_) / 1e9) : 0;
    // Only the ground distance counts, so a change of height adds no speed: 0.05 m in 0.02 s is
    // 2.5 m/s, which is style 3.
    float speed = haveLast_ && dt > 0 ? std::hypot(at.X - last_.X, at.Y - last_.Y) / dt : 0;
    last_ = at;
    lastNs_ = now;
    haveLast_ = true;
    Engine::Handle<IScriptable> entity(double_.Get());
    float yaw = Engine::QuaternionToEulerAngles(player->WorldOrientation()).Yaw;
    int32_t style = StyleOf(speed), action = style != 0 ? 3 : 0;
    bool driven = false;
    Engine::ScriptArgument result = Engine::Arg(driven);
    Engine::ScriptArgument arguments[] = {Engine::Arg(entity), Engine::Arg(at),    Engine::Arg(yaw),
                                          Engine::Arg(speed),  Engine::Arg(style), Engine::Arg(action)};
    Engine::CallMethod(&Engine::ExecuteFunction, system, "DriveDouble", &result, arguments);
}

void DoubleCamera::End() {
    if (IScriptable* system = System()) Engine::CallMethod(&Engine::ExecuteFunction, system, "ReleaseDouble", nullptr, {});
    if (double_) Engine::RemoveWorldEntity(double_->entityId);
    double_ = {};
}

}  // namespace GameHost
