#pragma once
// When the mod report is built and sent: once right after the login is accepted (Start), then
// every 60 s of wall-clock time while logged in (Tick, every tick of the game thread). The
// report is built on a thread of its own unless the option mod_report_async is 0.5 or less; at
// most one build runs at a time, and a finished one is sent from the next tick. A build still
// running when the session ends is left to finish alone and is never sent.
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
    // Game thread, every tick: counts the wall-clock time since the previous tick, sends a
    // finished report, and starts the next one once 60 s have passed while logged in.
    void Tick(bool loggedIn, const Sender& send);
    // Sends a finished report; one still being built is left alone.
    void Poll(const Sender& send);

    bool Building() const { return pending_.valid(); }

private:
    void StartOnOwnThread(const Sender& send);

    Builder build_;
    Switch buildAsync_;
    float timerSeconds_ = 0;
    uint64_t lastTickMs_ = 0;
    bool ticked_ = false;
    std::future<std::string> pending_;  // from a promise: dropping it never waits for the build
};

}  // namespace Vantorel
