#pragma once
// The application shell as the launcher's services see it: events to the pages, the tray, the
// main window, the end of the application and the two flags that the window's close handling and
// the game watcher share. One implementation is installed per process (the launcher's windows,
// or the recording shell of the drivers and tests). Installing it is what makes the application
// handle exist: before that, and after it is removed, every call does nothing and an event is
// dropped. Every function here is safe from any thread.
#include <string_view>

#include "launcher/app/json.h"

namespace app {

class Shell {
public:
    virtual ~Shell() = default;

    // Emits the event with its payload to every window.
    virtual void emit(std::string_view event, const util::Json& payload) = 0;

    // Creates the tray icon when there is none and hides the main window; returns at once.
    virtual void ensure_tray() = 0;

    // Whether the window labelled "main" exists.
    virtual bool has_main_window() = 0;

    // Restores the main window when it is minimised, shows it and gives it the focus.
    virtual void show_main_window() = 0;

    // Asks the application to end with the code; returns at once.
    virtual void exit(int code) = 0;
};

// Installs `shell` for the process (null removes it). The caller keeps it alive while installed.
void install_shell(Shell* shell);

// Installs a shell for the lifetime of the guard and removes it afterwards.
class ShellInstallation {
public:
    explicit ShellInstallation(Shell& shell) { install_shell(&shell); }
    ~ShellInstallation() { install_shell(nullptr); }
    ShellInstallation(const ShellInstallation&) = delete;
    ShellInstallation& operator=(const ShellInstallation&) = delete;
};

// Whether the application handle exists (a shell is installed).
bool has_application();

void emit(std::string_view event, const util::Json& payload);

// "inst:progress" with the payload [fraction, text]; a fraction that is not finite is null.
void emit_inst_progress(double fraction, std::string_view text);

// The installer's progress callback (fraction and text) and the uninstaller's (fraction alone,
// sent with an empty text).
void inst_progress_callback(double fraction, std::string_view text);
void inst_progress_closure(double fraction);

void ensure_tray();

// Whether the application exists and has its main window.
bool has_main_window();

// Clears the hidden-to-tray flag, then restores, shows and focuses the main window; nothing when
// there is no application or no main window.
void show_main_window();

// Ends the application with the code once its handle exists; nothing before.
void exit_application(int code);

// Set when the application is ending; the main window's close handling then lets it close.
bool quitting();
void set_quitting(bool quitting);

// Set while the main window is hidden in the tray because it was closed during a game.
bool hidden_to_tray();
void set_hidden_to_tray(bool hidden);

}  // namespace app
