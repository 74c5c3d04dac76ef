#pragma once
// A recording stand-in of the shell for unit tests: no display, no web views. Its main thread is
// a thread of its own that runs posted tasks in order; windows and trays record every operation;
// tests send invocations as a page would, script the dialogs' answers and fire page loads, close
// requests and tray clicks.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/webview/application.h"

namespace WebView {

struct RecordedEvent {
    std::string window;  // the window whose listeners got it
    std::string event;
    std::string payload;
};

// The answer a test received for one invocation.
struct Answer {
    bool resolved = false;
    std::string text;
    int deliveries = 0;
};

// The answer slot of a test's invocation; wait() blocks until it is answered.
class PendingAnswer {
public:
    void deliver(bool resolved, std::string text);
    // The answer once it arrived; none after `timeout_ms` without one.
    std::optional<Answer> wait(int timeout_ms = 10000) const;
    bool answered() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::optional<Answer> answer_;
};

class FakeWindow final : public Window {
public:
    explicit FakeWindow(WindowSpec spec) : spec_(std::move(spec)) {}

    const std::string& label() const override { return spec_.label; }
    void show() override;
    void hide() override;
    bool is_visible() const override { return visible_; }
    void focus() override;
    void minimize() override;
    void unminimize() override;
    bool is_minimized() const override { return minimized_; }
    void maximize() override;
    void unmaximize() override;
    bool is_maximized() const override { return maximized_; }
    bool is_maximizable() const override { return maximizable_; }
    void start_drag() override;
    void evaluate(const std::string& script) override;
    void request_close() override;
    void set_close_handler(std::function<bool(Window&)> keep_open) override;

    const WindowSpec& spec() const { return spec_; }
    // Every operation in order: "show", "hide", "focus", "minimize", "unminimize", "maximize",
    // "unmaximize", "drag", "evaluate", "close requested", "closed".
    const std::vector<std::string>& operations() const { return operations_; }
    const std::vector<std::string>& evaluated() const { return evaluated_; }
    bool closed() const { return closed_; }
    void set_maximizable(bool maximizable) { maximizable_ = maximizable; }

private:
    friend class FakeApplication;
    WindowSpec spec_;
    std::function<bool(Window&)> keep_open_;
    std::function<void()> on_closed_;
    std::vector<std::string> operations_;
    std::vector<std::string> evaluated_;
    bool visible_ = false;
    bool minimized_ = false;
    bool maximized_ = false;
    bool maximizable_ = true;
    bool closed_ = false;
};

class FakeTray final : public Tray {
public:
    FakeTray(TraySpec spec, std::function<void()> on_destroyed)
        : spec_(std::move(spec)), on_destroyed_(std::move(on_destroyed)) {}
    ~FakeTray() override { on_destroyed_(); }
    const TraySpec& spec() const { return spec_; }

private:
    TraySpec spec_;
    std::function<void()> on_destroyed_;
};

class FakeApplication final : public Application {
public:
    FakeApplication();
    ~FakeApplication() override;

    void post(std::function<void()> task) override;
    bool on_main_thread() const override;
    void exit(int code) override;
    void emit(std::string event, std::string payload_json) override;
    void emit_to(std::string window, std::string event, std::string payload_json) override;
    std::optional<std::string> choose_file(const std::string& window, const FileDialog& dialog) override;
    std::optional<std::string> choose_folder(const std::string& window, const std::string& start_folder) override;
    void set_command_handler(std::function<bool(Invocation&)> handler) override;
    Window* create_window(const WindowSpec& spec, std::string* error) override;
    Window* window(std::string_view label) override;
    std::unique_ptr<Tray> create_tray(const TraySpec& spec, std::string* error) override;
    int run(std::function<void()> on_start, std::function<void()> on_exit) override;

    // --- For tests; callable from the test's thread. ---

    // Sends an invocation from the window labelled `window` (none: a web view that is no window)
    // as a page does; the answer arrives in the returned slot.
    std::shared_ptr<PendingAnswer> invoke(std::optional<std::string> window, std::string command,
                                          Payload payload);
    std::shared_ptr<PendingAnswer> invoke_json(std::string window, std::string command, std::string args_json);

    // Runs `task` on the main thread and waits for it.
    void run_on_main(const std::function<void()>& task);
    // Waits until every task posted so far has run.
    void settle();

    // The page of the window finished (or started) loading.
    void load_page(const std::string& label, PageLoad stage);
    // A close request from the user (the window's close button).
    void user_closes(const std::string& label);
    void click_tray_menu(const std::string& item_id);
    void click_tray_icon(const TrayIconEvent& event);

    void fail_window_creation(std::string error);
    void fail_tray_creation(std::string error);
    void answer_file_dialog(std::optional<std::string> path);
    void answer_folder_dialog(std::optional<std::string> path);

    // Read on the test's thread after settle().
    std::optional<int> exit_code() const;
    std::vector<RecordedEvent> events() const;
    FakeWindow* fake_window(const std::string& label);
    // Every tray created so far, also the destroyed ones (their specs).
    std::vector<TraySpec> trays_created() const;
    bool tray_alive() const;
    // The dialogs shown: "file <window> <filters>" and "folder <window> <start>".
    std::vector<std::string> dialogs() const;

private:
    void loop();
    void close_window(FakeWindow& window);
    void deliver(const std::string& window, const std::string& event, const std::string& payload);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::optional<int> exit_code_;
    std::thread::id main_id_;

    std::function<bool(Invocation&)> handler_;
    std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows_;
    std::vector<RecordedEvent> events_;
    std::optional<std::string> window_failure_;
    std::optional<std::string> tray_failure_;
    std::optional<std::string> file_answer_;
    std::optional<std::string> folder_answer_;
    std::vector<std::string> dialogs_;
    std::vector<TraySpec> trays_;
    FakeTray* live_tray_ = nullptr;
    std::thread thread_;
};

}  // namespace WebView
