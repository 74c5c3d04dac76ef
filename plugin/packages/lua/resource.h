#pragma once
// One script package from the server running in a Lua state of its own on the game thread,
// with everything that bounds it: memory, the instruction and time limits of each call, its
// threads, its queue of inbound messages, its rate limits and its count of limit violations.
#include <lua.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "plugin/packages/lua/call_limits.h"
#include "plugin/packages/lua/memory_account.h"
#include "plugin/packages/lua/resource_types.h"
#include "plugin/packages/lua/script_host.h"
#include "plugin/packages/lua/token_bucket.h"

namespace Vantorel::Scripting {

inline constexpr size_t kResourceQueueLimit = 512;
// The longest notice a resource writes to the log.
inline constexpr size_t kReportLimit = 4096;

class Resource {
public:
    Resource(ScriptHost& scripts, IHost& host, const ResourceLimits& limits, ScriptPackage package,
             ResourceManifest manifest);
    ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Opens the state, runs the prelude and compiles the scripts. False leaves a stopped
    // resource that the caller discards.
    bool Prepare(std::string& error);
    // Starts each script's top level as a resource thread of its own.
    void Run(double tickMs);
    // One frame: due threads and waiting messages within the tick budget.
    void Tick(double tickMs);
    // Dropped without notice when stopped or 512 messages wait.
    void Enqueue(InboundScriptMessage message);
    // Ends the resource; safe to call more than once, never from inside one of its calls.
    void Stop();

    bool Stopped() const { return stopped_; }
    const std::string& Name() const { return manifest_.name; }

    // --- For the core functions, which find their resource from any thread of the state.
    static Resource& From(lua_State* L);

    // Starts a resource thread running the function under its n arguments on top of L's
    // stack, resumes it at once, and returns its id. Raises when the thread limit is reached.
    uint32_t Spawn(lua_State* L, int argumentCount);
    // True when L is the resource thread that the runtime is resuming now.
    bool IsCurrentThread(lua_State* L) const { return current_ == L; }
    // The running thread asks to be resumed `ms` after the current tick time.
    void RequestWait(double ms) { waitAskedMs_ = ms; }

    CallLimits& CurrentCall() { return call_; }
    const ResourceLimits& Limits() const { return limits_; }
    const ResourceManifest& Manifest() const { return manifest_; }
    const ScriptPackage& Package() const { return package_; }
    IHost& Host() { return host_; }
    ScriptHost& Scripts() { return scripts_; }
    uint64_t MemoryInUse() const { return memory_.used; }
    double TickMs() const { return tickMs_; }
    double StartMs() const { return startMs_; }

    struct Buckets {
        TokenBucket net, ui, log, report, notify;
    };
    Buckets& RateLimits() { return buckets_; }
    void CountDroppedLogLine() { ++droppedLogLines_; }
    void CountDroppedEvent() { ++droppedEvents_; }

    // Commands added by this instance are removed when it stops; a version that never ran
    // leaves the commands of the running version of the same name alone.
    void NoteCommandAdded() { addedCommands_ = true; }
    // A native failure (an exception in our own code) ends the resource after the call.
    void MarkStateFailed();

private:
    using Invoke = void (*)(void* body, lua_State* L);

    // The one way into script code: runs the body in a protected call under the limits of the
    // outermost call, and reports its error or its violation.
    template <typename Body>
    void Call(Body&& body) {
        CallWith([](void* b, lua_State* L) { (*static_cast<Body*>(b))(L); }, &body);
    }
    void CallWith(Invoke invoke, void* body);
    bool RunProtected(Invoke invoke, void* body, std::string& error);

    void BeginOutermostCall();
    void Report(uint8_t level, const std::string& text);
    void RecordViolation(std::string what);
    void FailState();

    void Setup(lua_State* L);
    void CompileScripts(lua_State* L);
    void Resume(uint32_t id, lua_State* from, int argumentCount);
    void ReportThreadFailure(lua_State* from, lua_State* thread, int status);
    void Dispatch(lua_State* L, const InboundScriptMessage& message);
    void ReleaseThread(uint32_t id);
    std::vector<uint32_t> DueThreads() const;
    void ThreadsPass(const std::vector<uint32_t>& due, double passStart);
    void MessagesPass(double passStart);
    bool OutOfTickBudget(double passStart) const;
    void ForgiveAndReportDrops();

    static void InstructionHook(lua_State* L, lua_Debug* ar);

    struct ResourceThread {
        uint32_t id = 0;
        lua_State* thread = nullptr;
        int ref = LUA_NOREF;
        double wakeAtMs = 0;
        bool running = false;
    };

    ScriptHost& scripts_;
    IHost& host_;
    ResourceLimits limits_;
    ScriptPackage package_;
    ResourceManifest manifest_;
    MemoryAccount memory_;
    CallLimits call_;
    lua_State* L_ = nullptr;
    int dispatcherRef_ = LUA_NOREF;
    std::vector<int> chunkRefs_;
    std::map<uint32_t, ResourceThread> threads_;
    uint32_t lastThreadId_ = 0;
    std::deque<InboundScriptMessage> queue_;
    lua_State* current_ = nullptr;
    double waitAskedMs_ = -1;
    double tickMs_ = 0;
    double startMs_ = 0;
    int callDepth_ = 0;
    std::string pendingError_;
    bool stopped_ = false;
    bool stateFailed_ = false;
    bool messagesFirst_ = false;
    bool addedCommands_ = false;
    int violationCount_ = 0;
    double forgivenessBaseMs_ = 0;
    Buckets buckets_;
    uint32_t droppedLogLines_ = 0;
    uint32_t droppedEvents_ = 0;
};

}  // namespace Vantorel::Scripting
