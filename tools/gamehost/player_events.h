#pragma once
// The local player's actions, scripted by a test for the stand-in game. An input, an equip or
// unequip, a shot, a mount or unmount and a hit are raised as the game's events (the player's
// "OnAction", "OnItemEquipped", "OnItemUnequipped", "OnMountingEvent", "OnUnmountingEvent", the
// weapon's shot state "ShootEvents.OnEnter", the entity's "OnHit" from the player) where a
// loaded script wraps that method, so that the game-side scripts' hooks report them; the others,
// and those that no script wraps, call a native of the network game system's
// PlayerActionTracker by name, the way those hooks report them. A shot first puts a weapon of its
// "item" record in the player's right hand (0: empty hands) and the active camera at "start",
// looking along "direction", as the game has them when the player fires. One JSON object a line
// (blank lines and lines starting with '#' are skipped). "at" counts frames from the first frame
// in which the session is logged in; a negative "at" plays in the first frame, before any login:
//   {"at": -1, "shoot": {"item": 171, "start": [1, 2, 3], "direction": [0, 1, 0]}}
//   {"at": 0, "input": {"name": "Jump", "type": 1, "value": 0}}
//   {"at": 1, "equip": {"slot": 12, "item": 555, "weapon": true}}        ("unequip" alike)
//   {"at": 2, "car": {"id": 300, "record": 99, "position": [5, 6, 7], "yaw": 90}}   a world car
//   {"at": 3, "mount": 300}                                               ("unmount" alike)
//   {"at": 3, "mount": {"netId": 2001}}   a remote's car, found as the scripts find it ("unmount" alike)
//   {"at": 3, "mount": {"netId": 2001, "slot": "seat_back_left"}}   the player sits in that seat
//                                         (default "seat_front_left") and his mounting event names it
//   {"at": 3, "use": {"netId": 2001, "slot": "seat_back_left"}}   (or "entity": E) the player picks
//                                         the enter choice of the car's door of that seat (default
//                                         "seat_front_left"), raised on its mountable component
//   {"at": 3, "drive": {"netId": 2001, "on": true}}   the driver's seat: the system's DriveRemote
//   {"at": 3, "carVelocity": {"netId": 2001, "velocity": [8, 0, 0]}}   (or "id": E) the car's own
//                                         velocity, m/s, as its driver gives it
//   {"at": 4, "hit": {"entity": 900, "damage": 10, "position": [1, 2, 3], "bodyPart": 7}}
//   {"at": 5, "player": [1, 2, 3]}                                        the player moves there
//   {"at": 5, "walk": {"to": [4, 2, 3], "speed": 1.5}}   the player walks there in a straight line,
//                                         by the engine's frame time at each frame's start
//   {"at": 6, "chat": "/hello world"}     a chat line, offered to the script resources first
//                                         through VantorelLua_Command, as the chat script does
//   {"at": 7, "moveFlags": 2}             the scripts' move flags from now on (bit 0 crouch,
//                                         1 sprint, 2 in the air, 3 held walk; only flags that a
//                                         state of the player gives: local_player_state.h)
//   {"at": 8, "aim": [-10, 45]}           the camera's pitch and yaw from now on (degrees)
//   {"at": 9, "click": "quit"}           a click on the visible ink widget of that name, in the
//                                         popups (topmost first), then the main menu
//   {"at": 9, "mirror": "ready"}         a step of the open mirror editor: "ready" (its option
//                                         list), "accept" or "cancel" (platform/engine/mirror_editor.h)
//   {"at": 9, "worldLoad": true}         a new world streams in: the mappin system's pins are
//                                         dropped, as the game's are (platform/engine/world_load.h)
//   {"at": 9, "district": "Уотсон"}      the player is now in that district, as the maps name it
//                                         (platform/engine/district.h)
//   {"at": 9, "scene": {"tier": 3, "fastForward": true}}   a scene holds the player from now on:
//                                         his scene tier (0 to 5) and whether the scene may be
//                                         fast-forwarded (default false; platform/engine/scene_system.h)
//   {"at": 9, "key": {"vk": 87, "down": true}}   the key goes down (or up) in the key-state table
//                                         and WM_KEYDOWN (WM_KEYUP) is posted to the game window
//   {"at": 9, "item": "Ammo.Test_HandgunAmmo", "qty": -5}   the player gains (positive) or loses
//                                         (negative) items of that record outside any script, as
//                                         loot or a shot does
//   {"at": 9, "page": "fuel:buy|34.5|bank|petrol"}   the page sends the event (before the first
//                                         "|") with the rest as its data, as its own
//                                         window.vantorel.send does: through the browser runtime
//                                         in the plug-in's cef folder (SetPageRuntime)
//   {"at": 9, "char": "a"}                WM_CHAR for each character
//   {"at": 9, "mouse": {"x": 500, "y": 330}}     WM_MOUSEMOVE at these client coordinates; with
//                                         "button": "left"|"middle"|"right" and "down", the button
//                                         goes down or up there (window_input_events.h)
// Flags, aims and seats reach both the stand-in scripts and the game's own state that the
// bundle's scripts read (local_player_state.h). Mounting or driving makes the car driven (it
// keeps its velocity), unmounting or driving off lets it coast to a stop.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/scriptable.h"
#include "platform/engine/value_types.h"
#include "platform/win/window.h"

namespace GameHost {

namespace PlayerAction {

struct Input {
    std::string name;
    int32_t type = 0;
    float value = 0;
};
struct Equip {
    uint64_t slot = 0, item = 0;
    bool weapon = false, unequip = false;
};
struct Shoot {
    uint64_t item = 0;
    Engine::Vector4 start{0, 0, 0, 1}, direction{0, 0, 0, 0};
};
struct Car {
    uint64_t id = 0, record = 0;
    Engine::Vector4 position{0, 0, 0, 1};
    float yaw = 0;
};
// A car by its entity id or by the network id of the remote it stands for.
struct CarRef {
    uint64_t id = 0;
    std::optional<std::string> netId;
};
struct Mount {
    CarRef car;
    bool unmount = false;
    std::string slot = "seat_front_left";
};
// The enter choice of a car's door.
struct Use {
    CarRef car;
    std::string slot = "seat_front_left";
};
struct Drive {
    CarRef car;
    bool on = false;
};
struct CarVelocity {
    CarRef car;
    Engine::Vector4 velocity{0, 0, 0, 0};
};
struct Hit {
    uint64_t entity = 0;
    float damage = 0;
    Engine::Vector4 position{0, 0, 0, 1};
    int32_t bodyPart = 0;
    bool melee = false;
};
struct MovePlayer {
    Engine::Vector4 position{0, 0, 0, 1};
};
struct Walk {
    Engine::Vector4 to{0, 0, 0, 1};
    float speed = 0;  // m/s
};
struct Chat {
    std::string line;
};
struct MoveFlags {
    int32_t flags = 0;
};
struct Aim {
    float pitch = 0, yaw = 0;
};
struct Key {
    int32_t virtualKey = 0;
    bool down = false;
};
struct Characters {
    std::u16string text;
};
struct Click {
    std::string widget;
};
struct Mirror {
    std::string step;  // "ready", "accept" or "cancel"
};
struct WorldLoad {};
struct District {
    std::string name;
};
struct ItemGain {
    std::string item;
    int32_t qty = 0;
};
struct Scene {
    int32_t tier = 0;
    bool fastForward = false;
};
// A message of the page's, as its bridge sends it.
struct Page {
    std::string event;
    std::string data;
};
struct Mouse {
    int32_t x = 0, y = 0;
    std::optional<int32_t> button;  // the virtual key of the button: 1 left, 4 middle, 2 right
    bool down = false;
    int32_t wheel = 0;  // a step of the wheel: 1 away from the player, -1 towards him; 0 none
};

}  // namespace PlayerAction

struct PlayerEvent {
    int64_t at = 0;
    std::variant<PlayerAction::Input, PlayerAction::Equip, PlayerAction::Shoot, PlayerAction::Car,
                 PlayerAction::Mount, PlayerAction::Hit, PlayerAction::MovePlayer, PlayerAction::Walk, PlayerAction::Chat,
                 PlayerAction::MoveFlags, PlayerAction::Aim, PlayerAction::Key, PlayerAction::Characters,
                 PlayerAction::Mouse, PlayerAction::Drive, PlayerAction::CarVelocity, PlayerAction::Click,
                 PlayerAction::Use, PlayerAction::Mirror, PlayerAction::WorldLoad, PlayerAction::Scene,
                 PlayerAction::District, PlayerAction::ItemGain, PlayerAction::Page>
        action;
};

// The events in time order (events of one time keep their order), or none with `error` naming
// the line.
std::optional<std::vector<PlayerEvent>> LoadPlayerEvents(const std::filesystem::path& path, std::string& error);

class GameScripts;

class PlayerEventPlayer {
public:
    // `scripts` (may be null: a game without its scripts) take the flags, the aim and the seat.
    PlayerEventPlayer(std::vector<PlayerEvent> events, GameScripts* scripts)
        : events_(std::move(events)), scripts_(scripts) {}

    // The window that the input actions are posted to (none: they are skipped).
    void SetGameWindow(Win::HWND window) { window_ = window; }
    // The browser runtime library that the page's messages are sent through, once the plug-in
    // has loaded it.
    void SetPageRuntime(std::filesystem::path library) { pageRuntime_ = std::move(library); }

    // The host calls this at each frame's start, after the engine's clock moved and before the
    // update, on the game thread: a walk moves the player by the frame's time, as the game's
    // own movement does.
    void BeforeUpdate();
    // The host calls this after each frame, on the game thread.
    void AfterFrame();

private:
    void Play(Engine::IScriptable* tracker, const PlayerEvent& event);

    std::vector<PlayerEvent> events_;
    GameScripts* scripts_;
    Win::HWND window_ = nullptr;
    std::filesystem::path pageRuntime_;
    size_t next_ = 0;
    std::optional<PlayerAction::Walk> walk_;
    double walkClock_ = 0;  // engine seconds the walk has moved the player to
    std::optional<uint64_t> framesSinceLogin_;
};

}  // namespace GameHost
