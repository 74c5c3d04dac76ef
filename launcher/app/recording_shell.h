#pragma once
// A shell without windows for drivers and tests: it records every call in order, answers as a
// launcher whose main window exists (or not, when told), and prints "event <name> <compact
// JSON>" and "exit <code>" lines to the stream it was given. An exit only asks: the owner
// decides through its exit handler whether the process ends.
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/app/shell.h"

namespace app {

struct ShellCall {
    enum class Kind { Event, Tray, ShowMainWindow, Exit };
    Kind kind;
    std::string event;   // Kind::Event
    util::Json payload;  // Kind::Event
    int code = 0;        // Kind::Exit
};

class RecordingShell : public Shell {
public:
    using ExitHandler = std::function<void(int code)>;

    // `out` receives the event and exit lines (none when null); `on_exit` runs after an exit is
    // recorded and printed.
    explicit RecordingShell(std::FILE* out = nullptr, ExitHandler on_exit = {});

    void emit(std::string_view event, const util::Json& payload) override;
    void ensure_tray() override;
    bool has_main_window() override;
    void show_main_window() override;
    void exit(int code) override;

    void set_main_window(bool exists);

    std::vector<ShellCall> calls() const;
    // The payloads of one event, oldest first.
    std::vector<util::Json> payloads(std::string_view event) const;

private:
    void record(ShellCall call, const std::string& line);

    std::FILE* out_;
    ExitHandler on_exit_;
    mutable std::mutex mutex_;
    std::vector<ShellCall> calls_;
    bool main_window_ = true;
};

}  // namespace app
