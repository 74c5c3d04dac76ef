// A resource's threads, its tick and the delivery of its inbound messages.
#include <algorithm>

#include "plugin/packages/lua/json.h"
#include "plugin/packages/lua/log_text.h"
#include "plugin/packages/lua/resource.h"
#include "plugin/packages/lua/script_error.h"

namespace Vantorel::Scripting {
namespace {

constexpr int kMostServerEventArguments = 16;

// The statuses of an ordinary Lua error, after which the thread's stack still holds the error
// value.
bool IsFailure(int status) { return status == LUA_ERRRUN || status == LUA_ERRMEM || status == LUA_ERRERR; }

}  // namespace

// Expects the function and its arguments on top of L and takes them off. The new thread runs at
// once up to its first yield, so it may already be finished when its id is returned.
uint32_t Resource::Spawn(lua_State* L, int argumentCount) {
    if (threads_.size() >= limits_.maxThreads) {
        ScriptError(L, "too many threads (limit %d)", static_cast<int>(limits_.maxThreads));
    }
    lua_State* thread = lua_newthread(L);
    // The reference keeps the thread from being collected, and taking it pops the thread, so the
    // function and its arguments are on top again.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    if (!lua_checkstack(thread, argumentCount + 1)) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        ScriptError(L, "too many arguments");
    }
    lua_xmove(L, thread, argumentCount + 1);
    const uint32_t id = ++lastThreadId_;
    // The record must exist before Resume, which looks the thread up by its id.
    threads_[id] = ResourceThread{id, thread, ref, tickMs_, false};
    Resume(id, L, argumentCount);
    return id;
}

// Runs a thread until it yields, ends or fails. A yield sets the next wake time; the other
// outcomes remove the record.
void Resource::Resume(uint32_t id, lua_State* from, int argumentCount) {
    auto found = threads_.find(id);
    if (found == threads_.end()) return;
    lua_State* thread = found->second.thread;
    // Resumes nest: a running thread that spawns another comes through here again, and must be the
    // current one afterwards.
    lua_State* previous = current_;
    current_ = thread;
    // -1 means that no wait was asked for, so a bare yield ends up as a wait of 0.
    waitAskedMs_ = -1;
    found->second.running = true;
    int results = 0;
    const int status = lua_resume(thread, from, argumentCount, &results);
    current_ = previous;
    // The script may have changed the thread table while it ran, so the earlier iterator is not
    // used again.
    found = threads_.find(id);
    if (found == threads_.end()) return;
    found->second.running = false;
    if (status == LUA_YIELD) {
        const double wait = waitAskedMs_;
        waitAskedMs_ = -1;
        lua_pop(thread, results);
        // Wait(100) in the tick at 16 gives 116. Wait(0) gives 16, which is due at once but runs
        // in the next tick, because Tick collects the due threads beforehand.
        found->second.wakeAtMs = std::max(wait, 0.0) + tickMs_;
        return;
    }
    if (status != LUA_OK && !IsFailure(status)) {
        // Only an exception of ours gives another status; the thread's state cannot be trusted.
        ReleaseThread(id);
        MarkStateFailed();
        return;
    }
    if (IsFailure(status)) {
        // The record goes first: building the traceback may itself fail when the call is over.
        const int ref = found->second.ref;
        threads_.erase(found);
        // Puts the thread on the caller's stack before its reference goes, so it cannot be
        // collected while the report reads it.
        lua_rawgeti(from, LUA_REGISTRYINDEX, ref);
        luaL_unref(from, LUA_REGISTRYINDEX, ref);
        ReportThreadFailure(from, thread, status);
        lua_pop(from, 1);
        return;
    }
    ReleaseThread(id);
}

// The script's message loses its line breaks before the traceback is built around it.
void Resource::ReportThreadFailure(lua_State* from, lua_State* thread, int) {
    // Checks the type instead of converting, so error({}) and error(5) both get the fixed text.
    const std::string message = lua_type(thread, -1) == LUA_TSTRING
                                    ? CleanLogText(lua_tostring(thread, -1), kReportLimit, LineFeeds::Drop)
                                    : "the error value is not a string";
    luaL_traceback(from, thread, message.c_str(), 0);
    std::string traceback = CleanLogText(lua_tostring(from, -1), kReportLimit, LineFeeds::Traceback);
    lua_pop(from, 1);
    // When the call has been flagged, the text is set aside instead of being logged here as an
    // ordinary error.
    if (call_.Flagged()) {
        pendingError_ = std::move(traceback);
        return;
    }
    Report(2, traceback);
}

void Resource::ReleaseThread(uint32_t id) {
    auto found = threads_.find(id);
    if (found == threads_.end()) return;
    const int ref = found->second.ref;
    threads_.erase(found);
    luaL_unref(L_, LUA_REGISTRYINDEX, ref);
}

// Orders by wake time and then by id: a thread 7 due at 0 comes before a thread 3 due at 16.
// Running threads are left out, since they cannot be resumed.
std::vector<uint32_t> Resource::DueThreads() const {
    std::vector<std::pair<double, uint32_t>> due;
    for (const auto& [id, thread] : threads_) {
        if (!thread.running && thread.wakeAtMs <= tickMs_) due.emplace_back(thread.wakeAtMs, id);
    }
    std::sort(due.begin(), due.end());
    std::vector<uint32_t> ids;
    ids.reserve(due.size());
    for (const auto& entry : due) ids.push_back(entry.second);
    return ids;
}

void Resource::Tick(double tickMs) {
    if (stopped_ || !L_) return;
    tickMs_ = tickMs;
    ForgiveAndReportDrops();
    // Taken once, so a thread that waits 0 during this tick cannot run twice in it.
    const std::vector<uint32_t> due = DueThreads();
    // Both passes share this start, so the second gets only what the first leaves of the budget.
    const double passStart = scripts_.NowMs();
    if (messagesFirst_) {
        MessagesPass(passStart);
        ThreadsPass(due, passStart);
    } else {
        ThreadsPass(due, passStart);
        MessagesPass(passStart);
    }
    // Taking turns keeps a pass that uses up the whole budget from starving the other.
    messagesFirst_ = !messagesFirst_;
}

void Resource::ForgiveAndReportDrops() {
    // Takes back one violation at most per tick, and the next one needs a full period again.
    if (violationCount_ > 0 && tickMs_ - forgivenessBaseMs_ >= limits_.forgiveMs) {
        --violationCount_;
        forgivenessBaseMs_ = tickMs_;
    }
    if (droppedLogLines_ == 0 && droppedEvents_ == 0) return;
    // The notice itself costs a log token. Without one the counts stay and are reported in a later
    // tick.
    if (!buckets_.log.Take(tickMs_)) return;
    host_.Log(1, Name(), "rate limit: " + std::to_string(droppedLogLines_) + " log lines and " +
                             std::to_string(droppedEvents_) + " events to the server are dropped");
    droppedLogLines_ = 0;
    droppedEvents_ = 0;
}

bool Resource::OutOfTickBudget(double passStart) const {
    return stopped_ || scripts_.NowMs() - passStart >= limits_.tickBudgetMs;
}

void Resource::ThreadsPass(const std::vector<uint32_t>& due, double passStart) {
    for (uint32_t id : due) {
        // Threads not reached keep their old wake time and so come early in the next tick's order.
        if (OutOfTickBudget(passStart)) return;
        // An earlier call in this pass may have removed the thread.
        if (threads_.count(id) == 0) continue;
        Call([this, id](lua_State* L) { Resume(id, L, 0); });
    }
}

void Resource::MessagesPass(double passStart) {
    while (!queue_.empty()) {
        if (OutOfTickBudget(passStart)) return;
        // Taken off the queue before the call, so a message whose handler fails is not delivered
        // again.
        InboundScriptMessage message = std::move(queue_.front());
        queue_.pop_front();
        Call([this, &message](lua_State* L) { Dispatch(L, message); });
    }
}

// Pushes the dispatcher, the kind, the name and then the arguments. A payload that cannot be
// decoded costs only its own message, with a warning.
void Resource::Dispatch(lua_State* L, const InboundScriptMessage& message) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, dispatcherRef_);
    std::string error;
    switch (message.kind) {
        case InboundKind::ServerEvent: {
            lua_pushliteral(L, "net");
            lua_pushlstring(L, message.name.data(), message.name.size());
            const int count = DecodeArgumentArray(L, message.payload, kMostServerEventArguments, error);
            if (count < 0) {
                // Removes the dispatcher, the kind and the name, which were pushed before the
                // decoding failed.
                lua_pop(L, 3);
                Report(1, "event '" + message.name + "' from the server is dropped: " + error);
                return;
            }
            lua_call(L, 2 + count, 0);
            return;
        }
        case InboundKind::UiMessage: {
            lua_pushliteral(L, "ui");
            lua_pushlstring(L, message.name.data(), message.name.size());
            // An empty text is not valid JSON, so it is read as null and the handler gets a single
            // value either way.
            if (!JsonDecodeValue(L, message.payload.empty() ? "null" : message.payload, error)) {
                lua_pop(L, 3);
                Report(1, "message '" + message.name + "' from the interface is dropped: " + error);
                return;
            }
            lua_call(L, 3, 0);
            return;
        }
        case InboundKind::Command:
            lua_pushliteral(L, "command");
            lua_pushlstring(L, message.name.data(), message.name.size());
            // A command's payload is passed on as raw text, without decoding.
            lua_pushlstring(L, message.payload.data(), message.payload.size());
            lua_call(L, 3, 0);
            return;
    }
}

}  // namespace Vantorel::Scripting
