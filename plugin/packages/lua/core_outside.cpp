// The core functions that leave the sandbox: the log, the server, the pages, toasts, the
// player, entities and chat commands. Each needs its permission and most are rate limited.
#include <algorithm>
#include <cmath>
#include <string>

#include "plugin/packages/lua/clean_utf8.h"
#include "plugin/packages/lua/core_functions.h"
#include "plugin/packages/lua/json.h"
#include "plugin/packages/lua/log_text.h"
#include "plugin/packages/lua/resource.h"
#include "plugin/packages/lua/script_event.h"
#include "plugin/packages/lua/script_names.h"
#include "plugin/packages/lua/script_error.h"

namespace Vantorel::Scripting {
namespace {

constexpr size_t kLogLineLimit = 1024;
constexpr int kMostEventArguments = 16;
constexpr size_t kUiValueLimit = 32768;
// Bytes, not characters. The error text in Notify spells the number out, so the two must change
// together.
constexpr size_t kToastTextLimit = 256;

// Returns a view into the Lua string at index 1, valid while that argument stays on the stack. The
// type is tested first because lua_tolstring would also accept a number and turn it into a string
// in place.
std::string_view EventNameArgument(lua_State* L) {
    size_t length = 0;
    const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
    if (!name || !IsEventName({name, length})) {
        luaL_argerror(L, 1, "the event name must be 1..48 characters of A-Z a-z 0-9 _ . -");
    }
    return {name, length};
}

// Entity handles round-trip through Lua integers, so the top bit of a generation reads back
// as a negative integer; the bits are what count.
bool EntityHandleArgument(lua_State* L, uint64_t& handle) {
    // Floats and numeric strings are refused here, although lua_tointeger would convert them.
    if (!lua_isinteger(L, 1)) return false;
    handle = static_cast<uint64_t>(lua_tointeger(L, 1));
    // The comparison is unsigned: -1 reads as the largest 64-bit value and passes, while 3 does
    // not.
    return handle >= kFirstEntityHandle;
}

int Log(lua_State* L) {
    RequirePermission(L, kPermissionLog);
    const lua_Integer level = luaL_checkinteger(L, 1);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    Resource& resource = Resource::From(L);
    // Arguments are checked before this point, so a malformed call raises an error and costs no
    // token. A refused line is only counted; the script is not told.
    if (!resource.RateLimits().log.Take(resource.TickMs())) {
        resource.CountDroppedLogLine();
        return 0;
    }
    // A level other than 1 or 2 is logged as 0, so an odd number never reaches the host.
    const uint8_t hostLevel = level == 2 ? 2 : level == 1 ? 1 : 0;
    resource.Host().Log(hostLevel, resource.Name(), CleanLogText({text, length}, kLogLineLimit, LineFeeds::Drop));
    return 0;
}

int NetSend(lua_State* L) {
    RequirePermission(L, kPermissionNet);
    const std::string_view event = EventNameArgument(L);
    // Counts stack slots after the event name, nils included: ('x', nil, nil) has two values.
    const int values = lua_gettop(L) - 1;
    if (values > kMostEventArguments) return ScriptError(L, "an event takes up to %d arguments", kMostEventArguments);
    std::string json;
    EncodeArgumentArray(L, 2, lua_gettop(L), json, kScriptEventOutLimit);
    Resource& resource = Resource::From(L);
    std::vector<uint8_t> payload;
    // The JSON was already held to this limit; the whole event is now held to it too, so JSON that
    // only just fits can still fail once the names are added.
    if (!EncodeScriptEvent(resource.Name(), event, json, kScriptEventOutLimit, payload)) {
        return ScriptError(L, "the event is larger than %d bytes", static_cast<int>(kScriptEventOutLimit));
    }
    // Taken last, after every check that can raise an error, so only a well-formed event uses a
    // token.
    if (!resource.RateLimits().net.Take(resource.TickMs())) {
        resource.CountDroppedEvent();
        lua_pushboolean(L, 0);
        return 1;
    }
    // False can mean that the host did not send the event as well as that the rate limit refused
    // it; the script cannot tell them apart.
    lua_pushboolean(L, resource.Host().SendToServer(payload));
    return 1;
}

int UiSend(lua_State* L) {
    RequirePermission(L, kPermissionUi);
    const std::string event(EventNameArgument(L));
    std::string json;
    // A missing value and an explicit nil both become null, so the page receives valid JSON either
    // way.
    if (lua_isnoneornil(L, 2)) {
        json = "null";
    } else {
        JsonEncodeValue(L, 2, json, kUiValueLimit);
    }
    Resource& resource = Resource::From(L);
    // Unlike in NetSend, a refusal is not counted, so the false returned here is the only sign of
    // it.
    if (!resource.RateLimits().ui.Take(resource.TickMs())) {
        lua_pushboolean(L, 0);
        return 1;
    }
    resource.Host().SendToUi("lua:" + resource.Name() + ":" + event, json);
    lua_pushboolean(L, 1);
    return 1;
}

int Notify(lua_State* L) {
    RequirePermission(L, kPermissionHud);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    double seconds = luaL_optnumber(L, 2, 4);
    // NaN needs its own branch: comparisons with it are false, so clamp would return it unchanged.
    // Otherwise 0.5 becomes 1 and 60 becomes 15.
    seconds = std::isnan(seconds) ? 1 : std::clamp(seconds, 1.0, 15.0);
    // The length is tested first because IsCleanUtf8 accepts the empty text.
    if (length < 1 || length > kToastTextLimit || !IsCleanUtf8({text, length})) {
        return luaL_argerror(L, 1, "the text must be 1..256 bytes of UTF-8");
    }
    Resource& resource = Resource::From(L);
    if (!resource.RateLimits().notify.Take(resource.TickMs())) {
        lua_pushboolean(L, 0);
        return 1;
    }
    resource.Host().Notify(std::string(text, length), seconds);
    lua_pushboolean(L, 1);
    return 1;
}

int PlayerStateFunction(lua_State* L) {
    RequirePermission(L, kPermissionPlayer);
    PlayerState state;
    // Without a player nothing is returned, so a caller that assigns the results gets nil in each
    // variable.
    if (!Resource::From(L).Host().PlayerState(state)) return 0;
    // The order is the contract with the caller, which knows the seven results only by position.
    for (double value : {state.x, state.y, state.z, state.yaw, state.speed}) lua_pushnumber(L, value);
    lua_pushboolean(L, state.moving != 0);
    lua_pushboolean(L, state.inVehicle != 0);
    return 7;
}

int EntityLocal(lua_State* L) {
    // The player's own entity falls under the player permission, not the entity one.
    RequirePermission(L, kPermissionPlayer);
    const uint64_t handle = Resource::From(L).Host().Entities().LocalEntity();
    if (handle < kFirstEntityHandle) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(handle));
    return 1;
}

int EntityExists(lua_State* L) {
    RequirePermission(L, kPermissionEntity);
    uint64_t handle = 0;
    // A malformed handle answers false without asking the host, and raises no error.
    const bool exists = EntityHandleArgument(L, handle) && Resource::From(L).Host().Entities().Exists(handle);
    lua_pushboolean(L, exists);
    return 1;
}

int EntityPosition(lua_State* L) {
    RequirePermission(L, kPermissionEntity);
    uint64_t handle = 0;
    double x = 0, y = 0, z = 0, yaw = 0;
    // The order of the two tests matters: the host is asked only once handle has been filled.
    // Either failure gives one nil in place of the four numbers.
    if (!EntityHandleArgument(L, handle) || !Resource::From(L).Host().Entities().Position(handle, x, y, z, yaw)) {
        lua_pushnil(L);
        return 1;
    }
    for (double value : {x, y, z, yaw}) lua_pushnumber(L, value);
    return 4;
}

int CommandAdd(lua_State* L) {
    RequirePermission(L, kPermissionCommand);
    size_t length = 0;
    const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
    if (!name || !IsCommandName({name, length})) {
        return luaL_argerror(L, 1, "the command name must be 1..24 characters of a-z 0-9 _ and start with a letter");
    }
    Resource& resource = Resource::From(L);
    switch (resource.Scripts().AddCommand(name, resource.Name())) {
        case AddCommandResult::Added:
            // Noted only on success; the two refusals raise errors and leave the resource's own
            // record untouched.
            resource.NoteCommandAdded();
            return 0;
        case AddCommandResult::OwnedByAnother:
            return ScriptError(L, "command '%s' belongs to another resource", name);
        case AddCommandResult::TooMany:
            return ScriptError(L, "too many commands (limit %d)", static_cast<int>(resource.Limits().maxCommands));
    }
    return 0;
}

int CommandRemove(lua_State* L) {
    RequirePermission(L, kPermissionCommand);
    const std::string name = luaL_checkstring(L, 1);
    Resource& resource = Resource::From(L);
    // The resource's name goes along as the owner, as it did when the command was added.
    resource.Scripts().RemoveCommand(name, resource.Name());
    return 0;
}

}  // namespace

// Each function is wrapped in Guarded, so a C++ exception marks the state failed before it travels
// on. SetFunctions stops at the null pair, which must stay last.
const luaL_Reg kOutsideCoreFunctions[] = {
    {"log", Guarded<Log>},
    {"net_send", Guarded<NetSend>},
    {"ui_send", Guarded<UiSend>},
    {"notify", Guarded<Notify>},
    {"player_state", Guarded<PlayerStateFunction>},
    {"entity_local", Guarded<EntityLocal>},
    {"entity_exists", Guarded<EntityExists>},
    {"entity_position", Guarded<EntityPosition>},
    {"command_add", Guarded<CommandAdd>},
    {"command_remove", Guarded<CommandRemove>},
    {nullptr, nullptr},
};

}  // namespace Vantorel::Scripting
