/*
 * Holds the process's one engine pointer and builds or tears down the chain below it: engine,
 * framework, game instance. The calls go StartEngine, CreateGameInstance, DestroyGameInstance,
 * StopEngine, and each tests for what it needs, so one that comes too early returns without
 * effect. The instance hangs in the framework from before its first system is made until its
 * scriptable systems are detached, so code can reach it through CurrentGameInstance during both.
 */
#include "platform/engine/game_instance.h"

#include <atomic>

#include "platform/engine/ai_commands.h"
#include "platform/engine/animation_worker.h"
#include "platform/engine/blackboards.h"
#include "platform/engine/box_world.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/item_appearances.h"
#include "platform/engine/item_drops.h"
#include "platform/engine/session_state.h"
#include "platform/engine/stat_pools.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/entity_events.h"
#include "platform/engine/game_classes.h"
#include "platform/engine/game_world.h"
#include "platform/engine/god_modes.h"
#include "platform/engine/community_density.h"
#include "platform/engine/quest_facts.h"
#include "platform/engine/game_time.h"
#include "platform/engine/player_vehicles.h"
#include "platform/engine/targeting_system.h"
#include "platform/engine/status_effects.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/ink_animations.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/scene_system.h"
#include "platform/engine/player_items.h"
#include "platform/engine/vehicle_cameras.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/vehicle_lights.h"
#include "platform/engine/workspots.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_icons.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/hud_entries.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/ink_layers.h"
#include "platform/engine/input_callbacks.h"
#include "platform/engine/main_menu.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/vehicle_move_system.h"

namespace Engine {
namespace {

// Atomic for the pointer alone; framework and gameInstance behind it are plain fields.
std::atomic<GameEngine*> engine{nullptr};

}  // namespace

// The defaults let a system override only the steps it takes part in; one that leaves
// OnGameRestored alone reports true.
void IGameSystem::OnInitialize(const JobQueue&) {}
void IGameSystem::OnWorldAttached() {}
void IGameSystem::OnBeforeWorldDetach() {}
bool IGameSystem::OnGameRestored() { return true; }

// The match is on the exact class pointer: asking for a base class finds nothing unless that class
// is a key itself. A miss adds no entry to the map.
Handle<IGameSystem> GameInstance::GetSystem(const Class* type) const {
    auto found = systemMap.find(type);
    return found == systemMap.end() ? Handle<IGameSystem>() : found->second;
}

GameEngine* GameEngine::Get() { return engine.load(); }

GameInstance* CurrentGameInstance() {
    GameEngine* current = GameEngine::Get();
    if (!current || !current->framework) return nullptr;
    return current->framework->gameInstance;
}

void StartEngine() {
    if (engine.load()) return;
    RegisterGameClasses();
    auto* created = new GameEngine();
    created->framework = new GameFramework();
    // Published last, so whoever sees an engine also sees its framework and finds the game's
    // classes registered.
    engine.store(created);
}

void CreateGameInstance() {
    GameEngine* current = engine.load();
    if (!current || !current->framework || current->framework->gameInstance) return;
    // Set before any system is made, so that CurrentGameInstance already answers with it inside
    // the calls below.
    current->framework->gameInstance = new GameInstance();
    ResetEngineTime();
    CreateWorldSystems(*current->framework->gameInstance);
    CreateDelaySystem(*current->framework->gameInstance);
    CreateStatPoolsSystem(*current->framework->gameInstance);
    CreateBlackboardSystem(*current->framework->gameInstance);
    CreateCameraSystem(*current->framework->gameInstance);
    CreateVehicleMoveSystem(*current->framework->gameInstance);
    CreateGodModeSystem(*current->framework->gameInstance);
    CreateCommunitySystem(*current->framework->gameInstance);
    CreateQuestsSystem(*current->framework->gameInstance);
    CreateTimeSystem(*current->framework->gameInstance);
    CreateTargetingSystem(*current->framework->gameInstance);
    CreateVehicleSystem(*current->framework->gameInstance);
    CreateStatusEffectSystem(*current->framework->gameInstance);
    CreateCustomizationSystem(*current->framework->gameInstance);
    CreateWorkspotSystem(*current->framework->gameInstance);
    CreateSpatialQueriesSystem(*current->framework->gameInstance);
    CreateSessionStateSystems(*current->framework->gameInstance);
    CreateTransactionSystem(*current->framework->gameInstance);
    CreateItemAppearances();
    CreateVehicleSeatSystems(*current->framework->gameInstance);
    CreateVehicleLights(*current->framework->gameInstance);
    CreateVehicleCameraSystems(*current->framework->gameInstance);
    CreatePlayerHud(*current->framework->gameInstance);
    CreateSceneSystem(*current->framework->gameInstance);
    CreateUISystem(*current->framework->gameInstance);
    CreateInkSystem(*current->framework->gameInstance);
    CreateCallbackSystem(*current->framework->gameInstance);
    // Comes last, so that the scripts' OnAttach finds the systems above in place.
    AttachScriptableSystems(*current->framework->gameInstance);
}

void DestroyGameInstance() {
    GameEngine* current = engine.load();
    if (!current || !current->framework) return;
    // The game's menus close while the game still runs: their screens' closing scripts reach the
    // systems as in any other close.
    CloseHubMenu();
    GameInstance* instance = current->framework->gameInstance;
    // Done while the framework still points at the instance, so the scripts' OnDetach can still
    // reach the native systems.
    if (instance) DetachScriptableSystems(*instance);
    // Detach first, so that a system's destructor sees no current instance.
    current->framework->gameInstance = nullptr;
    delete instance;
    // These stores are not part of the instance, so what they still hold could carry over into the
    // next game. Clearing them after the delete also removes anything a system's destructor leaves
    // in them.
    ClearAICommands();  // the puppets' AI belongs to the game that ends
    DropPendingFeatures();
    DropQueuedEvents();
    DropInkAnimations();
    DropPopups();
    DropHudEntries();
    DropIconRequests();
    DropMenuScenarios();
    DropWidgetCallbacks();
    DropSingleplayerMenu();
}

void StopEngine() {
    // The framework holds the instance by a plain pointer and would not free it, so the instance
    // has to go first.
    DestroyGameInstance();
    // Taking the pointer and leaving null is one step: GameEngine::Get answers null before the
    // deletes begin, and a second StopEngine finds nothing to free.
    GameEngine* current = engine.exchange(nullptr);
    if (!current) return;
    delete current->framework;
    delete current;
}

}  // namespace Engine
