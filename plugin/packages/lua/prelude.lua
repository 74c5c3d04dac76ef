-- The script interface of a resource, built from the native core table, which stays local here.
local core = ...

local type, select, error, tostring, rawget = type, select, error, tostring, rawget
local std_setmetatable, std_pcall, std_xpcall = setmetatable, pcall, xpcall
local co_create, co_resume = coroutine.create, coroutine.resume
local find, match, gmatch, gsub = string.find, string.match, string.gmatch, string.gsub
local concat, remove = table.concat, table.remove
local check, killed, need, spawn, wait, is_name =
  core.check, core.killed, core.need, core.spawn, core.wait, core.is_name
local core_log, command_add, command_remove, player_state, load_module =
  core.log, core.command_add, core.command_remove, core.player_state, core.module

local NAME_RULE = "the event name must be 1..48 characters of A-Z a-z 0-9 _ . -"
local PATTERN_LIMIT, SUBJECT_LIMIT = 128, 262144

-- Hands on every result of a call, so that the call itself is not a tail call and keeps its
-- name in argument errors.
local function pass(...) return ... end

-- Hardened globals -------------------------------------------------------------------------

dofile, loadfile, collectgarbage = nil, nil, nil
string.dump = nil
load = core.load

-- A flagged limit violation cannot be caught: every protected call hands its results through
-- check, which raises the violation again.
pcall = function(f, ...) return check(std_pcall(f, ...)) end

xpcall = function(f, handler, ...)
  if type(handler) ~= "function" then error("the message handler must be a function", 2) end
  local function guarded(e)
    if killed() then return e end
    return handler(e)
  end
  return check(std_xpcall(f, guarded, ...))
end

coroutine.resume = function(c, ...) return check(co_resume(c, ...)) end

local function wrapped_results(ok, ...)
  if ok then return ... end
  error((...), 0)
end

coroutine.wrap = function(f)
  local c = co_create(f)
  return function(...) return wrapped_results(check(co_resume(c, ...))) end
end

setmetatable = function(t, mt)
  if type(mt) == "table" and rawget(mt, "__gc") ~= nil then
    error("metamethod __gc is not available", 2)
  end
  return std_setmetatable(t, mt)
end

local function guard_pattern(s, p, plain)
  if type(p) == "string" and #p > PATTERN_LIMIT and not plain then
    error("the pattern is longer than 128 bytes", 3)
  end
  if type(s) == "string" and #s > SUBJECT_LIMIT then error("the subject is longer than 256 KiB", 3) end
end

string.find = function(s, p, ...)
  guard_pattern(s, p, select(2, ...) == true)
  return pass(find(s, p, ...))
end
string.match = function(s, p, ...)
  guard_pattern(s, p, false)
  return pass(match(s, p, ...))
end
string.gmatch = function(s, p, ...)
  guard_pattern(s, p, false)
  return pass(gmatch(s, p, ...))
end
string.gsub = function(s, p, ...)
  guard_pattern(s, p, false)
  return pass(gsub(s, p, ...))
end

local function to_text(...)
  local n = select("#", ...)
  if n == 0 then return "" end
  if n == 1 then return tostring((...)) end
  local parts = {}
  for i = 1, n do parts[i] = tostring((select(i, ...))) end
  return concat(parts, " ")
end

log = {
  info = function(...) core_log(0, to_text(...)) end,
  warn = function(...) core_log(1, to_text(...)) end,
  error = function(...) core_log(2, to_text(...)) end,
}
print = log.info

-- Handlers -----------------------------------------------------------------------------------
-- register raises at level 3, the script's call of the public function, which therefore must
-- not reach it by a tail call.

local handlers = { event = {}, net = {}, ui = {}, command = {} }
local handler_index = {}
local last_handler, handler_count = 0, 0
local max_handlers = core.max_handlers

local function register(kind, name, fn)
  if type(fn) ~= "function" then error("the handler must be a function", 3) end
  if not is_name(name) then error(NAME_RULE, 3) end
  if handler_count >= max_handlers then error("too many handlers", 3) end
  last_handler = last_handler + 1
  local list = handlers[kind][name]
  if not list then
    list = {}
    handlers[kind][name] = list
  end
  list[#list + 1] = { id = last_handler, fn = fn }
  handler_index[last_handler] = { kind = kind, name = name }
  handler_count = handler_count + 1
  return last_handler
end

local function unregister(kind, id)
  local entry = handler_index[id]
  if not entry or entry.kind ~= kind then return false end
  local list = handlers[kind][entry.name]
  for i = 1, #list do
    if list[i].id == id then
      remove(list, i)
      break
    end
  end
  if #list == 0 then handlers[kind][entry.name] = nil end
  handler_index[id] = nil
  handler_count = handler_count - 1
  return true
end

-- Each handler runs in a resource thread of its own; a handler that registers or unregisters
-- handlers does not change who runs in this firing.
local function fire(kind, name, ...)
  local list = handlers[kind][name]
  if not list then return 0 end
  local snapshot = {}
  for i = 1, #list do snapshot[i] = list[i].fn end
  for i = 1, #snapshot do spawn(snapshot[i], ...) end
  return #snapshot
end

-- Threads and timers -------------------------------------------------------------------------

Wait = wait

local function create_thread(fn, ...)
  need("timer")
  if type(fn) ~= "function" then error("the thread body must be a function", 2) end
  return spawn(fn, ...)
end

thread = { create = create_thread, wait = wait }
CreateThread = create_thread

local live_timers, last_timer = {}, 0

local function new_timer(ms, fn)
  need("timer")
  if type(ms) ~= "number" or ms ~= ms then error("the delay must be a number of milliseconds", 3) end
  if type(fn) ~= "function" then error("the callback must be a function", 3) end
  last_timer = last_timer + 1
  live_timers[last_timer] = true
  return last_timer
end

timer = {
  after = function(ms, fn, ...)
    local id = new_timer(ms, fn)
    spawn(function(...)
      wait(ms)
      if not live_timers[id] then return end
      live_timers[id] = nil
      fn(...)
    end, ...)
    return id
  end,
  every = function(ms, fn, ...)
    local id = new_timer(ms, fn)
    spawn(function(...)
      while true do
        wait(ms)
        if not live_timers[id] then return end
        fn(...)
      end
    end, ...)
    return id
  end,
  cancel = function(id)
    if not live_timers[id] then return false end
    live_timers[id] = nil
    return true
  end,
}

-- Public tables ------------------------------------------------------------------------------

events = {
  on = function(name, fn)
    need("event")
    local id = register("event", name, fn)
    return id
  end,
  off = function(id) return unregister("event", id) end,
  emit = function(name, ...)
    need("event")
    if not is_name(name) then error(NAME_RULE, 2) end
    return fire("event", name, ...)
  end,
}

net = {
  on = function(name, fn)
    need("net")
    local id = register("net", name, fn)
    return id
  end,
  off = function(id) return unregister("net", id) end,
  send = core.net_send,
}

ui = {
  on = function(name, fn)
    need("ui")
    local id = register("ui", name, fn)
    return id
  end,
  off = function(id) return unregister("ui", id) end,
  send = core.ui_send,
}

player = {
  position = function()
    local x, y, z, yaw = player_state()
    return x, y, z, yaw
  end,
  state = function()
    local x, y, z, yaw, speed, moving, inVehicle = player_state()
    if x == nil then return nil end
    return { x = x, y = y, z = z, yaw = yaw, speed = speed, moving = moving, inVehicle = inVehicle }
  end,
  entity = core.entity_local,
}

entity = { exists = core.entity_exists, position = core.entity_position }
hud = { notify = core.notify }

local own_commands = {}

command = {
  register = function(name, fn)
    need("command")
    if type(fn) ~= "function" then error("the handler must be a function", 2) end
    if own_commands[name] then error("the command is already registered by this resource", 2) end
    command_add(name)
    own_commands[name] = register("command", name, fn)
    return true
  end,
  unregister = function(name)
    need("command")
    local id = own_commands[name]
    if not id then return false end
    unregister("command", id)
    own_commands[name] = nil
    command_remove(name)
    return true
  end,
}

json = { encode = core.json_encode, decode = core.json_decode }
clock = { now = core.now }
resource = {
  name = core.name,
  version = core.version,
  api = core.api,
  has = core.has,
  read = core.read,
  memory = core.memory,
}

-- Modules of the package -------------------------------------------------------------------

local modules, loading = {}, {}

require = function(name)
  if type(name) ~= "string" then error("the module name must be a string", 2) end
  local cached = modules[name]
  if cached ~= nil then return cached end
  if loading[name] then error("module '" .. name .. "' requires itself", 2) end
  local chunk, reason = load_module(name)
  if not chunk then error(reason, 2) end
  loading[name] = true
  local value = chunk(name)
  loading[name] = nil
  if value == nil then value = true end
  modules[name] = value
  return value
end

-- The dispatcher: server events, interface messages and chat commands arrive here.
return function(kind, name, ...)
  if kind == "command" then
    local text = (...) or ""
    local words = {}
    for word in gmatch(text, "%S+") do words[#words + 1] = word end
    return fire("command", name, words, text)
  end
  return fire(kind, name, ...)
end
