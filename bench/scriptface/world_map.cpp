/*
 * Builds a session whose open world map holds a fixed number of pins, then updates the pins'
 * controllers frame by frame. The constructor hands the places system one generated line, sets the
 * switch, opens the map and gathers the controllers its first update made. Frame calls those
 * gathered controllers directly, without going through the map again. DidWork then reads the
 * controllers' own properties to prove that the timed frames did what the figures claim, so it
 * belongs after the last frame.
 */
#include "bench/scriptface/world_map.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/array_type.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/hub_menu.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/world.h"
#include "bench/scriptface/session_start.h"
#include "tests/scriptface/bundle_machine.h"

namespace WorldMapBench {
namespace {

constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kZones = 4;
constexpr int kBorderPins = 48;  // a circle of 500 m gets the most
// Each zone takes 1 + 48 = 49 pins, so four take 196 and 304 of the 500 are left for plain places.
// A different border count makes the total miss kPins, and DidWork fails.
constexpr int kPlainPlaces = kPins - kZones * (1 + kBorderPins);
constexpr Engine::EntityID kPlayer{0x52};
const char* const kCategories[] = {"police", "medic", "hospital", "cityhall", "cardealer", "bank", "shop", "clothes",
                                   "guns",   "food",  "gas",      "bar",      "ripper",    "apartment", "jobs", "impound"};

// The server's places line: the plain places on a grid over the city, every third with its own
// colour, then the zones.
std::string PlacesLine() {
    std::string line = "PLACES";
    for (int i = 0; i < kPlainPlaces; ++i) {
        const char* category = kCategories[i % std::size(kCategories)];
        // Twenty places to a row: place 0 lies at (-2400, -2400), place 19 at (2350, -2400) and
        // place 20 starts the next row at (-2400, -2100). The last, 303, lies at (-1650, 2100).
        std::string x = std::to_string(-2400 + (i % 20) * 250), y = std::to_string(-2400 + (i / 20) * 300);
        line += "~" + std::to_string(i + 1) + "|" + category + "||" + x + "|" + y + "|10|Место " + std::to_string(i + 1);
        if (i % 3 == 0)
            line += "|255,106,61|pin||0|";
    }
    for (int i = 0; i < kZones; ++i) {
        std::string x = std::to_string(-1500 + i * 1000);
        // Zone ids start at 1000, clear of the plain places' 1 to 304. The centres lie at x -1500,
        // -500, 500 and 1500, so circles of 500 m touch but don't overlap.
        line += "~" + std::to_string(1000 + i) + "|other||" + x + "|800|0|Зона " + std::to_string(i + 1) +
                "||zone|territory|500|";
    }
    return line;
}

Engine::Handle<Engine::IScriptable> OpenWorldMap() {
    Engine::OpenHubMenu(Engine::CName("world_map"));
    Engine::Handle<Engine::IScriptable> mappins = Engine::FindScriptableSystem(Engine::CName("MappinSystem"));
    Engine::Handle<Engine::IScriptable> map;
    Engine::ScriptArgument result = Engine::Arg(map);
    if (mappins)
        Engine::CallMethod(&Engine::ExecuteFunction, mappins.Get(), Engine::CName("GetOpenWorldMap"), &result, {});
    return map;
}

template <class T>
T* PropertyOf(const Engine::Handle<Engine::IScriptable>& object, const char* name) {
    // Gives a pointer into the object itself, valid only while the object lives, or null when its
    // type has no such property. Nothing compares T with the property's type, so the caller must
    // name the right one.
    const Engine::Property* property = object->GetType()->FindProperty(name);
    if (!property)
        return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object.Get()) + property->offset);
}

// The map's controllers, as its update walks them.
std::vector<Engine::Handle<Engine::IScriptable>> ControllersOf(const Engine::Handle<Engine::IScriptable>& map) {
    std::vector<Engine::Handle<Engine::IScriptable>> controllers;
    const Engine::Property* property = map->GetType()->FindProperty("m_mappinControllers");
    // An empty list is the failure signal here: Frame then returns false and DidWork finds 0
    // controllers.
    if (!property || property->type->Kind() != Engine::TypeKind::Array)
        return controllers;
    auto* type = static_cast<const Engine::ArrayType*>(property->type);
    void* array = reinterpret_cast<char*>(map.Get()) + property->offset;
    // Copies the handles out, so controllers the map makes later are not in the list.
    for (uint32_t i = 0; i < Engine::ArrayType::Length(array); ++i)
        controllers.push_back(*static_cast<Engine::Handle<Engine::IScriptable>*>(type->At(array, i)));
    return controllers;
}

}  // namespace

MapSession::MapSession(bool active) : active_(active) {
    scripts_ = ScriptFace::StartBundleScripts();
    Engine::CreateGameInstance();
    network_ = ScriptFace::CreateNetworkSystem();
    player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
    Engine::Handle<Engine::IScriptable> places =
        Engine::FindScriptableSystem(Engine::CName("Vantorel.World.VantorelPlacesSystem"));
    Engine::String line(PlacesLine());
    bool taken = false;
    Engine::ScriptArgument argument = Engine::Arg(line), result = Engine::Arg(taken);
    if (places)
        Engine::CallMethod(&Engine::ExecuteFunction, places.Get(), Engine::CName("OnPacket"), &result, {&argument, 1});
    if (!taken)
        std::fprintf(stderr, "the places system did not take the places line\n");
    // Switched off only after the places line was taken and before the map opens: both kinds of
    // session hold the same pins, and only the work on the open map differs.
    if (!active_)
        scripts_->Recording().Program("VantorelMP_IsActive", ScriptVM::Answer::Value(false));
    map_ = OpenWorldMap();
    // The map's first frame makes a controller for each pin that gets a profile.
    if (map_)
        Engine::CallMethod(&Engine::ExecuteFunction, map_.Get(), Engine::CName("UpdateStandIn"), nullptr, {});
    if (map_)
        controllers_ = ControllersOf(map_);
}

MapSession::~MapSession() {
    // The handles to the controllers, the map and the player are let go before the menu closes and
    // the session stops, so this object no longer holds them by then.
    controllers_.clear();
    map_ = {};
    player_ = {};
    Engine::CloseHubMenu();
    ScriptFace::StopSession();
}

// The map's frames are all alike; the figures take every 15th (the plug-in's sync tick) apart.
bool MapSession::IsSyncFrame(int index) {
    return index % 15 == 0;
}

bool MapSession::Frame(int) {
    // Made once, so that building the name is not timed again in each frame.
    static const Engine::CName update("OnUpdate");
    Engine::BeginFrame(kFrameSeconds);
    bool ok = !controllers_.empty();
    for (const Engine::Handle<Engine::IScriptable>& controller : controllers_)
        ok = Engine::CallMethod(&Engine::ExecuteFunction, controller.Get(), update, nullptr, {}) && ok;
    scripts_->EndFrame();
    ++frames_;
    return ok;
}

bool MapSession::DidWork() {
    int updatedEveryFrame = 0, small = 0;
    for (const Engine::Handle<Engine::IScriptable>& controller : controllers_) {
        const int32_t* updates = PropertyOf<int32_t>(controller, "m_updates");
        // At least, not exactly: frames_ counts only calls of Frame, and a controller may have
        // been updated before the first of them.
        if (updates && *updates >= frames_)
            ++updatedEveryFrame;
        Engine::Handle<Engine::IScriptable>* icon = PropertyOf<Engine::Handle<Engine::IScriptable>>(controller, "iconWidget");
        auto* widget = icon ? dynamic_cast<Engine::InkWidget*>(icon->Get()) : nullptr;
        if (widget && std::fabs(widget->scale.X - 0.35f) < 1e-4f)
            ++small;
    }
    // With the switch on, 4 * 48 = 192 border pins must be drawn at scale 0.35, and no others;
    // with it off, a single one at that scale fails the check.
    int expectedSmall = active_ ? kZones * kBorderPins : 0;
    bool controlled = static_cast<int>(controllers_.size()) == kPins;
    if (controlled && updatedEveryFrame == kPins && small == expectedSmall)
        return true;
    std::fprintf(stderr,
                 "the map did not do its work: %zu of %d pins controlled, %d updated every frame, %d of %d "
                 "drawn small\n",
                 controllers_.size(), kPins, updatedEveryFrame, small, expectedSmall);
    return false;
}

}  // namespace WorldMapBench
