/*
 * Plays a scripted player from a text file of timed JSON lines. LoadPlayerEvents turns each line
 * into a PlayerEvent through ReadAction and sorts them by time; AfterFrame then hands the due ones
 * to Play, counting frames from the login. Play changes the engine's state as the action would,
 * and for tracked actions it first tries the game's own method where a loaded script wraps it,
 * else it calls the plug-in's tracker directly. A walk is the one action that lasts: Play stores
 * it and BeforeUpdate moves the player until he arrives.
 */
#include "tools/gamehost/player_events.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/district.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_methods.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/hit_attacks.h"
#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/input_actions.h"
#include "platform/engine/main_menu.h"
#include "platform/engine/mirror_editor.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_events.h"
#include "platform/engine/scene_system.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/state_machines.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/vehicle_door_use.h"
#include "platform/engine/vehicle_seats.h"
#include "platform/engine/world.h"
#include "platform/engine/world_load.h"
#include "tools/gamehost/game_scripts.h"
#include "tools/gamehost/loader_log.h"
#include "tools/gamehost/page_sends.h"
#include "tools/gamehost/local_player_state.h"
#include "tools/gamehost/window_input_events.h"

namespace GameHost {
namespace {

using nlohmann::json;
using namespace PlayerAction;
using Engine::Handle;
using Engine::IScriptable;

// The caller picks w: 1 for a position, 0 for a direction or a velocity. Anything but an array of
// three throws, which LoadPlayerEvents turns into an error with the line's number.
Engine::Vector4 Point(const json& value, float w) {
    if (!value.is_array() || value.size() != 3) throw std::runtime_error("a point is [x, y, z]");
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), w};
}

// An entity id, or {"netId": N} (a number or its text), or {"id": E} ({"entity": E} alike).
CarRef ReadCar(const json& value) {
    // A car comes back either as an entity id or as a netId text, and CarId tells them apart by
    // whether netId is set. In an object "id" wins over "entity", and "entity" over "netId"; with
    // none of them at() throws.
    if (!value.is_object()) return {value.get<uint64_t>(), std::nullopt};
    if (value.contains("id")) return {value["id"].get<uint64_t>(), std::nullopt};
    if (value.contains("entity")) return {value["entity"].get<uint64_t>(), std::nullopt};
    const json& netId = value.at("netId");
    // The numbers and texts of a netId end up alike: 7 and "7" both give "7". The id 0 is only a
    // filler here, as CarId looks at netId first.
    return {0, netId.is_string() ? netId.get<std::string>() : std::to_string(netId.get<uint64_t>())};
}

// The first key found decides the action, so a line with two action keys plays only the one tested
// earlier. Fields read with at() are required and throw when missing; those read with value() have
// a default. A new action needs its test here and its handling in Play or PlayTracked.
decltype(PlayerEvent::action) ReadAction(const json& line) {
    if (line.contains("input")) {
        const json& i = line["input"];
        return Input{i.at("name").get<std::string>(), i.value("type", 0), i.value("value", 0.0f)};
    }
    // Both keys share one layout, and the key that matched sets the unequip flag.
    for (const char* key : {"equip", "unequip"}) {
        if (!line.contains(key)) continue;
        const json& e = line[key];
        return Equip{e.at("slot").get<uint64_t>(), e.at("item").get<uint64_t>(), e.value("weapon", false),
                     std::string(key) == "unequip"};
    }
    if (line.contains("shoot")) {
        const json& s = line["shoot"];
        return Shoot{s.value("item", uint64_t{0}), Point(s.at("start"), 1), Point(s.at("direction"), 0)};
    }
    if (line.contains("car")) {
        const json& c = line["car"];
        return Car{c.at("id").get<uint64_t>(), c.at("record").get<uint64_t>(), Point(c.at("position"), 1),
                   c.value("yaw", 0.0f)};
    }
    if (line.contains("mount")) {
        const json& m = line["mount"];
        // A bare entity id has no room for a slot, so it means the front left seat, the same as an
        // object without "slot".
        return Mount{ReadCar(m), false, m.is_object() ? m.value("slot", std::string("seat_front_left")) : "seat_front_left"};
    }
    if (line.contains("unmount")) return Mount{ReadCar(line["unmount"]), true};
    if (line.contains("use")) {
        const json& u = line["use"];
        if (!u.is_object()) throw std::runtime_error("a use is {\"netId\" or \"entity\", \"slot\"}");
        return Use{ReadCar(u), u.value("slot", std::string("seat_front_left"))};
    }
    if (line.contains("drive")) return Drive{ReadCar(line["drive"]), line["drive"].at("on").get<bool>()};
    if (line.contains("carVelocity")) {
        const json& c = line["carVelocity"];
        return CarVelocity{ReadCar(c), Point(c.at("velocity"), 0)};
    }
    if (line.contains("hit")) {
        const json& h = line["hit"];
        return Hit{h.at("entity").get<uint64_t>(), h.at("damage").get<float>(), Point(h.at("position"), 1),
                   h.value("bodyPart", 0), h.value("melee", false)};
    }
    if (line.contains("player")) return MovePlayer{Point(line["player"], 1)};
    if (line.contains("walk")) {
        const json& w = line["walk"];
        float speed = w.at("speed").get<float>();
        // BeforeUpdate multiplies the speed by the time passed, so with 0 the step would stay 0
        // and the walk would not arrive, and a negative speed would lead away from the target.
        if (!(speed > 0)) throw std::runtime_error("a walk's speed is above 0");
        return Walk{Point(w.at("to"), 1), speed};
    }
    if (line.contains("chat")) return Chat{line["chat"].get<std::string>()};
    if (line.contains("click")) return Click{line["click"].get<std::string>()};
    if (line.contains("mirror")) {
        std::string step = line["mirror"].get<std::string>();
        if (step != "ready" && step != "accept" && step != "cancel") throw std::runtime_error("a mirror step is ready, accept or cancel");
        return Mirror{step};
    }
    if (line.contains("worldLoad")) {
        if (!line["worldLoad"].is_boolean() || !line["worldLoad"].get<bool>()) throw std::runtime_error("a world load is \"worldLoad\": true");
        return WorldLoad{};
    }
    if (line.contains("district")) return District{line["district"].get<std::string>()};
    if (line.contains("scene")) {
        const json& scene = line["scene"];
        auto tier = scene.at("tier").get<int32_t>();
        // Play casts the number to GameplayTier unchecked, so the range has to be kept here.
        if (tier < 0 || tier > static_cast<int32_t>(Engine::GameplayTier::Cinematic)) throw std::runtime_error("a scene's tier is 0 to 5");
        return Scene{tier, scene.value("fastForward", false)};
    }
    if (line.contains("item")) {
        const json& item = line["item"];
        // The quantity stands beside "item" in the line, not inside it: {"at": 5, "item":
        // "Items.X", "qty": -2} takes two away. A fraction or a 0 is refused.
        const json* qty = line.contains("qty") ? &line["qty"] : nullptr;
        if (!item.is_string() || !qty || !qty->is_number_integer() || qty->get<int64_t>() == 0)
            throw std::runtime_error("an item event is \"item\": a record name, \"qty\": a whole number other than 0");
        return ItemGain{item.get<std::string>(), qty->get<int32_t>()};
    }
    if (line.contains("page")) {
        const json& page = line["page"];
        // A text that is empty or starts with a bar would leave the event without a name.
        if (!page.is_string() || page.get<std::string>().empty() || page.get<std::string>().front() == '|')
            throw std::runtime_error("a page line is \"page\": \"event|data\"");
        std::string text = page.get<std::string>();
        size_t bar = text.find('|');
        // "open|a|b" becomes the event "open" with the data "a|b", as only the first bar splits;
        // without a bar the data is empty.
        if (bar == std::string::npos) return Page{text, ""};
        return Page{text.substr(0, bar), text.substr(bar + 1)};
    }
    if (line.contains("moveFlags")) {
        auto flags = line["moveFlags"].get<int32_t>();
        // Play dereferences the result of StatesForMoveFlags without a test, so flags that no
        // state gives must be stopped here, while the file is read.
        if (!StatesForMoveFlags(flags)) throw std::runtime_error("no state of the player gives the move flags " + std::to_string(flags));
        return MoveFlags{flags};
    }
    if (line.contains("aim")) {
        const json& a = line["aim"];
        if (!a.is_array() || a.size() != 2) throw std::runtime_error("an aim is [pitch, yaw]");
        return Aim{a[0].get<float>(), a[1].get<float>()};
    }
    // Tried last, so the keys above win over the window's own. An empty result means that no
    // reader knows the line.
    if (std::optional<decltype(PlayerEvent::action)> input = ReadWindowInput(line)) return *input;
    throw std::runtime_error("no action");
}

// The network game system of the game, and a property of it read as the engine lays it out.
IScriptable* NetworkGameSystem() {
    // Looked up anew on each call, and null while the class is not registered or there is no game
    // instance, so callers test the result.
    Engine::Class* type = Engine::TypeSystem::Get().GetClass("NetworkGameSystem");
    Engine::GameInstance* instance = Engine::CurrentGameInstance();
    if (!type || !instance) return nullptr;
    return instance->GetSystem(type).Get();
}

// Finds the property by name in the object's reflected type and adds its offset to the object's
// address. T is not compared with the property's type, so the caller must name the right one. The
// pointer leads into the object itself and holds only as long as the object does; it is null when
// no property has the name.
template <class T>
const T* Property(IScriptable* system, const char* name) {
    for (const Engine::Property& property : system->GetType()->Properties()) {
        if (property.name == name) return reinterpret_cast<const T*>(reinterpret_cast<const char*>(system) + property.offset);
    }
    return nullptr;
}

// Values come by reference, so callers pass named variables that live through the call. A failed
// call is reported and otherwise ignored, and the event counts as played.
template <class... Values>
void CallTracker(IScriptable* tracker, const char* native, Values&... values) {
    Engine::ScriptArgument arguments[] = {Engine::Arg(values)...};
    if (!Engine::CallMethod(&Engine::ExecuteFunction, tracker, native, nullptr, arguments)) {
        Report("player", "the call of %s failed", native);
    }
}

// The game raises its own method on the object where a loaded script wraps it, so that the
// bundle's hooks report the action; false (the caller reports directly) where none does.
bool RaiseWrapped(IScriptable* object, const char* method, std::span<const Engine::ScriptArgument> arguments) {
    if (!object) return false;
    Engine::CName name(method);
    // The search goes from the object's own class up through its parents, and the first class that
    // has the method decides. When that one is not a wrapper the answer is false, even if a class
    // further up has a wrapped method of the same name.
    for (const Engine::Class* type = object->GetType(); type; type = type->parent) {
        const Engine::Function* function = type->FindFunction(name);
        if (!function) continue;
        if (!(function->flags & Engine::kFunctionWrapper)) return false;
        return Engine::RaiseMethodByName(object, name, arguments);
    }
    return false;
}

// Builds the argument array from the caller's variables for RaiseWrapped. A null object is fine,
// as RaiseWrapped answers false for it.
template <class... Values>
bool RaiseWrappedOn(IScriptable* object, const char* method, Values&... values) {
    Engine::ScriptArgument arguments[] = {Engine::Arg(values)...};
    return RaiseWrapped(object, method, arguments);
}

void PlayInput(IScriptable* tracker, const Input& input) {
    Engine::CName name = Engine::NamePool::Add(input.name);
    Handle<IScriptable> action = Engine::NewInputAction(name, input.type, input.value);
    Handle<IScriptable> consumer = Engine::NewActionConsumer();
    // Where OnAction is wrapped the script's hook does the reporting, and going on to the tracker
    // as well would record the same input twice. The other Play functions return early for the
    // same reason.
    if (RaiseWrappedOn(Engine::LocalPlayer().Get(), "OnAction", action, consumer)) return;
    int32_t type = input.type;
    float value = input.value;
    // The type is an int32_t here but goes in under the script type gameinputActionType, so this
    // argument is written out by hand instead of through Arg.
    Engine::ScriptArgument arguments[] = {
        Engine::Arg(name), {Engine::TypeSystem::Get().GetType("gameinputActionType"), &type}, Engine::Arg(value)};
    Engine::CallMethod(&Engine::ExecuteFunction, tracker, "RecordPlayerAction", nullptr, arguments);
}

// The game knows a weapon by its record, so a weapon of the file gets a weapon's record.
void PlayEquip(IScriptable* tracker, const Equip& equip) {
    Engine::TweakDBID slot{equip.slot};
    Engine::ItemID item{Engine::TweakDBID{equip.item}, 0, 0, 0, 0};
    bool weapon = equip.weapon;
    // Made before either call below, so that a hook which looks the item up already finds a
    // weapon.
    if (weapon) Engine::TweakDB::Get().CreateRecord(item.tdbid, Engine::TypeSystem::Get().GetClass("gamedataWeaponItem_Record"));
    const char* method = equip.unequip ? "OnItemUnequipped" : "OnItemEquipped";
    // The game's method has only the slot and the item. The weapon flag of the file reaches the
    // tracker alone, in the direct call.
    if (RaiseWrappedOn(Engine::LocalPlayer().Get(), method, slot, item)) return;
    CallTracker(tracker, method, slot, item, weapon);
}

// The game as it fires: the weapon of the record in the player's right hand (none for the empty
// record), the camera at the start looking along the direction, and the weapon's shot state
// entered by the player.
void PlayShoot(IScriptable* tracker, const Shoot& shoot) {
    Engine::TweakDBID item{shoot.item};
    Engine::HoldInRightHand(item);
    Engine::SetCameraPosition(shoot.start);
    Engine::SetCameraForward(shoot.direction);
    Handle<IScriptable> state = Engine::NewState("ShootEvents");
    Handle<IScriptable> context = Engine::NewStateContext();
    // Takes the weapon now in the right hand, so HoldInRightHand must have run before this.
    Handle<IScriptable> scriptInterface =
        Engine::NewStateScriptInterface(Engine::RightHandWeapon(), Handle<IScriptable>(Engine::LocalPlayer()));
    if (RaiseWrappedOn(state.Get(), "OnEnter", context, scriptInterface)) return;
    Engine::Vector4 start = shoot.start, direction = shoot.direction;
    CallTracker(tracker, "OnLocalShoot", item, start, direction);
}

// A hit of the player's on the entity, melee or a shot.
void PlayHit(IScriptable* tracker, const Hit& hit) {
    Engine::EntityID entity{hit.entity};
    Handle<IScriptable> target = Engine::FindWorldEntity(entity);
    Engine::AttackType type = hit.melee ? Engine::AttackType::Melee : Engine::AttackType::Ranged;
    // The event carries the attacker, the kind of attack and the position. The damage and the body
    // part of the file go only into the direct call further down.
    Handle<IScriptable> event = Engine::NewHitEvent({Handle<IScriptable>(Engine::LocalPlayer()), type, hit.position, false});
    // With no such entity in the world the target is null, nothing is raised, and the hit goes to
    // the tracker.
    if (RaiseWrappedOn(target.Get(), "OnHit", event)) return;
    float damage = hit.damage;
    Engine::Vector4 position = hit.position;
    int32_t bodyPart = hit.bodyPart;
    bool melee = hit.melee;
    CallTracker(tracker, "OnRemotePuppetDamaged", entity, damage, position, bodyPart, melee);
}

// The two events name the car differently: mounting gives its id and the seat's name, while
// unmounting holds the car entity itself, weakly, in the relationship.
Handle<IScriptable> MountingEventFor(Engine::EntityID carId, const Mount& mount) {
    if (!mount.unmount) return Engine::NewMountingEvent(carId, Engine::NamePool::Add(mount.slot));
    Handle<Engine::UnmountingEvent> event = Engine::MakeHandle<Engine::UnmountingEvent>();
    event->relationship.otherObject = Engine::WeakHandle<IScriptable>(Handle<IScriptable>(Engine::FindWorldEntity(carId)));
    return event;
}

// The player takes the seat (or leaves his), as the game seats him before it tells him.
void SeatPlayer(Engine::EntityID carId, const Mount& mount) {
    Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    if (!player) return;
    // Leaving needs neither the car nor the slot: the player is taken out of the seat he has.
    if (mount.unmount) {
        Engine::UnseatCharacter(*player.Get());
        return;
    }
    // A refused seat is only reported. Play still marks the car as driven and raises the mounting
    // event.
    if (!Engine::SeatCharacter(Handle<Engine::Entity>(player), carId, Engine::NamePool::Add(mount.slot))) {
        Report("player", "the seat %s of the car is not free", mount.slot.c_str());
    }
}

// The chat script offers every line to the script resources before the server sees it.
void OfferChatLine(const std::string& line) {
    Engine::String text = line;
    // Starts as false, so a function that leaves the result alone counts as not having taken the
    // line.
    bool taken = false;
    Engine::ScriptArgument result = Engine::Arg(taken);
    Engine::ScriptArgument arguments[] = {Engine::Arg(text)};
    if (!Engine::CallGlobal(&Engine::ExecuteFunction, "VantorelLua_Command", &result, arguments)) {
        Report("player", "the call of VantorelLua_Command failed");
        return;
    }
    Report("player", "chat \"%s\": %s", line.c_str(), taken ? "taken by a script resource" : "not taken");
}

// The car's entity id: a remote's car as the scripts find it, through ResolveRemoteEntity.
Engine::EntityID CarId(const CarRef& car) {
    // An entity id is used as it stands, without a look into the world; only a netId needs the
    // network system.
    if (!car.netId) return Engine::EntityID{car.id};
    IScriptable* system = NetworkGameSystem();
    Engine::String netId = *car.netId;
    // Stays 0 when the call cannot be made, so the caller then gets id 0, and both messages below
    // are logged.
    Engine::EntityID id{0};
    Engine::ScriptArgument result = Engine::Arg(id);
    Engine::ScriptArgument arguments[] = {Engine::Arg(netId)};
    if (!system || !Engine::CallMethod(&Engine::ExecuteFunction, system, "ResolveRemoteEntity", &result, arguments)) {
        Report("player", "the call of ResolveRemoteEntity failed");
    }
    if (id.hash == 0) Report("player", "no car stands for the remote %s", car.netId->c_str());
    return id;
}

// Null both for an id that is not in the world and for an entity that is not a vehicle.
Engine::VehicleObject* CarOf(Engine::EntityID id) {
    return dynamic_cast<Engine::VehicleObject*>(Engine::FindWorldEntity(id).Get());
}

// Does nothing when the id has no vehicle, so Play can call it without a test.
void SetDriven(Engine::EntityID id, bool driven) {
    if (Engine::VehicleObject* car = CarOf(id)) car->motion.driven = driven;
}

void DriveRemote(Engine::EntityID car, bool on) {
    IScriptable* system = NetworkGameSystem();
    Engine::ScriptArgument arguments[] = {Engine::Arg(car), Engine::Arg(on)};
    if (!system || !Engine::CallMethod(&Engine::ExecuteFunction, system, "DriveRemote", nullptr, arguments)) {
        Report("player", "the call of DriveRemote failed");
    }
}

// Takes the kinds that Play does not handle itself. The input, equip, shoot and hit events can end
// at the tracker; a car, a move and a chat line do not use it.
void PlayTracked(IScriptable* tracker, const PlayerEvent& event) {
    if (const auto* input = std::get_if<Input>(&event.action)) {
        PlayInput(tracker, *input);
    } else if (const auto* equip = std::get_if<Equip>(&event.action)) {
        PlayEquip(tracker, *equip);
    } else if (const auto* shoot = std::get_if<Shoot>(&event.action)) {
        PlayShoot(tracker, *shoot);
    } else if (const auto* car = std::get_if<Car>(&event.action)) {
        // The id, the record and the pose are set before the vehicle joins the world, so whatever
        // looks it up there finds it complete. Only the yaw turns it; the other two angles are 0.
        Handle<Engine::VehicleObject> vehicle = Engine::MakeHandle<Engine::VehicleObject>();
        vehicle->entityId = Engine::EntityID{car->id};
        vehicle->record = Engine::TweakDBID{car->record};
        vehicle->SetWorldPosition(car->position);
        vehicle->SetWorldOrientation(Engine::ToQuaternion({0, 0, car->yaw}));
        Engine::AddWorldEntity(vehicle);
    } else if (const auto* hit = std::get_if<Hit>(&event.action)) {
        PlayHit(tracker, *hit);
    } else if (const auto* move = std::get_if<MovePlayer>(&event.action)) {
        if (Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer()) player->SetWorldPosition(move->position);
    } else if (const auto* chat = std::get_if<Chat>(&event.action)) {
        OfferChatLine(chat->line);
    }
}

// A click where the player sees the widget: the popups first, then the main menu.
void ClickWidget(const std::string& name) {
    Handle<Engine::InkWidget> screens[] = {Engine::SingleplayerMenuRoot()};
    Handle<Engine::InkWidget> widget = Engine::FindVisibleWidget(Engine::NamePool::Add(name), screens);
    if (!widget) {
        Report("player", "no visible widget %s to click", name.c_str());
        return;
    }
    Report("player", "click on %s", name.c_str());
    Engine::Click(*widget.Get());
}

// The player's step in the mirror editor, when it is where the step starts.
void StepMirror(const std::string& step) {
    // Whatever is neither ready nor accept counts as cancel, which holds because ReadAction lets
    // only the three words through.
    bool taken = step == "ready" ? Engine::ReadyMirrorOptions() : step == "accept" ? Engine::AcceptMirror() : Engine::CancelMirror();
    Report("player", taken ? "mirror %s" : "no mirror to %s", step.c_str());
}

void GainItems(const ItemGain& gain) {
    Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    if (!player) {
        Report("player", "no player to gain items");
        return;
    }
    Engine::TweakDBID record = Engine::TweakDBIdOf(gain.item);
    if (gain.qty > 0) Engine::AddCarriedItem(*player.Get(), record, gain.qty);
    // Taking needs a positive count, hence the sign change: a qty of -3 takes 3. A qty of 0 does
    // not come here, as ReadAction refuses it.
    if (gain.qty < 0) Engine::TakeCarriedItem(*player.Get(), record, -gain.qty);
}

}  // namespace

// Each branch ends with a return, and what no branch takes goes on to PlayTracked. A new kind that
// neither of them knows would pass without any report.
void PlayerEventPlayer::Play(IScriptable* tracker, const PlayerEvent& event) {
    if (const auto* flags = std::get_if<MoveFlags>(&event.action)) {
        // The move flags, the aim and the seat are kept in two places, the scripts and the local
        // player's state. Both must be given the same value; the scripts are skipped when there
        // are none.
        if (scripts_) scripts_->SetLocalMoveFlags(flags->flags);
        SetLocalPlayerStates(*StatesForMoveFlags(flags->flags));
        return;
    }
    if (const auto* aim = std::get_if<Aim>(&event.action)) {
        if (scripts_) scripts_->SetLocalAim(aim->pitch, aim->yaw);
        SetLocalPlayerAim(aim->pitch, aim->yaw);
        return;
    }
    if (const auto* click = std::get_if<Click>(&event.action)) {
        ClickWidget(click->widget);
        return;
    }
    if (const auto* mirror = std::get_if<Mirror>(&event.action)) {
        StepMirror(mirror->step);
        return;
    }
    if (std::holds_alternative<WorldLoad>(event.action)) {
        Engine::LoadWorld();
        return;
    }
    if (const auto* district = std::get_if<District>(&event.action)) {
        Engine::EnterDistrict(district->name);
        return;
    }
    if (const auto* scene = std::get_if<Scene>(&event.action)) {
        Engine::SetPlayerSceneTier(static_cast<Engine::GameplayTier>(scene->tier));
        Engine::SetFastForwardAllowed(scene->fastForward);
        return;
    }
    if (IsWindowInput(event.action)) {
        // Without a window the event is dropped silently and still counts as played.
        if (window_) PlayWindowInput(window_, event.action);
        return;
    }
    if (const auto* gain = std::get_if<ItemGain>(&event.action)) {
        GainItems(*gain);
        return;
    }
    if (const auto* page = std::get_if<Page>(&event.action)) {
        if (!SendAsPage(pageRuntime_, page->event, page->data)) Report("player", "no page to send %s", page->event.c_str());
        return;
    }
    // Only stores the target and starts the clock, so the first step covers the time from now. A
    // second walk replaces one still under way, from wherever the player is then.
    if (const auto* walk = std::get_if<Walk>(&event.action)) {
        walk_ = *walk;
        walkClock_ = Engine::CurrentEngineTime().Seconds();
        return;
    }
    if (const auto* mount = std::get_if<Mount>(&event.action)) {
        Engine::EntityID car = CarId(mount->car);
        // Seat 0 stands for sitting in no car. The car's own id is still needed below for the
        // event and the driven flag.
        Engine::EntityID seat{mount->unmount ? 0 : car.hash};
        if (scripts_) scripts_->SetLocalSeat(seat);
        SetLocalPlayerSeat(seat);
        SeatPlayer(car, *mount);
        SetDriven(car, !mount->unmount);
        // Built after the seat and the driven flag are set, so a hook that reads them during the
        // event sees the new state.
        Handle<IScriptable> mountingEvent = MountingEventFor(car, *mount);
        if (RaiseWrappedOn(Engine::LocalPlayer().Get(), mount->unmount ? "OnUnmountingEvent" : "OnMountingEvent", mountingEvent)) return;
        // The tracker's methods have other names than the player's own, but take the same event.
        CallTracker(tracker, mount->unmount ? "OnUnmounting" : "OnMounting", mountingEvent);
        return;
    }
    if (const auto* use = std::get_if<Use>(&event.action)) {
        Handle<Engine::Entity> car = Engine::FindWorldEntity(CarId(use->car));
        if (!Engine::UseCarDoor(car, Engine::NamePool::Add(use->slot))) Report("player", "no door of a car to use");
        return;
    }
    if (const auto* drive = std::get_if<Drive>(&event.action)) {
        Engine::EntityID car = CarId(drive->car);
        // Sets the flag on the car in this world and tells the network system as well; for an id
        // without a vehicle only the second has an effect.
        SetDriven(car, drive->on);
        DriveRemote(car, drive->on);
        return;
    }
    if (const auto* velocity = std::get_if<CarVelocity>(&event.action)) {
        Engine::VehicleObject* car = CarOf(CarId(velocity->car));
        if (!car) {
            Report("player", "no car for a velocity");
            return;
        }
        car->motion.velocity = velocity->velocity;
        return;
    }
    PlayTracked(tracker, event);
}

// Reads one JSON object per line. The first bad line refuses the whole file: the result is empty
// and error holds the path, the line's number and the reason.
std::optional<std::vector<PlayerEvent>> LoadPlayerEvents(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::vector<PlayerEvent> events;
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        // Counted before the skip, so blank and comment lines keep the number in step with the
        // file.
        ++number;
        // The "\r" lets blank lines of a file with Windows line ends pass as blank. A comment
        // needs its '#' as the very first character; after a space the line is parsed as JSON and
        // fails.
        if (text.find_first_not_of(" \t\r") == std::string::npos || text.starts_with('#')) continue;
        try {
            json line = json::parse(text);
            events.push_back({line.at("at").get<int64_t>(), ReadAction(line)});
        } catch (const std::exception& failure) {
            error = path.string() + ":" + std::to_string(number) + ": " + failure.what();
            return std::nullopt;
        }
    }
    // AfterFrame stops at the first event that is not due, so the order by time is required. The
    // stable sort keeps events of one frame in the order of the file, for example an equip before
    // its shot.
    std::stable_sort(events.begin(), events.end(), [](const PlayerEvent& a, const PlayerEvent& b) { return a.at < b.at; });
    return events;
}

// Moves the player along the stored walk by the engine time since the last step, so the speed does
// not depend on the frame rate.
void PlayerEventPlayer::BeforeUpdate() {
    if (!walk_) return;
    Handle<Engine::PlayerPuppet> player = Engine::LocalPlayer();
    // The clock is left as it is here, so the first step once there is a player covers the whole
    // wait.
    if (!player) return;
    double now = Engine::CurrentEngineTime().Seconds();
    auto step = static_cast<float>(walk_->speed * (now - walkClock_));
    walkClock_ = now;
    Engine::Vector4 at = player->WorldPosition();
    float dx = walk_->to.X - at.X, dy = walk_->to.Y - at.Y, dz = walk_->to.Z - at.Z;
    float left = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Ends on the exact target instead of passing it. It also catches a distance of 0, so the
    // division below does not meet one.
    if (left <= step) {
        player->SetWorldPosition(walk_->to);
        walk_.reset();
        return;
    }
    // At speed 2 with 0.5 s passed the step is 1; with 4 left the share is 0.25, and the player
    // moves a quarter of the way on each axis.
    float share = step / left;
    player->SetWorldPosition({at.X + dx * share, at.Y + dy * share, at.Z + dz * share, 1});
}

// Plays everything that is due, in order. Nothing is played or counted until the network system
// has both properties and its tracker is set.
void PlayerEventPlayer::AfterFrame() {
    IScriptable* system = NetworkGameSystem();
    if (!system || next_ >= events_.size()) return;
    const bool* connected = Property<bool>(system, "FullyConnected");
    const auto* tracker = Property<Handle<IScriptable>>(system, "playerActionTracker");
    if (!connected || !tracker || !*tracker) return;
    // Counting up comes before the start at 0, so the frame that first sees the login is frame 0,
    // not 1. Once started, the count goes on even if the connection drops.
    if (framesSinceLogin_) ++*framesSinceLogin_;
    if (!framesSinceLogin_ && *connected) framesSinceLogin_ = 0;
    while (next_ < events_.size()) {
        const PlayerEvent& event = events_[next_];
        // A negative time means before the login: such an event is due as soon as the tracker
        // exists. Others wait for the count, so "at": 0 plays in the login frame and "at": 5 five
        // counted frames later. The test for below 0 comes first, as a negative number cast to
        // unsigned would become huge.
        bool due = event.at < 0 || (framesSinceLogin_ && static_cast<uint64_t>(event.at) <= *framesSinceLogin_);
        if (!due) return;
        Play(tracker->Get(), event);
        ++next_;
    }
}

}  // namespace GameHost
