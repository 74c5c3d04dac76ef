#pragma once
// How the mod report is built and sent: on a thread of its own unless the option
// mod_report_async is 0.5 or less; at most one build runs at a time, and a finished one is sent
// from the next tick. Each game instance's session has its own schedule (a member of its network
// game system): a build still running when that instance ends is left to finish alone, holds
// nothing of the instance and is never sent; the next instance builds its own. The session's tick
// decides when a report starts (after the login, then every 60 s).
#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace Vantorel {

class ModReportSchedule {
public:
    using Builder = std::function<std::string()>;
    using Sender = std::function<void(const std::string& report)>;
    using Switch = std::function<bool()>;

    // `build` makes the report text and must be safe on any thread; `buildAsync` tells whether
    // it runs on its own thread. The game's: BuildModReport and the option mod_report_async.
    ModReportSchedule(Builder build, Switch buildAsync);
    ModReportSchedule();

    // Starts a report: on its own thread, or at once (built and sent in this call).
    void Start(const Sender& send);
    // Sends a finished report; one still being built is left alone.
    void Poll(const Sender& send);

    bool Building() const { return pending_.valid(); }
    // Waits at most `limit` for a build still running, without taking or sending its report;
    // true when none runs any more.
    bool WaitForBuild(std::chrono::milliseconds limit) const;
    // The same for the builds of every schedule of the process, also those whose schedule has
    // gone.
    static bool WaitForEveryBuild(std::chrono::milliseconds limit);

private:
    void StartOnOwnThread(const Sender& send);

    Builder build_;
    Switch buildAsync_;
    std::future<std::string> pending_;  // from a promise: dropping it never waits for the build
};

class NetworkGameSystem;

// The session's report, game thread: resets the system's report timer and starts a report on
// the system's schedule.
void StartModReport(NetworkGameSystem& system);
// The session's report, game thread, every tick: sends a report of the system's schedule whose
// building has finished.
void ModReportPoll(NetworkGameSystem& system);
// Before the plug-in goes: a build runs this library's code and uses its state, so it must not
// outlive them, whichever game instance started it. Waits at most `limit`; true when no build
// runs any more.
bool AwaitModReport(std::chrono::milliseconds limit);

}  // namespace Vantorel
