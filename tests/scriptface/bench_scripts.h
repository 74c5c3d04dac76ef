#pragma once
// The bundle's scripts for a benchmark: a machine loaded with the files and the plug-in's switch
// on, which tells the first script error on standard error and keeps the line of every native
// that a script called without an engine body, to be printed beside the figures.
#include <chrono>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/scriptable.h"
#include "platform/engine/world.h"
#include "platform/scriptvm/machine.h"

namespace ScriptFace {

class BenchScripts {
public:
    // After the engine's start and the network stand-in's registration.
    explicit BenchScripts(std::vector<ScriptVM::SourceFile> files);

    ScriptVM::Recorder& Recording() { return machine_->Recording(); }
    void EndFrame() { machine_->EndFrame(); }
    // A frame as the plug-in plays it in the world: the engine's frame, the callbacks that its
    // RunLater queued and that are due (once taken over, game_thread_natives.h), the frame tick
    // and, when `syncTick`, the sync tick; false when a call did not run.
    bool PlayFrame(const Engine::Handle<Engine::IScriptable>& network, float seconds, bool syncTick);
    // Every file loaded and no script failed.
    bool Clean() const { return loaded_ && errors_ == 0; }
    // Whether each of the lines was logged through the plug-in.
    bool Logged(const char* const* lines, size_t count) const;
    // The natives without a body that scripts called, in every machine of the process so far.
    static const std::set<std::string>& Unanswered();

private:
    std::unique_ptr<ScriptVM::Machine> machine_;
    size_t errors_ = 0;
    bool loaded_ = false;
};

// Ends a benchmark's session: the queued callbacks dropped, the world emptied, the plug-in's
// system forgotten and the engine stopped.
void StopSession();

// Calls a script method of the network game system by name, as the plug-in calls it; false when
// it did not run.
bool CallNetwork(const Engine::Handle<Engine::IScriptable>& network, const char* method,
                 std::initializer_list<Engine::ScriptArgument> arguments);

// The bundle's scripts without `measured` (paths below VantorelMP) and without the third-person
// camera, its double, the poses and the test bench, which stand on the measured systems; in their
// place the seams under the `seams` folder and what the missing third-person features answer.
std::vector<ScriptVM::SourceFile> BundleWithSeams(std::vector<std::string> measured, const std::string& seams);

// Plays `count` frames of a session, `frame(index)` timed and the world's step of `seconds` after
// it not, nor `between(index)`, the bench's own bookkeeping; answers each frame's time in
// microseconds. `ok` turns false when a frame says so.
template <class Frame, class Between = std::nullptr_t>
std::vector<double> TimeFrames(int count, float seconds, Frame frame, bool& ok, Between between = nullptr) {
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto start = std::chrono::steady_clock::now();
        ok = frame(i) && ok;
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        Engine::StepWorld(seconds);
        if constexpr (!std::is_same_v<Between, std::nullptr_t>) between(i);
    }
    return micros;
}

// A measured session's frame times in microseconds: the mean and the 99th percentile of all its
// frames, and of its sync frames apart with the longest of them.
struct SessionFigures {
    double meanMicros = 0;
    double p99Micros = 0;
    double maxMicros = 0;
    double syncMeanMicros = 0;
    double syncP99Micros = 0;
    double syncMaxMicros = 0;
    bool ok = true;  // every call ran, no script failed, the work was done
};

// The figures of the frames' times, `isSyncFrame(index)` telling the sync frames.
SessionFigures FiguresOf(const std::vector<double>& micros, bool (*isSyncFrame)(int), bool ok);

// A target's verdict, judged only on a run that did its work.
const char* Verdict(bool ran, bool under);

// Plays `warmUpFrames` frames of one session untimed, so that the measured one finds the process
// warm, then times `frames` frames of a new one (TimeFrames) and answers each frame's time. A
// `Session` is made of `withSystems` and answers Frame(index), Bundle() and DidWork() (which tells
// on standard error what it missed), and may answer BetweenFrames(), untimed. `ok` turns false when
// a frame, the scripts or the work failed.
template <class Session>
std::vector<double> TimeSession(bool withSystems, int warmUpFrames, int frames, float seconds, bool& ok) {
    auto between = [](Session& session) {
        if constexpr (requires { session.BetweenFrames(); }) {
            return [&session](int) { session.BetweenFrames(); };
        } else {
            return nullptr;
        }
    };
    {
        Session warmUp(withSystems);
        bool played = true;
        TimeFrames(warmUpFrames, seconds, [&warmUp](int i) { return warmUp.Frame(i); }, played, between(warmUp));
    }
    Session session(withSystems);
    std::vector<double> micros = TimeFrames(frames, seconds, [&session](int i) { return session.Frame(i); }, ok, between(session));
    bool didWork = session.DidWork();
    ok = ok && session.Bundle().Clean() && didWork;
    return micros;
}

// The figures of TimeSession's frames; the `Session` also answers, static, IsSyncFrame(index).
template <class Session>
SessionFigures MeasureSession(bool withSystems, int warmUpFrames, int frames, float seconds) {
    bool ok = true;
    std::vector<double> micros = TimeSession<Session>(withSystems, warmUpFrames, frames, seconds, ok);
    return FiguresOf(micros, &Session::IsSyncFrame, ok);
}

}  // namespace ScriptFace
