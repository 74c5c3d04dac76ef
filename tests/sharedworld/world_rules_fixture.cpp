/*
 * Sets the stage for the shared world's tests and gives them short ways to act on it. SetUp has to
 * name the seams and probes before Load, and only then puts down the ground and the player. Some
 * helpers go straight to the engine, such as those for positions and cars, while seating and the
 * world system go through the scripts.
 */
#include "tests/sharedworld/world_rules_fixture.h"

#include "platform/engine/box_world.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"

namespace SharedWorld {

void WorldRules::SetUp() {
    BundleScripts::SetUp();
    // Added to the list and not assigned, so that seams a suite has named before calling this
    // SetUp are kept.
    realSeams_.push_back("World/Teleport.reds");
    moreProbes_ = {"tests/sharedworld/probes"};
    Load();
    Program("TestNoclip", ScriptVM::Answer::Value(false));
    // The ground: a slab whose top is at z = 0.
    Engine::AddWorldBox(Engine::CName("Static"), {.centre = {0, 0, -0.5f, 1}, .halfExtents = {500, 500, 0.5f, 0}});
    player_ = Engine::Handle<Engine::Entity>(Engine::SpawnLocalPlayer({0x7}, {0, 0, 0, 1}).Get());
}

void WorldRules::TearDown() {
    // The handle is let go before the entities are cleared, and the base is torn down last.
    player_ = {};
    Engine::ClearWorldEntities();
    BundleScripts::TearDown();
}

Engine::Handle<Engine::Entity> WorldRules::Car(Engine::Vector4 position) {
    // The number goes up before use, so the first car gets "36865" (0x9000 is 36864) and no two
    // cars of a test share one.
    return Engine::SpawnFromRecord(Engine::TweakDBIdOf("Vehicle.v_standard2_archer_hella_player"), position, {0, 0, 0, 1},
                                   std::to_string(++lastId_));
}

WorldRules::Object WorldRules::CarWithHash(uint64_t hash) {
    Object car(Engine::TypeSystem::Get().GetClass("vehicleBaseObject")->CreateInstance());
    // Only the id is filled in; the object is not put into the world, so it has no place or record
    // to ask for.
    static_cast<Engine::Entity*>(car.Get())->entityId = {hash};
    return car;
}

bool WorldRules::SeatPlayer(const Engine::Handle<Engine::Entity>& car) {
    return CallGlobal<bool>("Vantorel.Tests.World.TestSeatPlayer", Object(car.Get()));
}

bool WorldRules::Seated() { return Engine::SeatOf(*player_.Get()).has_value(); }

Engine::Vector4 WorldRules::PlayerPosition() { return player_->WorldPosition(); }

void WorldRules::MovePlayer(Engine::Vector4 position) { player_->SetWorldPosition(position); }

WorldRules::Object WorldRules::World() {
    return CallStatic<Object>("Vantorel.World.VantorelWorldSystem", "Get", Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
}

std::vector<std::string> WorldRules::Logs() {
    std::vector<std::string> lines;
    // In the order of the calls, so back() is the newest line.
    for (const auto& call : CallsOf("NetworkGameSystem.Log")) lines.push_back(call.arguments[0].get<std::string>());
    return lines;
}

}  // namespace SharedWorld
