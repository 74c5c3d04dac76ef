/*
 * Drives one Lua state from lua_newstate in Prepare to lua_close in Stop, and enters it through
 * protected calls. CallWith starts the limits at the outermost level and hands the body to
 * RunProtected, whose outcome ends as success, an error passed to Report, or a violation counted
 * by RecordViolation. The shared stopped_ mark ends the work: once it is set, Run, Enqueue and
 * CallWith do nothing more. Prepare has to succeed before Run, since the compiled chunks and the
 * state come from it.
 */
#include "plugin/packages/lua/resource.h"

#include <stdexcept>
#include <utility>

#include "plugin/packages/lua/log_text.h"

namespace Vantorel::Scripting {
namespace {

// Derives from std::exception so that the catch clauses in RunProtected and Stop take it.
struct LuaPanic : std::runtime_error {
    LuaPanic() : std::runtime_error("lua panic") {}
};

// An error outside any protected call; thrown so that RunProtected ends the resource.
int PanicHandler(lua_State*) { throw LuaPanic(); }

// Carries a C++ callable through Lua as a plain function pointer and an address. It lives on
// RunProtected's stack, which is long enough because lua_pcall returns before that frame ends.
struct ProtectedBody {
    void (*invoke)(void*, lua_State*);
    void* body;
};

int CallTrampoline(lua_State* L) {
    auto* body = static_cast<ProtectedBody*>(lua_touserdata(L, 1));
    // The pointer is already read, so the body starts on an empty stack and can index from 1.
    lua_settop(L, 0);
    body->invoke(body->body, L);
    return 0;
}

bool IsScriptError(int status) { return status == LUA_ERRRUN || status == LUA_ERRMEM || status == LUA_ERRERR; }

}  // namespace

// The buckets are filled by position: net, ui, log, report, notify. The report bucket has fixed
// numbers, 5 and 20, where the others follow the limits.
Resource::Resource(ScriptHost& scripts, IHost& host, const ResourceLimits& limits, ScriptPackage package,
                   ResourceManifest manifest)
    : scripts_(scripts),
      host_(host),
      limits_(limits),
      package_(std::move(package)),
      manifest_(std::move(manifest)),
      call_(scripts),
      buckets_{{limits.netSendBucket.perSecond, limits.netSendBucket.burst},
               {limits.uiSendBucket.perSecond, limits.uiSendBucket.burst},
               {limits.logBucket.perSecond, limits.logBucket.burst},
               {5, 20},
               {limits.notifyBucket.perSecond, limits.notifyBucket.burst}} {
    // The account keeps the address of call_, so both must stay in place for as long as the state
    // lives.
    memory_.limit = limits.memoryBytes;
    memory_.call = &call_;
}

Resource::~Resource() { Stop(); }

// Lua copies the main thread's extra space into each new thread, so the pointer stored by Prepare
// is found from coroutines too.
Resource& Resource::From(lua_State* L) { return **static_cast<Resource**>(lua_getextraspace(L)); }

bool Resource::Prepare(std::string& error) {
    L_ = lua_newstate(ResourceAlloc, &memory_);
    if (!L_) {
        stopped_ = true;
        error = "out of memory";
        return false;
    }
    lua_atpanic(L_, PanicHandler);
    *static_cast<Resource**>(lua_getextraspace(L_)) = this;
    // Set before script code exists, because new coroutines inherit the hook from the thread that
    // creates them.
    lua_sethook(L_, InstructionHook, LUA_MASKCOUNT, static_cast<int>(limits_.hookInterval));
    call_.Begin(limits_.instructionsPerCall, limits_.callTimeMs);
    // Compiling a large package is bounded by its sizes, not by the deadline of one call.
    call_.End();
    auto setup = [this](lua_State* L) { Setup(L); };
    const bool ok = RunProtected([](void* b, lua_State* L) { (*static_cast<decltype(setup)*>(b))(L); }, &setup,
                                 error);
    if (ok && !stopped_) return true;
    if (error.empty()) error = "the resource failed to start";
    stopped_ = true;
    return false;
}

void Resource::Run(double tickMs) {
    tickMs_ = startMs_ = tickMs;
    std::vector<int> chunks;
    // The list is emptied before scripts run. Each script then gets its own Call, and so its own
    // limits; if one ends the resource, the rest are not started.
    chunks.swap(chunkRefs_);
    for (int ref : chunks) {
        if (stopped_) break;
        Call([this, ref](lua_State* L) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            // The function is already on the stack, so giving up its registry slot does not free
            // it.
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
            Spawn(L, 0);
        });
    }
}

void Resource::Enqueue(InboundScriptMessage message) {
    if (stopped_ || queue_.size() >= kResourceQueueLimit) return;
    queue_.push_back(std::move(message));
}

void Resource::Stop() {
    if (!L_) return;
    // Set before lua_close, which still runs finalizers: a CallWith reached from one of them
    // returns at once.
    stopped_ = true;
    call_.Flag(kStoppingText);
    if (addedCommands_) scripts_.RemoveCommandsOf(Name());
    try {
        lua_close(L_);
    } catch (const std::exception&) {
        // The state is gone either way.
    }
    L_ = nullptr;
    threads_.clear();
    queue_.clear();
    chunkRefs_.clear();
    dispatcherRef_ = LUA_NOREF;
    current_ = nullptr;
}

// The mark outlives the error itself: RunProtected checks it even when lua_pcall reports success,
// so a script that catches the error cannot keep the resource running.
void Resource::MarkStateFailed() {
    stateFailed_ = true;
    call_.Flag("the Lua state failed");
}

void Resource::CallWith(Invoke invoke, void* body) {
    if (stopped_ || !L_) return;
    // Nested calls share the budget of the outermost one; starting it again here would let a
    // script renew its own limits.
    const bool outermost = callDepth_ == 0;
    if (outermost) {
        call_.Begin(limits_.instructionsPerCall, limits_.callTimeMs);
        pendingError_.clear();
    }
    std::string error;
    ++callDepth_;
    const bool ok = RunProtected(invoke, body, error);
    --callDepth_;
    if (outermost) call_.End();
    // FailState has already logged the reason, so nothing is reported a second time.
    if (stopped_) return;
    if (!ok) {
        if (call_.Flagged()) {
            RecordViolation(call_.Text());
        } else {
            Report(2, CleanLogText(error, kReportLimit, LineFeeds::Drop));
        }
        return;
    }
    // A body can return normally with the flag set, for example after a script caught the limit
    // error with pcall. It still counts as a violation.
    if (outermost && call_.Flagged()) RecordViolation(call_.Text());
}

bool Resource::RunProtected(Invoke invoke, void* body, std::string& error) {
    if (!L_) {
        error = "the resource has no Lua state";
        return false;
    }
    const int top = lua_gettop(L_);
    if (!lua_checkstack(L_, 4)) {
        error = "the Lua stack is full";
        return false;
    }
    ProtectedBody protectedBody{invoke, body};
    int status = LUA_OK;
    try {
        lua_pushcfunction(L_, CallTrampoline);
        lua_pushlightuserdata(L_, &protectedBody);
        status = lua_pcall(L_, 1, 0, 0);
    } catch (const std::exception&) {
        stateFailed_ = true;
    }
    // Lua's C++ build turns an exception of ours into a status outside its own set.
    if (stateFailed_ || (status != LUA_OK && !IsScriptError(status))) {
        FailState();
        error = "the Lua state failed";
        return false;
    }
    if (status == LUA_OK) return true;
    // The text is copied before lua_settop, since Lua's pointer holds only while the value is on
    // the stack.
    error = lua_type(L_, -1) == LUA_TSTRING ? lua_tostring(L_, -1) : "the error value is not a string";
    lua_settop(L_, top);
    return false;
}

void Resource::FailState() {
    if (stopped_) return;
    stopped_ = true;
    // Goes straight to the host, so an empty report bucket cannot hide the end of the resource.
    host_.Log(2, Name(), "the Lua state failed and the resource is stopped");
}

void Resource::Report(uint8_t level, const std::string& text) {
    if (!buckets_.report.Take(scripts_.NowMs())) return;
    host_.Log(level, Name(), CleanLogText(text, kReportLimit, LineFeeds::Keep));
}

// With a limit of 10, the first violation reports "(1 of 10)" and the tenth also sets stopped_.
// Clearing the call's flag keeps CallWith from counting the same violation again.
void Resource::RecordViolation(std::string what) {
    ++violationCount_;
    forgivenessBaseMs_ = tickMs_;
    call_.Clear();
    std::string text = "a call is stopped: " + what + " (" + std::to_string(violationCount_) + " of " +
                       std::to_string(limits_.violationsBeforeStop) + ")";
    if (!pendingError_.empty()) text += "\n" + pendingError_;
    pendingError_.clear();
    Report(1, text);
    if (violationCount_ < static_cast<int>(limits_.violationsBeforeStop)) return;
    stopped_ = true;
    host_.Log(2, Name(), "the resource is stopped after repeated limit violations");
}

// L may be a coroutine, so the error is raised on the thread that is running, not on L_.
void Resource::InstructionHook(lua_State* L, lua_Debug*) {
    Resource& resource = From(L);
    if (!resource.call_.CountInstructions(resource.limits_.hookInterval)) return;
    lua_pushstring(L, resource.call_.Text().c_str());
    lua_error(L);
}

}  // namespace Vantorel::Scripting
