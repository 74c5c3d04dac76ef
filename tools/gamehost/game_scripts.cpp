#include "tools/gamehost/game_scripts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/engine/ink_callbacks.h"
#include "platform/engine/ink_popups.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"
#include "platform/win/clock.h"

namespace GameHost {
namespace {

using Engine::IScriptable;

// A long game calls OnFrameTick every frame; the first calls of each method are what tests read.
constexpr uint64_t kKeptCallsPerMethod = 1000;

// Four decimals: a frame of 1/60 s is recorded as "0.0167".
std::string FrameTimeText(float dt) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", dt);
    return text;
}

constexpr double kLongestStallSeconds = 10;

void StallIfAsked(const std::string& line) {
    constexpr std::string_view kStall = "STALL|";
    if (!line.starts_with(kStall)) return;
    // "STALL|2.5" sleeps 2.5 seconds and "STALL|60" the longest 10; text that is no number reads
    // as 0 and does not stall.
    double seconds = std::clamp(std::atof(line.c_str() + kStall.size()), 0.0, kLongestStallSeconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

bool GameScripts::Install() {
    Engine::Class* system = Engine::TypeSystem::Get().GetClass("NetworkGameSystem");
    if (!system) return false;
    using Engine::DefineScriptMethod;
    DefineScriptMethod(system, "OnSyncTick", {{}, ""}, [this](IScriptable* self, void* const*, void*) {
        // ProfileBody locks mutex_, which is not recursive, so the tick must run without that lock
        // held.
        avatars_.Tick(self, [this](const std::string& networkId) { return ProfileBody(networkId); });
        Record(self, {"OnSyncTick", "", Win::SteadyClockNs()});
    });
    DefineScriptMethod(system, "OnFrameTick", {{"Float"}, ""}, [this](IScriptable* self, void* const* args, void*) {
        Record(self, {"OnFrameTick", FrameTimeText(*static_cast<float*>(args[0])), Win::SteadyClockNs()});
    });
    DefineScriptMethod(system, "OnFatalDisconnect", {{"String"}, "Bool"},
                       [this](IScriptable* self, void* const* args, void* result) {
                           *static_cast<bool*>(result) =
                               AnswerFatalScreen(self, *static_cast<Engine::String*>(args[0]));
                       });
    for (const char* method : {"OnCharacterPacket", "OnSyncPacket"}) {
        DefineScriptMethod(system, method, {{"String"}, ""}, [this, method](IScriptable* self, void* const* args, void*) {
            const std::string& line = *static_cast<Engine::String*>(args[0]);
            // The profile is stored before Record, so an observer told of this packet can already
            // read its sex and body.
            if (std::string_view(method) == "OnSyncPacket") KeepProfile(line);
            Record(self, {method, line, Win::SteadyClockNs()});
            // Stalling comes last: the call then carries the time it arrived and is visible to
            // other threads during the sleep.
            if (std::string_view(method) == "OnCharacterPacket") StallIfAsked(line);
        });
    }
    InstallRemoteMethods(system);
    return true;
}

bool GameScripts::AnswerFatalScreen(IScriptable* system, const std::string& reason) {
    Record(system, {"OnFatalDisconnect", reason, Win::SteadyClockNs()});
    if (!fatalScreenOpens_.load()) return false;
    // Only the first opening sets the time; a repeated OnFatalDisconnect does not restart the quit
    // delay.
    if (!screenOpenedAt_) screenOpenedAt_ = std::chrono::steady_clock::now();
    return true;
}

uint64_t GameScripts::Record(IScriptable* system, const ScriptCall& call) {
    return Record(system, CountOf(call.method), call);
}

uint64_t GameScripts::Record(IScriptable* system, uint64_t& count, const ScriptCall& call) {
    system_ = system;
    uint64_t made;
    {
        std::lock_guard lock(mutex_);
        // Counting goes on past the kept calls: call 1001 raises the count but is not stored.
        made = ++count;
        if (made <= kKeptCallsPerMethod) calls_.push_back(call);
    }
    // Called after the lock is released, so an observer may itself use Calls or CallsOf without a
    // deadlock.
    if (observer_) observer_(call, made);
    return made;
}

// References into an unordered_map survive rehashing, so the caller may hold on to this one as
// long as the entry is not erased. Asking creates the entry with 0.
uint64_t& GameScripts::CountOf(const std::string& method) {
    std::lock_guard lock(mutex_);
    return counts_[method];
}

bool GameScripts::WantsText(const uint64_t& count) const {
    if (observer_) return true;
    std::lock_guard lock(mutex_);
    // Matches the test in Record, which raises the count first: at 999 the next call is number
    // 1000 and still kept, at 1000 it is not.
    return count < kKeptCallsPerMethod;
}

void GameScripts::AfterFrame() {
    pagePump_.AfterFrame(system_);
    if (!quitDelay_ || quitPressed_) return;
    Engine::Handle<Engine::InkWidget> button = Engine::FindVisibleWidget(Engine::CName("quit"));
    // When OnFatalDisconnect has not started the delay, the first frame that shows a "quit" widget
    // does.
    if (!screenOpenedAt_ && button) screenOpenedAt_ = std::chrono::steady_clock::now();
    if (!screenOpenedAt_ || std::chrono::steady_clock::now() - *screenOpenedAt_ < *quitDelay_) return;
    PressQuit(button);
}

// The scripts' own screen takes a click on its button; the stand-ins' button calls the native by
// name, as the scripts' button handler does.
void GameScripts::PressQuit(const Engine::Handle<Engine::InkWidget>& button) {
    if (button) {
        quitPressed_ = true;
        Engine::Click(*button.Get());
        return;
    }
    // Without an object to call on, quitPressed_ stays false, so the next frame tries again.
    if (!system_) return;
    quitPressed_ = true;
    Engine::CallMethod(&Engine::ExecuteFunction, system_, Engine::CName("QuitGame"), nullptr, {});
}

bool GameScripts::Remove(const std::string& method) {
    Engine::Class* system = Engine::TypeSystem::Get().GetClass("NetworkGameSystem");
    return system && system->RemoveFunction(Engine::CName(method));
}

void GameScripts::SetLocalAim(float pitch, float yaw) {
    uint32_t p, y;
    std::memcpy(&p, &pitch, 4);
    std::memcpy(&y, &yaw, 4);
    // Pitch fills the high 32 bits and yaw the low ones; one atomic store keeps a reader from
    // pairing a new pitch with an old yaw. Pitch 1 and yaw 0 give 0x3F80000000000000.
    aim_.store(uint64_t{p} << 32 | y);
}

// "PROFILE|id|sex|items|appearance|body": the remote sync scripts build a copy's body from it.
void GameScripts::KeepProfile(const std::string& line) {
    constexpr std::string_view kPrefix = "PROFILE|";
    if (!std::string_view(line).starts_with(kPrefix)) return;
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        // Empty fields are kept so that later ones hold their index: "PROFILE|7||" splits into
        // "PROFILE", "7" and two empty strings.
        size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (fields.size() < 2) return;
    std::lock_guard lock(mutex_);
    // For "PROFILE|7|f|a|b|c" the id "7" gets body "c" and sex "f". A shorter line stores empty
    // text, replacing what an earlier line gave.
    profileBodies_[fields[1]] = fields.size() > 5 ? fields[5] : std::string();
    profileSexes_[fields[1]] = fields.size() > 2 ? fields[2] : std::string();
}

std::string GameScripts::ProfileSex(const std::string& networkId) const {
    std::lock_guard lock(mutex_);
    auto found = profileSexes_.find(networkId);
    return found == profileSexes_.end() ? std::string() : found->second;
}

std::string GameScripts::ProfileBody(const std::string& networkId) const {
    std::lock_guard lock(mutex_);
    auto found = profileBodies_.find(networkId);
    return found == profileBodies_.end() ? std::string() : found->second;
}

uint64_t GameScripts::Calls(const std::string& method) const {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(method);
    return found == counts_.end() ? 0 : found->second;
}

std::vector<ScriptCall> GameScripts::CallsOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<ScriptCall> found;
    for (const ScriptCall& call : calls_) {
        if (call.method == method) found.push_back(call);
    }
    return found;
}

std::map<std::string, uint64_t> GameScripts::CallCounts() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, uint64_t> made;
    for (const auto& [method, count] : counts_) {
        // CountOf leaves zero entries for methods that were looked up but not called; they are
        // left out here.
        if (count > 0) made.emplace(method, count);
    }
    return made;
}

}  // namespace GameHost
